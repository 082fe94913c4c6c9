// Figures for the links: the probe of COM 1 to 128 as the link scan runs it
// (goal: under 50 ms), also with user COM entries that point at devices whose
// blocking open would never return (FIFOs without a writer), and the round
// trip of a read (Q until S) against klvsim over a real pseudo-terminal and
// loopback UDP, with the configurator's own share (time spent in its reply
// handling) beside the whole.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/link_selection.h"
#include "protocol/sequences.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One probe of COM 1 to 128 over the devices found plus the user entries
// (as --com gives them); returns the milliseconds and counts the ports found.
double ProbeOnce(const std::string& userEntries, int& found) {
    QElapsedTimer t;
    t.start();
    TConfigurator c;
    TLineAssembler lines;
    ComPortMap map = ScanComPortDevices();
    if (const std::string error = map.AddUserEntries(userEntries); !error.empty())
        std::printf("COM entries not taken: %s\n", error.c_str());
    QtSerialChannel serial(map, c.Flags, lines);
    found = 0;
    for (int n = 1; n <= kMaxComPort; ++n)
        found += serial.ComPortExists(ComPortName(n)) ? 1 : 0;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void BenchComProbe(const char* what, const std::string& userEntries, int runs) {
    std::vector<double> ms;
    int found = 0;
    for (int r = 0; r < runs; ++r)
        ms.push_back(ProbeOnce(userEntries, found));
    std::printf("COM probe 1..128, %s: median %.2f ms, max %.2f ms over %d runs (%d ports found; "
                "goal < 50 ms)\n",
                what, Median(ms), *std::max_element(ms.begin(), ms.end()), runs, found);
}

// User COM entries that point at FIFOs nobody writes to: a blocking
// read-only open of such a path waits for a writer for ever, so the probe
// only stays bounded because it opens without blocking.
void BenchComProbeWithHangingDevices(int runs) {
    QTemporaryDir dir;
    // "N=PATH" for COM n on a new FIFO of its own.
    auto fifoEntry = [&](int n) {
        const std::string path = dir.filePath(QStringLiteral("com%1.fifo").arg(n)).toStdString();
        if (::mkfifo(path.c_str(), 0600) != 0)
            std::printf("cannot create the FIFO %s\n", path.c_str());
        return std::to_string(n) + "=" + path;
    };
    BenchComProbe("COM 5 a FIFO without writer", fifoEntry(5), runs);
    std::string all;
    for (int n = 1; n <= kMaxComPort; ++n)
        all += (n == 1 ? "" : ",") +
               (n == 5 ? "5=" + dir.filePath("com5.fifo").toStdString() : fifoEntry(n));
    BenchComProbe("all 128 FIFOs without writer", all, runs);
}

void BenchRead(bool serialLink, int runs) {
    klvsim::SimOptions o;
    o.serial = serialLink;
    o.netModules = serialLink ? 0 : 1;
    o.discoveryPort = 0;
    o.macPort = 0;
    o.ipPort = 0;
    klvsim::Simulator sim(o);
    QString error;
    if (!sim.start(&error)) {
        std::printf("klvsim did not start: %s\n", qPrintable(error));
        return;
    }
    QtClock clock;
    TWaits waits(clock);
    TConfigurator c;
    c.EditNet().BroadcastAddress = "127.255.255.255";
    c.EditNet().IpPort = sim.ipPort();
    TLineAssembler lines;
    ComPortMap map;
    if (serialLink)
        map.Set(1, sim.serialPath().toStdString());
    QtSerialChannel serial(map, c.Flags, lines);
    QtUdpChannel udp(c.Net);
    QtTransport transport(serial, udp);
    Tnet net(c, waits, udp);
    c.SetTransport(transport);
    std::int64_t handlingNs = 0;
    serial.OnLine = [&](std::string_view l) {
        QElapsedTimer t;
        t.start();
        DispatchReply(c, l);
        handlingNs += t.nsecsElapsed();
    };
    udp.OnDatagram = [&](std::string_view d, const std::string& from) {
        QElapsedTimer t;
        t.start();
        net.udpServerUDPRead(d, from);
        handlingNs += t.nsecsElapsed();
    };
    if (serialLink) {
        std::string e;
        serial.Open(1, e);
        c.EditLink().LinkKind = lkSerial;
        c.EditLink().ComPortName = ComPortName(1);
        c.EditFlags().LinkOpen = true;
    } else {
        udp.Activate();
        c.EditLink().LinkKind = lkIp;
        c.EditLink().PeerIp = "127.0.0.1";
        c.EditLink().PeerPort = sim.ipPort();
        c.EditFlags().LinkOpen = true;
    }
    std::vector<double> whole, own;
    for (int r = 0; r < runs; ++r) {
        c.EditFlags().ModuleIdentified = false;
        handlingNs = 0;
        QElapsedTimer t;
        t.start();
        ReadModule(c);
        waits.WaitForFlag(3000, c.Flags.ModuleIdentified);
        if (!c.Flags.ModuleIdentified) {
            std::printf("read %d got no S reply\n", r);
            return;
        }
        whole.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        own.push_back(static_cast<double>(handlingNs) / 1e6);
    }
    std::printf("read (Q until S) over %s: median %.2f ms, of which reply handling %.3f ms "
                "(%d runs, no pacing)\n",
                serialLink ? "the pseudo-terminal" : "loopback UDP", Median(whole), Median(own),
                runs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchComProbe("devices found", {}, 10);
    BenchComProbeWithHangingDevices(10);
    BenchRead(true, 20);
    BenchRead(false, 20);
    return 0;
}
