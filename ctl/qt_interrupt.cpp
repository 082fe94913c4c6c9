/*
 * Turns SIGINT and SIGTERM into a callback on the event loop through a pipe. The handler only
 * writes the signal number into the write end and resets both signals to their default action. A
 * socket notifier on the read end then passes the number to the stored callback. The pipe sits at
 * file scope because a signal handler can reach no object.
 */
#include "ctl/qt_interrupt.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace klv::ctl {

namespace {

int g_pipe[2] = {-1, -1};

void Restore(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
}

// Async-signal-safe only: one write and two sigaction calls.
extern "C" void OnSignal(int signal) {
    Restore(SIGINT);
    Restore(SIGTERM);
    // errno is saved around the write so the interrupted code keeps its own errno.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = saved;
}

} // namespace

QtInterrupt::QtInterrupt(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return; // the signals keep their default action
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        unsigned char b = 0;
        if (::read(g_pipe[0], &b, 1) != 1)
            return;
        // The notifier is disabled after the first byte, so the callback runs once even if another
        // byte arrives.
        m_notifier->setEnabled(false);
        if (m_onSignal)
            m_onSignal(b);
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

QtInterrupt::~QtInterrupt() {
    Restore(SIGINT);
    Restore(SIGTERM);
    m_notifier.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace klv::ctl
