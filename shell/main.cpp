// klvset: the KLV module configurator.
//
// Start: splash, windows in their order (the main window's FormCreate
// restores the working state), splash told that start-up is complete, then the
// event loop; the first display of the main window runs FormShow.
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "core/version.h"
#include "shell/command_line.h"
#include "shell/error_report.h"
#include "shell/program.h"
#include "shell/splash_screen.h"
#include "shell/termination_signals.h"

namespace {

// Milliseconds since the process was started, from the kernel's start time
// of this process; nullopt where /proc does not tell.
std::optional<double> MsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3, starttime field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / ticksPerSecond;
}

// The clock the start-up benchmark reports in, so that the program that
// started us can take the difference to its own reading before the start.
double BootTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The start-up benchmark's link scan: the COM ports are probed and listed as
// at every start, the MAC discovery (a fixed wait for answers) is left out.
void ScanComPortsOnly(klv::TProgram& program) {
    auto& c = program.Main().Config();
    auto& links = program.Links();
    for (int n = 1; n <= links.Links().ComPortLimit && c.View.mnVCOM.size() < klv::kMaxMenuEntries;
         ++n)
        if (links.Serial().ComPortExists(klv::ComPortName(n)))
            c.View.mnVCOM.push_back(
                {"COM " + std::to_string(n), klv::TLinkTarget::Serial(n), false});
}

// The window whose stores are written should the process end without
// closing it: the window system's library ends the process at once when the
// display goes away (a stopped X server), and no close would follow.
klv::TMain* g_storesOwner = nullptr;

void SaveStoresAtExit() {
    if (klv::TMain* w = std::exchange(g_storesOwner, nullptr); w && !w->Closed())
        w->SaveStoresNow();
}

// Lends the window to SaveStoresAtExit for as long as it lives.
class TStoresAtExit {
  public:
    explicit TStoresAtExit(klv::TMain& w) {
        g_storesOwner = &w;
        std::atexit(SaveStoresAtExit);
    }
    ~TStoresAtExit() { g_storesOwner = nullptr; }
    TStoresAtExit(const TStoresAtExit&) = delete;
    TStoresAtExit& operator=(const TStoresAtExit&) = delete;
};

} // namespace

int main(int argc, char** argv) {
    klv::InstallTerminateHandler();
    // The command line first, before the application object: --help and
    // --version work without a display, and a refused option starts nothing.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const klv::TShellOptions options = klv::ParseShellOptions(args, [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    if (options.Help) {
        std::fputs(klv::ShellUsage().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("klvset %s\n", klv::VersionText().c_str());
        return 0;
    }
    if (!options.Errors.empty()) {
        for (const auto& e : options.Errors)
            std::fprintf(stderr, "klvset: %s\n", e.c_str());
        std::fputs("klvset: see klvset --help\n", stderr);
        return 2;
    }

    // Ended from outside: the stores are written at once, then the window
    // closes as the person would close it. The handler goes in before
    // anything is written (the program's construction writes the stores), so
    // a signal never ends the program half-way; a request that comes before
    // the main window exists waits for it.
    std::function<void()> endRequestedFromOutside;
    bool endRequested = false;
    klv::KlvApplication app(argc, argv);
    klv::InstallTerminationHandler([&endRequestedFromOutside, &endRequested] {
        if (endRequestedFromOutside)
            endRequestedFromOutside();
        else
            endRequested = true;
    });
    QCoreApplication::setApplicationName(QStringLiteral("klvset"));

    // The start-up benchmark shows the splash as a normal start does (its
    // minimum time never delays the main window); --no-splash leaves it out.
    QPointer<klv::TSplashScreen> splash;
    if (options.Splash) {
        splash = new klv::TSplashScreen(options.SplashMs);
        splash->show();
        splash->repaint();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<klv::TProgram> program;
    try {
        program = std::make_unique<klv::TProgram>(options);
    } catch (...) {
        QString what = QStringLiteral("start-up failed");
        try {
            throw;
        } catch (const std::exception& e) {
            what += QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        if (splash)
            splash->StartupCompleted();
        klv::ReportUnexpectedError(what);
        return 1;
    }
    if (splash)
        splash->StartupCompleted();
    if (options.BenchmarkStartup)
        program->Main().Ports().ScanLinks = [&program](klv::TMain&) { ScanComPortsOnly(*program); };

    klv::TMain& mainWindow = program->Main();
    QObject::connect(&mainWindow, &klv::TMain::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const TStoresAtExit storesAtExit(mainWindow);
    endRequestedFromOutside = [&mainWindow] {
        mainWindow.SaveStoresNow();
        mainWindow.close();
    };
    mainWindow.show(); // the first display runs FormShow
    if (endRequested)
        mainWindow.close(); // asked for before the window was there
    if (splash)
        splash->raise(); // stays in front until it may close

    if (options.BenchmarkStartup) {
        QCoreApplication::processEvents(); // the first paint of what was shown
        const double shownAt = BootTimeMs();
        if (const auto ms = MsSinceProcessStart())
            std::printf("startup: main window shown %.0f ms after process start\n", *ms);
        else
            std::printf("startup: process start time not available\n");
        // For a benchmark that started us: the moment on CLOCK_BOOTTIME.
        std::printf("startup: shown at boot time %.3f ms\n", shownAt);
        std::fflush(stdout);
        delete splash.data();
        mainWindow.close();
        return 0;
    }
    return app.exec();
}
