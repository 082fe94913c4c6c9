// klvctl's exit codes, for the line controllers and scripts that run it. Each
// failure kind has its own code, so that a script can tell a module that did
// not answer from a file that could not be read.
#pragma once

namespace klv::ctl {

enum TExitCode : int {
    ecSuccess = 0,
    // The operation ran but did not succeed: the boot loader refused a line,
    // the module lacks the feature asked for.
    ecFailed = 1,
    // The command line was refused: unknown command or option, a LINK or a
    // value that cannot be read, a password given in plain.
    ecRefused = 2,
    // No module answered on the link, or the link could not be opened.
    ecNoAnswer = 3,
    // A file could not be read or written, or its content is not what the
    // command needs.
    ecFileError = 4,
    // The module holds something other than what was written.
    ecMismatch = 5,
    // A first SIGINT or SIGTERM stopped the operation between two commands;
    // what reached the module and what it then holds was reported. (A
    // second signal ends klvctl at once, killed by that signal.)
    ecInterrupted = 6,
};

} // namespace klv::ctl
