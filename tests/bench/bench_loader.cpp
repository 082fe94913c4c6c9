// Figures for the firmware download against klvsim running as its own
// process: the transfer of a HEX file (from the first line sent to the end
// acknowledgement) through the loader, over a pseudo-terminal and over
// loopback UDP (IP link), beside a bare loop that does the same exchange
// (restart, search, line and acknowledgement byte, both queues purged around
// each serial line) with plain system calls; and the download with klvsim
// pacing its serial line at 9600 baud both ways, against the wire limit of the
// file, the bare loop beside it.
//
// Every measured run starts after the same idle second and the order of the
// two alternates: how long a process sleeps before a burst of ping-pong
// changes how fast the machine wakes it (a virtual machine's idle states), and
// without this the run that follows the loader's five-second pause after
// "All OK !" would always be the quicker one. With one-cpu both processes
// share one processor, which leaves out the cost of waking another one.
//
//   bench_loader KLVSIM_PATH [pty] [udp] [paced] [one-cpu]
//   (pty, udp and paced all run when none is chosen)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "loader/firmware_loader.h"
#include "loader/qt_loader_port.h"
#include "protocol/net_channel.h"
#include "support/loader_rig.h"

using namespace klv;

namespace {

constexpr double kByteMsAt9600 = 10.0 * 1000.0 / 9600.0; // start, 8 data, stop bit

quint16 FreePort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Sim {
    QProcess process;
    QTemporaryDir dir;
    std::string ptyPath;
    quint16 ipPort = 0;

    bool Start(const QString& program, bool pace) {
        ptyPath = dir.filePath("klv0").toStdString();
        ipPort = FreePort();
        QStringList args{"--serial",
                         "--pty-link",
                         QString::fromStdString(ptyPath),
                         "--net-modules",
                         "1",
                         "--discovery-port",
                         QString::number(FreePort()),
                         "--mac-port",
                         QString::number(FreePort()),
                         "--ip-port",
                         QString::number(ipPort)};
        if (pace)
            args << "--pace";
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, args);
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !QFileInfo::exists(QString::fromStdString(ptyPath)); ++i)
            QThread::msleep(20);
        QThread::msleep(200); // the UDP ports are bound by then
        return QFileInfo::exists(QString::fromStdString(ptyPath));
    }
    ~Sim() {
        process.terminate();
        process.waitForFinished(3000);
    }
};

// ------------------------------------------------------------ through the loader

struct NoDialogs : ILoaderDialogs {
    std::vector<std::string> messages;
    void Message(const std::string& t) override { messages.push_back(t); }
    std::optional<std::string> ChooseFirmwareFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void CloseDialog() override {}
};

// Notes the time of the first HEX line sent and of the end acknowledgement.
struct Stopwatch {
    QElapsedTimer clock;
    qint64 firstLineNs = -1;
    qint64 endNs = -1;
    void Sent(std::string_view bytes) {
        if (firstLineNs < 0 && !bytes.empty() && bytes.find(':') != std::string_view::npos)
            firstLineNs = clock.nsecsElapsed();
    }
    void Received(std::string_view bytes) {
        if (bytes.find(static_cast<char>(kLoaderAckEnd)) != std::string_view::npos)
            endNs = clock.nsecsElapsed();
    }
    double Ms() const { return static_cast<double>(endNs - firstLineNs) / 1e6; }
};

struct TimedPort : ILoaderSerialPort {
    ILoaderSerialPort& inner;
    Stopwatch& watch;
    TimedPort(ILoaderSerialPort& i, Stopwatch& w) : inner(i), watch(w) {}
    bool Open(const std::string& n, std::string& e) override { return inner.Open(n, e); }
    void Close() override { inner.Close(); }
    bool Purge() override { return inner.Purge(); }
    bool Write(std::string_view b) override {
        watch.Sent(b);
        return inner.Write(b);
    }
};

struct TimedTransport : ITransportPort {
    ITransportPort& inner;
    Stopwatch& watch;
    TimedTransport(ITransportPort& i, Stopwatch& w) : inner(i), watch(w) {}
    bool SerialWrite(std::string_view b) override { return inner.SerialWrite(b); }
    bool UdpBroadcast(std::string_view b, std::uint16_t p) override {
        watch.Sent(b);
        return inner.UdpBroadcast(b, p);
    }
    bool UdpSend(std::string_view b, const std::string& a, std::uint16_t p) override {
        watch.Sent(b);
        return inner.UdpSend(b, a, p);
    }
};

// One download through the loader; the transfer's milliseconds, or -1.
double LoaderRun(Sim& sim, bool serialLink, const std::string& hexPath, const std::string& dir) {
    QtClock clock;
    TWaits waits(clock);
    TConfigurator c;
    c.Net.BroadcastAddress = "127.255.255.255";
    c.Net.IpPort = sim.ipPort;
    TLineAssembler lines;
    ComPortMap map;
    map.Set(3, sim.ptyPath);
    QtSerialChannel serial(map, c.Flags, lines);
    QtUdpChannel udp(c.Net);
    QtTransport transport(serial, udp);
    Tnet net(c, waits, udp);
    Stopwatch watch;
    TimedTransport timedTransport(transport, watch);
    c.Transport = &timedTransport;
    QtLoaderSerialPort port(map);
    TimedPort timedPort(port, watch);
    NoDialogs dialogs;
    QtFileSystem fs;
    TFirmwareLoader loader(c, clock, timedPort, dialogs, fs, dir, dir);
    port.OnBytes = [&](std::string_view b) {
        watch.Received(b);
        loader.SerialBytesArrived(b);
    };
    net.OnLoaderReply = [&](std::string_view r) {
        watch.Received(r);
        loader.NetworkReply(r);
    };
    udp.OnDatagram = [&](std::string_view d, const std::string& from) {
        net.udpServerUDPRead(d, from);
    };
    c.Link.LinkKind = serialLink ? lkSerial : lkIp;
    c.Link.PeerIp = "127.0.0.1";
    c.Link.PeerPort = sim.ipPort;
    c.Flags.LoaderActive = true;
    fs.WriteAtomic(dir + "/settings.ini", "[Setup]\r\nFile=" + hexPath + "\r\n");
    watch.clock.start();
    loader.FormCreate(ComPortName(3));
    loader.FormShow();
    loader.btnUpdateClick();
    loader.FormClose();
    if (loader.View().lblInfo != "All OK !" || watch.endNs < 0) {
        std::printf("  loader run failed: %s\n", loader.View().lblInfo.c_str());
        return -1;
    }
    return watch.Ms();
}

// ------------------------------------------------------------ the bare loop

bool ReadOne(int fd, int ms, unsigned char& b, bool datagram) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    char buf[512];
    const ssize_t n = datagram ? ::recv(fd, buf, sizeof buf, 0) : ::read(fd, buf, 1);
    if (n <= 0)
        return false;
    b = static_cast<unsigned char>(buf[0]);
    return true;
}

// The same exchange with system calls only; the transfer's milliseconds.
double BareRun(Sim& sim, bool serialLink, const std::vector<std::string>& lines) {
    int fd = -1;
    sockaddr_in to{};
    if (serialLink) {
        fd = ::open(sim.ptyPath.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        ::tcflush(fd, TCIOFLUSH);
    } else {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_port = htons(sim.ipPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    auto send = [&](const std::string& s) {
        if (serialLink)
            return ::write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size());
        return ::sendto(fd, s.data(), s.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(s.size());
    };
    send("X\r");
    unsigned char b = 0;
    for (;;) {
        if (serialLink)
            ::tcflush(fd, TCIOFLUSH);
        send(std::string(1, static_cast<char>(kLoaderSearchByte)));
        if (ReadOne(fd, serialLink ? kSearchReadMs : kNetSearchWaitMs, b, !serialLink) &&
            b == kLoaderFoundByte)
            break;
    }
    QElapsedTimer t;
    t.start();
    bool ok = true;
    for (const std::string& line : lines) {
        if (serialLink)
            ::tcflush(fd, TCIOFLUSH);
        send(line + "\r");
        if (!ReadOne(fd, serialLink ? kTransferReadMs : kNetLineWaitMs, b, !serialLink) ||
            (b != kLoaderAckData && b != kLoaderAckOther && b != kLoaderAckEnd)) {
            ok = false;
            break;
        }
        if (serialLink)
            ::tcflush(fd, TCIOFLUSH);
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    ::close(fd);
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_loader KLVSIM_PATH [pty] [udp] [paced]\n");
        return 2;
    }
    const QString klvsim = QString::fromLocal8Bit(argv[1]);
    std::vector<std::string> chosen(argv + 2, argv + argc);
    const auto oneCpu = std::find(chosen.begin(), chosen.end(), "one-cpu");
    if (oneCpu != chosen.end()) {
        chosen.erase(oneCpu);
        // klvsim, started later, inherits the placement.
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu(), &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0)
            std::printf("one-cpu: the placement failed; both run as the system places them\n");
        else
            std::printf("one-cpu: the benchmark and klvsim share one processor\n");
    }
    auto wanted = [&](const char* part) {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), part) != chosen.end();
    };
    auto idle = [] { QThread::msleep(1000); };
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QtFileSystem fs;

    const std::string hex64 = klv::test::MakeHexFile(64 * 1024);
    const std::string hex64Path = folder + "/64k.hex";
    fs.WriteAtomic(hex64Path, hex64);
    const std::vector<std::string> lines64 = SplitFirmwareLines(hex64);

    if (wanted("pty") || wanted("udp")) {
        Sim sim;
        if (!sim.Start(klvsim, false)) {
            std::printf("klvsim did not start\n");
            return 1;
        }
        for (bool serialLink : {true, false}) {
            if (!wanted(serialLink ? "pty" : "udp"))
                continue;
            std::vector<double> loader, bare;
            for (int r = 0; r < 4; ++r) {
                for (bool loaderNow : {r % 2 == 0, r % 2 != 0}) {
                    idle();
                    if (loaderNow)
                        loader.push_back(LoaderRun(sim, serialLink, hex64Path, folder));
                    else
                        bare.push_back(BareRun(sim, serialLink, lines64));
                }
            }
            const double l = Median(loader), b = Median(bare);
            std::printf("unpaced %s, 64 KiB (%zu lines): loader %.0f ms, bare loop %.0f ms, "
                        "ratio %.3f (goal >= 0.9)\n",
                        serialLink ? "pseudo-terminal" : "loopback UDP (IP)", lines64.size(), l, b,
                        l > 0 ? b / l : 0.0);
        }
    }
    if (wanted("paced")) {
        Sim sim;
        if (!sim.Start(klvsim, true)) {
            std::printf("klvsim did not start\n");
            return 1;
        }
        // 16 KiB: a paced run takes about a minute.
        const std::string hex16 = klv::test::MakeHexFile(16 * 1024);
        const std::string hex16Path = folder + "/16k.hex";
        fs.WriteAtomic(hex16Path, hex16);
        const std::vector<std::string> lines16 = SplitFirmwareLines(hex16);
        std::size_t lineBytes = 0;
        for (const auto& line : lines16)
            lineBytes += line.size() + 1;
        const double wireAll = static_cast<double>(lineBytes + lines16.size()) * kByteMsAt9600;
        idle();
        const double ms = LoaderRun(sim, true, hex16Path, folder);
        idle();
        const double bareMs = BareRun(sim, true, lines16);
        std::printf("paced 9600 baud (klvsim paces the line both ways), 16 KiB (%zu lines): "
                    "wire limit of lines and acknowledgements %.0f ms; loader %.0f ms, ratio "
                    "%.3f (goal >= 0.98); bare loop %.0f ms, ratio %.3f\n",
                    lines16.size(), wireAll, ms, ms > 0 ? wireAll / ms : 0.0, bareMs,
                    bareMs > 0 ? wireAll / bareMs : 0.0);
    }
    return 0;
}
