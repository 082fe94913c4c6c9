/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the event loop through a nonblocking socket
 * pair. The handler writes one byte into one end, and a QSocketNotifier on the other end wakes the
 * loop, which drains the bytes and then calls the callback.
 */
#include "shell/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace klv {

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    // Only async-signal-safe calls here. The next signal of this kind takes
    // its default action, so a program stuck while closing can still be ended.
    std::signal(signal, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

bool InstallTerminationHandler(std::function<void()> onRequest) {
    // The pair is made only on the first call and then kept; a later call reuses it and adds one
    // more notifier.
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return false;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [onRequest = std::move(onRequest)] {
                         char bytes[16];
                         // Reads until the nonblocking read fails, so bytes from signals that
                         // arrived together are drained and onRequest runs once for them.
                         while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
                         }
                         onRequest();
                     });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace klv
