// klvctl's bash completion and manual page, made from the same tables as
// its --help (ctl/ctl_args.h). The build runs the built klvctl to write
// them (klvctl --completion bash, klvctl --man-page), so they cannot drift
// from the program.
#pragma once

#include <string>

namespace klv::ctl {

// A bash script that completes commands, the options of each command, the
// link options, COM names (klvctl --com-names, which opens nothing and sends
// nothing) and file names for the arguments and options that take a file.
std::string BashCompletion();

// The manual page klvctl(1) in roff: commands, options, link options, exit
// status, environment and an example.
std::string ManPage(const std::string& version);

} // namespace klv::ctl
