// Figures for the firmware download against klvsim running as its own
// process: the transfer of a HEX file (from the first line sent to the end
// acknowledgement) through the loader, over a pseudo-terminal and over
// loopback UDP (IP link), beside a bare loop that does the same exchange
// (restart, search, line and acknowledgement byte, both queues purged around
// each serial line) with plain system calls; and the download with klvsim
// pacing its serial line at 9600 baud both ways, against the wire limit of the
// file, the bare loop beside it. `window` runs the same paced download through
// klvset's window (the program in this process, offscreen: menu entry,
// dialog, "Update"), `klvctl` through klvctl as a process of its own; both
// are timed from klvsim's transcript, from the first line received to the
// end-of-file record, against the wire limit of that span. `window` also
// prints the processor time this process used while the dialog waited: for
// the search (a boot loader that never answers, 3 s), for a line's answer (a
// boot loader that never answers a line, the 5 s wait) and in the 5 s pause
// after "All OK !".
//
// Every measured run starts after the same idle second and the order of the
// two alternates: how long a process sleeps before a burst of ping-pong
// changes how fast the machine wakes it (a virtual machine's idle states), and
// without this the run that follows the loader's five-second pause after
// "All OK !" would always be the quicker one. With one-cpu both processes
// share one processor, which leaves out the cost of waking another one.
//
//   bench_loader KLVSIM_PATH [pty] [udp] [paced] [paced64] [window] [klvctl KLVCTL_PATH]
//                [one-cpu]
//   (pty, udp and paced run when none is chosen)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <sys/resource.h>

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
#include "loader/qt_loader_dialog.h"
#include "loader/qt_loader_port.h"
#include "protocol/net_channel.h"
#include "shell/program.h"
#include "support/loader_rig.h"
#include "support/loopback_options.h"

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
    QString transcript;

    bool Start(const QString& program, bool pace, const QStringList& extra = {}) {
        transcript = dir.filePath("transcript.txt");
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
        args << "--transcript" << transcript << extra;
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
    c.EditNet().BroadcastAddress = "127.255.255.255";
    c.EditNet().IpPort = sim.ipPort;
    TLineAssembler lines;
    ComPortMap map;
    map.Set(3, sim.ptyPath);
    QtSerialChannel serial(map, c.Flags, lines);
    QtUdpChannel udp(c.Net);
    QtTransport transport(serial, udp);
    Tnet net(c, waits, udp);
    Stopwatch watch;
    TimedTransport timedTransport(transport, watch);
    c.SetTransport(timedTransport);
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
    c.EditLink().LinkKind = serialLink ? lkSerial : lkIp;
    c.EditLink().PeerIp = "127.0.0.1";
    c.EditLink().PeerPort = sim.ipPort;
    c.EditFlags().LoaderActive = true;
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

// ------------------------------------------------------------ window and klvctl

// From klvsim's transcript: the milliseconds from the first HEX line received
// after the last search byte to the end-of-file record.
double TranscriptSpanMs(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    double first = -1, end = -1;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QList<QByteArray> part = raw.split(' ');
        if (part.size() < 4 || part[1] != "serial")
            continue;
        const double ms = part[0].toDouble();
        if (part[3].startsWith("\\xEA")) {
            first = end = -1;
        } else if (part[3].startsWith(':')) {
            if (first < 0)
                first = ms;
            if (part[3].startsWith(":00000001FF"))
                end = ms;
        }
    }
    return first >= 0 && end > first ? end - first : -1;
}

// The wire limit of that span: every line after the first, and the
// acknowledgement of every line before the last.
double WireSpanMs(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        bytes += lines[i].size() + 1;
    return static_cast<double>(bytes + lines.size() - 1) * kByteMsAt9600;
}

double CpuMs() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A download through klvset's window. When `sampleText` is given: the
// processor time this process used in `sampleMs` of wall time from the
// moment lblInfo shows that text, in per cent of one core; then "Abort",
// unless the text is "All OK !" (the dialog closes itself after its pause).
struct WindowResult {
    bool ok = false;
    double cpuShare = -1;
};

WindowResult WindowRun(Sim& sim, const std::string& hex, const QString& sampleText = {},
                       int sampleMs = 0) {
    WindowResult result;
    QTemporaryDir data;
    TShellOptions options =
        klv::test::LoopbackOptions(data.path().toStdString(), {"--com", "3=" + sim.ptyPath});
    TShellPorts ports;
    ports.ShowMessage = [](const QString&, bool) {};
    ports.ScanLinks = [](TMain&) {};
    TProgram program(options, ports);
    TMain& main = program.Main();
    TConfigurator& c = main.Config();
    main.show();
    main.Handle([&] { program.Links().Links().OpenSerialLink(3); });
    program.Waits().WaitForFlag(5000, c.Flags.ModuleIdentified);
    QtFileSystem fs;
    const std::string hexPath = data.filePath("firmware/bench.hex").toStdString();
    fs.WriteAtomic(hexPath, hex);
    fs.WriteAtomic(data.filePath("settings.ini").toStdString(),
                   "[Setup]\r\nFile=" + hexPath + "\r\n");
    auto* dialog = main.findChild<TDLoader*>(QStringLiteral("TDLoader"));
    if (!dialog)
        return result;
    dialog->OnMessage = [](const std::string&) {};
    auto* info = dialog->findChild<QLabel*>(QStringLiteral("lblInfo"));
    double cpu0 = -1;
    QElapsedTimer wall;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        shown.stop();
        if (!sampleText.isEmpty()) {
            // Looks at the label four times a second: the looking costs
            // little against what is measured.
            auto* watch = new QTimer(dialog);
            QObject::connect(watch, &QTimer::timeout, dialog, [&, watch] {
                if (cpu0 < 0 && info->text() == sampleText) {
                    cpu0 = CpuMs();
                    wall.start();
                } else if (cpu0 >= 0 && wall.elapsed() >= sampleMs) {
                    result.cpuShare =
                        (CpuMs() - cpu0) * 100.0 / static_cast<double>(wall.elapsed());
                    watch->stop();
                    if (sampleText != QStringLiteral("All OK !"))
                        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                }
            });
            watch->start(250);
        }
        dialog->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->click();
    });
    shown.start(50);
    main.findChild<QAction*>(QStringLiteral("ModulProgDL"))->trigger();
    result.ok = info->text() == QStringLiteral("All OK !");
    main.close();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The window runs offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_loader KLVSIM_PATH [pty] [udp] [paced] [paced64] "
                             "[window] [klvctl KLVCTL_PATH] [one-cpu]\n");
        return 2;
    }
    const QString klvsim = QString::fromLocal8Bit(argv[1]);
    std::vector<std::string> chosen(argv + 2, argv + argc);
    QString klvctl;
    if (const auto k = std::find(chosen.begin(), chosen.end(), "klvctl");
        k != chosen.end() && k + 1 != chosen.end()) {
        klvctl = QString::fromStdString(*(k + 1));
        chosen.erase(k + 1);
    }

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
        const std::string p = part;
        if (std::find(chosen.begin(), chosen.end(), p) != chosen.end())
            return true;
        // Without a choice: the three runs of the loader alone.
        return chosen.empty() && p != "window" && p != "klvctl" && p != "paced64";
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
                        "ratio %.3f; the loader's extra time per line %.1f us (medians)\n",
                        serialLink ? "pseudo-terminal" : "loopback UDP (IP)", lines64.size(), l, b,
                        l > 0 ? b / l : 0.0,
                        (l - b) * 1000.0 / static_cast<double>(lines64.size()));
        }
    }
    // The paced download of a file of `kib` KiB: 16 KiB take about a minute,
    // 64 KiB about four.
    const auto paced = [&](int kib) {
        Sim sim;
        if (!sim.Start(klvsim, true)) {
            std::printf("klvsim did not start\n");
            return false;
        }
        const std::string hex = klv::test::MakeHexFile(static_cast<std::size_t>(kib) * 1024);
        const std::string hexPath = folder + "/paced.hex";
        fs.WriteAtomic(hexPath, hex);
        const std::vector<std::string> lines = SplitFirmwareLines(hex);
        std::size_t lineBytes = 0;
        for (const auto& line : lines)
            lineBytes += line.size() + 1;
        const double wireAll = static_cast<double>(lineBytes + lines.size()) * kByteMsAt9600;
        idle();
        const double ms = LoaderRun(sim, true, hexPath, folder);
        idle();
        const double bareMs = BareRun(sim, true, lines);
        std::printf("paced 9600 baud (klvsim paces the line both ways), %d KiB (%zu lines): "
                    "wire limit of lines and acknowledgements %.0f ms; loader %.0f ms, ratio "
                    "%.3f (goal >= 0.98); bare loop %.0f ms, ratio %.3f\n",
                    kib, lines.size(), wireAll, ms, ms > 0 ? wireAll / ms : 0.0, bareMs,
                    bareMs > 0 ? wireAll / bareMs : 0.0);
        return true;
    };
    if (wanted("paced") && !paced(16))
        return 1;
    if (wanted("paced64") && !paced(64))
        return 1;
    // 16 KiB: a paced run takes about a minute.
    const std::string hex16 = klv::test::MakeHexFile(16 * 1024);
    const std::vector<std::string> lines16 = SplitFirmwareLines(hex16);
    const double wireSpan = WireSpanMs(lines16);
    if (wanted("window")) {
        {
            Sim sim;
            if (!sim.Start(klvsim, false, {"--no-bootloader"}))
                return 1;
            idle();
            const WindowResult w =
                WindowRun(sim, hex16, QStringLiteral("Searching for bootloader."), 3000);
            std::printf("window, processor time while the search waits (3 s): %.2f %% of one core "
                        "(goal <= 2 %%)\n",
                        w.cpuShare);
        }
        {
            Sim sim;
            if (!sim.Start(klvsim, false, {"--loader-ack", "none"}))
                return 1;
            idle();
            const WindowResult w =
                WindowRun(sim, hex16, QStringLiteral("Writing, please wait !"), 4000);
            std::printf("window, processor time while a line waits for its answer (4 s): %.2f %% "
                        "of one core (goal <= 2 %%)\n",
                        w.cpuShare);
        }
        Sim sim;
        if (!sim.Start(klvsim, true))
            return 1;
        idle();
        const WindowResult w = WindowRun(sim, hex16, QStringLiteral("All OK !"), 4000);
        const double span = TranscriptSpanMs(sim.transcript);
        std::printf("window, paced 9600 baud, 16 KiB (%zu lines): %s; first line to end record "
                    "%.0f ms, wire limit %.0f ms, ratio %.3f (goal >= 0.98)\n",
                    lines16.size(), w.ok ? "All OK !" : "FAILED", span, wireSpan,
                    span > 0 ? wireSpan / span : 0.0);
        std::printf("window, processor time in the pause after All OK ! (4 s): %.2f %% of one "
                    "core (goal <= 2 %%)\n",
                    w.cpuShare);
    }
    if (!klvctl.isEmpty()) {
        Sim sim;
        if (!sim.Start(klvsim, true))
            return 1;
        const std::string hex16Path = folder + "/16k-ctl.hex";
        fs.WriteAtomic(hex16Path, hex16);
        idle();
        QProcess ctl;
        ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ctl.start(klvctl,
                  {"firmware", "COM3", QString::fromStdString(hex16Path), "--com",
                   "3=" + QString::fromStdString(sim.ptyPath), "--broadcast", "127.255.255.255",
                   "--mac-port", QString::number(FreePort()), "--ip-port",
                   QString::number(FreePort()), "--discovery-port", QString::number(FreePort())});
        ctl.waitForFinished(300000);
        const double span = TranscriptSpanMs(sim.transcript);
        std::printf("klvctl, paced 9600 baud, 16 KiB (%zu lines): exit %d; first line to end "
                    "record %.0f ms, wire limit %.0f ms, ratio %.3f (goal >= 0.98)\n",
                    lines16.size(), ctl.exitCode(), span, wireSpan,
                    span > 0 ? wireSpan / span : 0.0);
    }
    return 0;
}
