// Prints figures of the shell:
//
//   1. the processor time that a 3-second DelayPumping costs on the Qt clock
//      (goal: below 2 % of one core, the wait sleeps in the event loop);
//   2. the time from process start until the main window is shown (goal:
//      below 300 ms): klvset is started as a child process with
//      --benchmark-startup, which leaves out the MAC discovery (a fixed wait
//      for answers) and quits right after the first display, so the splash's
//      minimum time does not count either. The child is offscreen, gets a
//      fresh data folder, the loopback broadcast address and free loopback
//      ports. Measured here from just before the child is started until the
//      moment the child reports on CLOCK_BOOTTIME, so fork, exec, loading the
//      libraries and building QApplication are all inside; the child's own
//      figure from the kernel's start time (10 ms steps) is printed beside it.
//      For a first start in an empty folder and for a start with the stores
//      the first one wrote, each with and without the splash;
//   3. of that, the share from constructing the windows until the main window
//      has been shown, measured in-process.
//
//   QT_QPA_PLATFORM=offscreen bench_shell [--klvset PATH] [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sys/resource.h>
#include <vector>

#include "shell/program.h"

namespace {

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double BootTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Report(const char* what, std::vector<double> v, bool withGoal = true) {
    if (v.empty()) {
        std::printf("%s: no figure\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%s: median %.1f ms, min %.1f ms, max %.1f ms over %zu runs%s\n", what,
                v[v.size() / 2], v.front(), v.back(), v.size(), withGoal ? " (goal < 300 ms)" : "");
}

void BenchDelayPumping(int waitMs, bool withProgramTimers) {
    klv::QtClock clock;
    klv::TWaits waits(clock);
    klv::TConfigurator c;
    klv::Ttim tim(c, waits);
    if (withProgramTimers)
        tim.StartTimers(); // the watch and the retry timer tick during the wait
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = CpuMs();
    waits.DelayPumping(waitMs);
    const double cpu = CpuMs() - cpu0;
    const double wallMs = static_cast<double>(wall.elapsed());
    std::printf(
        "DelayPumping(%d)%s: wall %.0f ms, processor %.2f ms = %.3f %% of one core (goal < 2 %%)\n",
        waitMs, withProgramTimers ? " with the program's timers" : "", wallMs, cpu,
        100.0 * cpu / wallMs);
}

// A UDP port on loopback that nothing listens on right now.
QString FreeLoopbackPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return QString::number(s.localPort());
}

struct ChildFigure {
    double fromParentMs = 0; // from just before the start until the child's report
    double fromKernelMs = 0; // the child's own figure from its start time
};

// Starts klvset --benchmark-startup once; nullopt when it did not report.
std::optional<ChildFigure> StartChild(const QString& klvset, const QString& dataDir, bool splash) {
    QStringList args{QStringLiteral("--benchmark-startup"),
                     QStringLiteral("--data-dir"),
                     dataDir,
                     QStringLiteral("--broadcast"),
                     QStringLiteral("127.255.255.255"),
                     QStringLiteral("--discovery-port"),
                     FreeLoopbackPort(),
                     QStringLiteral("--mac-port"),
                     FreeLoopbackPort(),
                     QStringLiteral("--ip-port"),
                     FreeLoopbackPort()};
    if (!splash)
        args << QStringLiteral("--no-splash");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nothing from the caller's environment may add COM entries or network
    // settings to the measured start.
    for (const char* name :
         {"KLV_BROADCAST", "KLV_MAC_PORT", "KLV_IP_PORT", "KLV_DISCOVERY_PORT", "KLV_COM_MAP"})
        env.remove(QString::fromLatin1(name));

    QProcess child;
    child.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    const double startedAt = BootTimeMs();
    child.start(klvset, args);
    loop.exec(); // sleeps in the event loop until the child has finished
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(1000);
        std::printf("klvset did not finish within 30 s\n");
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    ChildFigure f;
    bool kernel = false, shown = false;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        static const QString kKernel = QStringLiteral("startup: main window shown ");
        static const QString kShown = QStringLiteral("startup: shown at boot time ");
        if (line.startsWith(kKernel))
            f.fromKernelMs =
                line.mid(kKernel.size()).section(QLatin1Char(' '), 0, 0).toDouble(&kernel);
        else if (line.startsWith(kShown)) {
            const double at =
                line.mid(kShown.size()).section(QLatin1Char(' '), 0, 0).toDouble(&shown);
            f.fromParentMs = at - startedAt;
        }
    }
    if (child.exitCode() != 0 || !kernel || !shown) {
        // Qt's notes on stderr are shown only here, where they may explain.
        std::printf("klvset gave no figure (exit code %d): %s%s\n", child.exitCode(),
                    qPrintable(out), child.readAllStandardError().constData());
        return std::nullopt;
    }
    return f;
}

void BenchProcessStartup(const QString& klvset, int runs) {
    {
        QTemporaryDir warm; // the first start after a build also fills the disk cache
        StartChild(klvset, warm.path(), true);
    }
    for (const bool splash : {true, false}) {
        std::vector<double> first, again, firstKernel, againKernel;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir dir;
            if (auto f = StartChild(klvset, dir.path(), splash)) {
                first.push_back(f->fromParentMs);
                firstKernel.push_back(f->fromKernelMs);
            }
            if (auto f = StartChild(klvset, dir.path(), splash)) {
                again.push_back(f->fromParentMs);
                againKernel.push_back(f->fromKernelMs);
            }
        }
        const char* s = splash ? "with splash" : "--no-splash";
        Report(qPrintable(QStringLiteral("process start to main window shown, first start, %1")
                              .arg(QLatin1String(s))),
               first);
        Report(qPrintable(QStringLiteral("process start to main window shown, with stores, %1")
                              .arg(QLatin1String(s))),
               again);
        Report(
            qPrintable(QStringLiteral("  klvset's own figure (kernel start time), first start, %1")
                           .arg(QLatin1String(s))),
            firstKernel, false);
        Report(
            qPrintable(QStringLiteral("  klvset's own figure (kernel start time), with stores, %1")
                           .arg(QLatin1String(s))),
            againKernel, false);
    }
}

double WindowsOnce(const QString& dir) {
    klv::TShellOptions options = klv::ParseShellOptions(
        {"--data-dir", dir.toStdString(), "--broadcast", "127.255.255.255", "--discovery-port",
         FreeLoopbackPort().toStdString(), "--mac-port", FreeLoopbackPort().toStdString(),
         "--ip-port", FreeLoopbackPort().toStdString()},
        nullptr);
    klv::TShellPorts ports;
    ports.ShowMessage = [](const QString&, bool) {}; // no help file here
    ports.ScanLinks = [](klv::TMain&) {};            // the discovery is not part of the figure
    QElapsedTimer t;
    t.start();
    klv::TProgram program(options, ports);
    program.Main().show();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    program.Main().close();
    return ms;
}

void BenchWindows(int runs) {
    std::vector<double> first, again;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        first.push_back(WindowsOnce(dir.path()));
        again.push_back(WindowsOnce(dir.path()));
    }
    Report("  of which windows constructed to shown (in-process), first start", first, false);
    Report("  of which windows constructed to shown (in-process), with stores", again, false);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString klvset = QStringLiteral(KLVSET_PATH);
    int runs = 5;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--klvset") && i + 1 < args.size())
            klvset = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: bench_shell [--klvset PATH] [--runs N]\n");
            return 2;
        }
    }
    BenchDelayPumping(3000, false);
    BenchDelayPumping(3000, true);
    BenchProcessStartup(klvset, runs);
    BenchWindows(runs);
    return 0;
}
