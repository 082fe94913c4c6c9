// Prints two figures of the shell:
//
//   1. the processor time that a 3-second DelayPumping costs on the Qt clock
//      (goal: below 2 % of one core, the wait sleeps in the event loop);
//   2. the time from constructing the windows until the main window has been
//      shown (FormCreate and FormShow, no splash, no link scan; goal: below
//      300 ms), for a first start in an empty folder and for a start with
//      existing stores.
//
//   QT_QPA_PLATFORM=offscreen bench_shell
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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

double StartOnce(const QString& dir) {
    klv::TShellOptions options = klv::ParseShellOptions(
        {"--data-dir", dir.toStdString(), "--broadcast", "127.255.255.255"}, nullptr);
    klv::TShellPorts ports;
    ports.ShowMessage = [](const QString&, bool) {}; // no help file here
    ports.ScanLinks = [](klv::TMain&) {};           // the discovery is not part of the figure
    QElapsedTimer t;
    t.start();
    klv::TProgram program(options, ports);
    program.Main().show();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    program.Main().close();
    return ms;
}

void BenchStartup(int runs) {
    std::vector<double> first, again;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        first.push_back(StartOnce(dir.path()));
        again.push_back(StartOnce(dir.path()));
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("main window shown, %s: median %.1f ms, min %.1f ms, max %.1f ms over %zu runs "
                    "(goal < 300 ms)\n",
                    what, v[v.size() / 2], v.front(), v.back(), v.size());
    };
    report("first start", first);
    report("with stores", again);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDelayPumping(3000, false);
    BenchDelayPumping(3000, true);
    BenchStartup(5);
    return 0;
}
