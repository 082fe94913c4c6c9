// A tiny client for trying a module by hand: send one command, print what
// comes back, escaped, one reply per line.
#pragma once

#include "tools/klvsim/options.h"

#include <QTextStream>

namespace klvsim {

// Returns the process exit code: 0 when something came back, 1 when nothing
// did, 2 for a bad target.
int RunClient(const ClientRequest& request, QTextStream& out, QTextStream& err);

} // namespace klvsim
