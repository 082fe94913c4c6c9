// A request to end the program from outside (SIGTERM from a logout or a
// service manager, SIGINT from Ctrl+C in a terminal, SIGHUP when the
// terminal goes) is turned into an ordinary close of the main window, so the
// working state is saved as on any close. The signal handler only writes a
// byte into a pipe; the event loop reads it and calls the handler given here.
// A second signal of the same kind ends the program at once.
#pragma once

#include <functional>

namespace klv {

// Installs the handlers; the callback runs on the thread of the event loop.
// Returns false (and installs nothing) when the pipe cannot be made.
bool InstallTerminationHandler(std::function<void()> onRequest);

} // namespace klv
