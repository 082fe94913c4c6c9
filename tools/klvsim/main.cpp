// klvsim: a virtual KLV module for tests, demos and newcomers.
#include "tools/klvsim/client.h"
#include "tools/klvsim/options.h"
#include "tools/klvsim/simulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket pair: the signal handler writes to [1], and the event loop watches [0].
int g_signalFd[2] = {-1, -1};

// Writing one byte is all the handler does. The quit itself happens later in the event loop,
// through the notifier on the other end.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so that destructors remove the
// pseudo-terminal link and flush the transcript.
void QuitOnSignals(QCoreApplication& app) {
    // If the pair cannot be made, no handlers are installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0)
        return;
    auto* n = new QSocketNotifier(g_signalFd[0], QSocketNotifier::Read, &app);
    QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // A bad command line exits with 2, the same code the client uses for a bad target.
    const auto cl = klvsim::ParseCommandLine(app.arguments());
    if (!cl.ok) {
        err << "klvsim: " << cl.error << "\n(see klvsim --help)\n";
        return 2;
    }
    if (cl.help) {
        out << klvsim::HelpText();
        return 0;
    }
    // Client mode returns before any signal handling or simulator is set up.
    if (cl.client)
        return klvsim::RunClient(cl.clientRequest, out, err);

    // Before the banner: a script that waits for it and then stops the
    // simulator must find the handlers in place.
    QuitOnSignals(app);
    klvsim::Simulator sim(cl.sim);
    QString error;
    // A simulator that fails to start exits with 1.
    if (!sim.start(&error)) {
        err << "klvsim: " << error << "\n";
        return 1;
    }
    // This line is printed only when a serial module exists.
    if (auto* m = sim.serialModule()) {
        out << "klvsim: serial module " << QString::fromStdString(m->state().modelCode()) << " on "
            << sim.serialPath();
        if (!cl.sim.ptyLink.empty())
            out << " (link " << QString::fromStdString(cl.sim.ptyLink) << ")";
        out << "\n";
    }
    if (sim.netModuleCount() > 0) {
        out << "klvsim: ports discovery=" << sim.discoveryPort() << " mac=" << sim.macPort()
            << " ip=" << sim.ipPort() << " on " << cl.sim.bindAddress.toString() << "\n";
        // Modules are numbered from 1. Only the first one is reported as being on the IP link.
        for (int i = 0; i < sim.netModuleCount(); ++i) {
            const auto& s = sim.netModule(i)->state();
            out << "klvsim: network module " << (i + 1) << " "
                << QString::fromStdString(s.modelCode()) << " MAC "
                << QString::fromStdString(klvsim::MacMenuText(s.mac)) << " ("
                << QString::fromStdString(klvsim::MacText(s.mac)) << ")"
                << (i == 0 ? " on the IP link" : "") << "\n";
        }
    }
    out.flush();
    // Runs until quit, which the signal notifier triggers on SIGINT or SIGTERM.
    return app.exec();
}
