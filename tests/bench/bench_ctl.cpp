// Figures for klvctl against klvsim in this process, in real time:
//
// 1. `write --verify` of one module, over the paced serial line (9600 baud)
//    and over the MAC link, as a ratio to the least time its sequence
//    allows: the waits the sequence prescribes (500 ms after the name, 500 ms
//    after each of the eight channels, 2000 ms after the restart) plus every
//    byte that crosses the link at the link's speed (commands from the
//    simulator's transcript, the replies of the two reads that are answered).
//    Goal: at most 1.05.
// 2. `batch` of 50 Ethernet modules (MAC link) as a ratio to a batch of one
//    of them; each module is given a file it does not hold yet, so each runs
//    the whole write sequence. Goal: at most 1.25.
//
// The times are whole klvctl processes, from start to exit.
//
//   bench_ctl [--runs N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/config_file.h"
#include "support/loopback_options.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

constexpr int kPrescribedWaitsMs = 500 + 8 * 500 + 2000;
constexpr double kSerialMsPerByte = 10.0 * 1000.0 / 9600.0; // start, 8 data, stop bit
constexpr double kEthernetMsPerByte = 8.0 * 1000.0 / 10e6;  // 10 Mbit/s, the slowest

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The klvctl process's wall time in ms, or -1 when it failed.
double RunCtl(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"KLV_BROADCAST", "KLV_MAC_PORT", "KLV_IP_PORT", "KLV_DISCOVERY_PORT",
                             "KLV_COM_MAP", "KLV_TEST_TIME_SCALE"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(KLVCTL_PATH), args);
    loop.exec();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const int rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (exitCode)
        *exitCode = rc;
    if (rc != 0)
        std::printf("klvctl %s: exit %d: %s\n", args.join(' ').toUtf8().constData(), rc,
                    p.readAllStandardError().constData());
    return rc == 0 ? ms : -1;
}

QStringList LinkOptions(const klvsim::Simulator& sim) {
    // Without network modules nothing listens: ports nobody uses.
    auto port = [](quint16 p) { return QString::number(p != 0 ? p : test::FreeUdpPort()); };
    QStringList l = {
        "--broadcast", "127.255.255.255",   "--discovery-port", port(sim.discoveryPort()),
        "--mac-port",  port(sim.macPort()), "--ip-port",        port(sim.ipPort())};
    if (!sim.serialPath().isEmpty())
        l << "--com"
          << "3=" + sim.serialPath();
    return l;
}

// The bytes of a read's replies (Q to S) of a module in this state, framed as
// the link carries them.
std::size_t ReadReplyBytes(const klvsim::ModuleState& state, bool serial) {
    klvsim::ModuleEngine probe(state);
    std::size_t n = 0;
    if (serial) {
        for (const auto& r : probe.feedSerial("Q\r", 0))
            n += r.size();
    } else {
        for (const auto& r : probe.feedMac(klvsim::MacPrefix(state.mac) + "Q", 0))
            n += r.size();
    }
    return n;
}

TConfigFileRec Golden(const std::string& name) {
    TConfigFileRec rec = DefaultConfigFileRec();
    rec.ModuleName = name;
    rec.Channels[2].Func() = cfOnDelay;
    rec.Channels[2].InputMask() = 0x05;
    rec.Channels[2].T1Value() = 25;
    rec.Channels[5].Func() = cfDirect;
    rec.Channels[5].InputMask() = 0x20;
    return rec;
}

bool WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

void BenchWriteVerify(bool serial, int runs, const QTemporaryDir& dir) {
    klvsim::SimOptions o;
    o.serial = serial;
    o.pace = serial;
    o.netModules = serial ? 0 : 1;
    o.discoveryPort = o.macPort = o.ipPort = 0;
    klvsim::Simulator sim(o);
    QString error;
    if (!sim.start(&error)) {
        std::printf("klvsim: %s\n", error.toUtf8().constData());
        return;
    }
    klvsim::ModuleEngine& module = serial ? *sim.serialModule() : *sim.netModule(0);
    const QString target =
        serial ? QString("COM3")
               : "mac:" + QString::fromStdString(klvsim::MacMenuText(module.state().mac));
    const QString file = dir.filePath("golden.cfg");
    WriteFile(file, EncodeConfigFile(Golden("Linie 4")));
    const klvsim::ModuleState start = module.state();

    std::vector<double> ms, minimum, tight;
    for (int r = 0; r < runs; ++r) {
        module.state() = start;
        const std::size_t mark = sim.transcript().entries().size();
        const std::size_t before = ReadReplyBytes(module.state(), serial);
        const double t = RunCtl(LinkOptions(sim) + QStringList{"write", target, file, "--verify"});
        if (t < 0)
            return;
        std::size_t sent = 0;
        const auto& e = sim.transcript().entries();
        for (std::size_t i = mark; i < e.size(); ++i)
            sent += e[i].bytes.size();
        const std::size_t bytes = sent + before + ReadReplyBytes(module.state(), serial);
        const double least =
            kPrescribedWaitsMs +
            static_cast<double>(bytes) * (serial ? kSerialMsPerByte : kEthernetMsPerByte);
        // The commands go out at the start of their waits and cross the line
        // while the waits run; only the two reads (Q and the replies) stand
        // outside every wait.
        const std::size_t q = serial ? 2 : kMacPrefixLength + 1;
        const std::size_t reads = 2 * q + before + ReadReplyBytes(module.state(), serial);
        ms.push_back(t);
        minimum.push_back(least);
        tight.push_back(kPrescribedWaitsMs + static_cast<double>(reads) *
                                                 (serial ? kSerialMsPerByte : kEthernetMsPerByte));
        if (r == 0)
            std::printf("write --verify over %s: least time %d ms of waits + %zu bytes at %s "
                        "(%.1f ms) = %.1f ms\n",
                        serial ? "the paced serial line" : "the MAC link", kPrescribedWaitsMs,
                        bytes, serial ? "9600 baud" : "10 Mbit/s", least - kPrescribedWaitsMs,
                        least);
    }
    std::vector<double> ratios, tightRatios;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        ratios.push_back(ms[i] / minimum[i]);
        tightRatios.push_back(ms[i] / tight[i]);
    }
    std::printf("write --verify over %s: median %.0f ms (min %.0f, max %.0f) over %d runs; "
                "ratio %.3f (goal <= 1.05)\n",
                serial ? "the paced serial line" : "the MAC link", Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                runs, Median(ratios));
    std::printf("write --verify over %s: the waits plus only the two reads' bytes: %.1f ms; "
                "ratio %.3f\n",
                serial ? "the paced serial line" : "the MAC link", Median(tight),
                Median(tightRatios));
}

void BenchBatch(int modules, int runs, const QTemporaryDir& dir) {
    klvsim::SimOptions o;
    o.netModules = modules;
    o.discoveryPort = o.macPort = o.ipPort = 0;
    klvsim::Simulator sim(o);
    QString error;
    if (!sim.start(&error)) {
        std::printf("klvsim: %s\n", error.toUtf8().constData());
        return;
    }
    const QString file = dir.filePath("batch.cfg");
    WriteFile(file, EncodeConfigFile(Golden("Linie 4")));
    std::vector<klvsim::ModuleState> start;
    for (int i = 0; i < modules; ++i)
        start.push_back(sim.netModule(i)->state());
    auto inventory = [&](int n) {
        std::string text = "link,file,name\n";
        for (int i = 0; i < n; ++i)
            text += "mac:" + klvsim::MacMenuText(start[static_cast<std::size_t>(i)].mac) + "," +
                    file.toStdString() + ",Station " + std::to_string(i) + "\n";
        const QString path = dir.filePath(QString("inventory%1.csv").arg(n));
        WriteFile(path, text);
        return path;
    };
    const QString one = inventory(1), all = inventory(modules);
    std::vector<double> t1, tn;
    for (int r = 0; r < runs; ++r) {
        for (const auto& [path, times] : {std::pair{one, &t1}, std::pair{all, &tn}}) {
            for (int i = 0; i < modules; ++i)
                sim.netModule(i)->state() = start[static_cast<std::size_t>(i)];
            const double t = RunCtl(LinkOptions(sim) + QStringList{"batch", path});
            if (t < 0)
                return;
            times->push_back(t);
        }
    }
    std::printf("batch of 1 Ethernet module: median %.0f ms over %d runs\n", Median(t1), runs);
    std::printf("batch of %d Ethernet modules: median %.0f ms (min %.0f, max %.0f) over %d runs; "
                "ratio to one %.3f (goal <= 1.25)\n",
                modules, Median(tn), *std::min_element(tn.begin(), tn.end()),
                *std::max_element(tn.begin(), tn.end()), runs, Median(tn) / Median(t1));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
    QTemporaryDir dir;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchWriteVerify(true, runs, dir);
    BenchWriteVerify(false, runs, dir);
    BenchBatch(50, runs, dir);
    return 0;
}
