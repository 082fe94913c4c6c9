// klvctl batch: apply over every module of an inventory at once, in one
// process. Each module runs in a thread of its own with its own configurator,
// clock and waits, so each link keeps its own pacing; a module that fails
// never stops the others.
//
//   main thread: one UDP socket ──route by MAC prefix / sender address──┐
//        ^  sends (each module's thread hands its datagram over)         │
//        │                                                               v
//   module threads: configurator + waits + apply ...  (serial: own port)
//
// All MAC and IP links share the one socket, as the configurator's own MAC
// and IP links do: the modules answer to the port a request came from, and
// the replies are told apart by the MAC prefix they carry or the address
// they come from. Each serial link opens its own port.
#pragma once

#include <ostream>

#include "ctl/ctl_args.h"
#include "link/com_port_map.h"

namespace klv {
class IFileSystem;
}

namespace klv::ctl {

// An exit code: 0 when every module took its file, 1 when one did not, 4
// when the inventory cannot be read or the CSV results cannot be written.
int RunBatch(const TCtlRequest& request, const ComPortMap& comPorts, IFileSystem& fs,
             std::ostream& out, std::ostream& err);

} // namespace klv::ctl
