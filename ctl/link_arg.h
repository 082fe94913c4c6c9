// The LINK argument of klvctl: which module to talk to and over which link.
//
//   COM3                     the serial port with COM number 3
//   mac:02-00-00-01-02-03    the Ethernet module with this MAC address (MAC link)
//   ip:192.168.0.20          the Ethernet module at this address (IP link)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/link_state.h"

namespace klv::ctl {

// nullopt when the text names no link; error then says why.
std::optional<TLinkTarget> ParseLinkArg(std::string_view text, std::string& error);

// The link as the user writes it: "COM3", "mac:02-00-00-01-02-03", "ip:...".
std::string LinkName(const TLinkTarget& link);

} // namespace klv::ctl
