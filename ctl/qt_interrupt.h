// SIGINT and SIGTERM for klvctl. The first signal only writes its number into
// a pipe; the event loop reads it (a socket notifier on the pipe) and hands
// it on, so that the operation stops at its next point between two commands
// and says what reached the module. The handler also puts both signals back
// to their default action: a second signal ends the program at once, as
// killed by that signal.
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace klv::ctl {

class QtInterrupt {
  public:
    // Installs the handlers; `onSignal` is called from the event loop with
    // the signal's number, once.
    explicit QtInterrupt(std::function<void(int)> onSignal);
    ~QtInterrupt();
    QtInterrupt(const QtInterrupt&) = delete;
    QtInterrupt& operator=(const QtInterrupt&) = delete;

  private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace klv::ctl
