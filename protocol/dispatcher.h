// Every reply line from a module ends here: decoded, written into the model,
// the run-time flags and the window state. The dispatcher never sends and
// never waits.
//
// Replies shorter than their layout are handled by one rule per reply and
// never read past their text:
//   U  missing characters count as 0 (the module is still named in part)
//   Z  shorter than 18: only marks the module alive, no channel changes
//   D  of 1, 2 or 4 characters: ignored (3 is time only, 5 or more adds the mask)
//   S  shorter than 17: ignored, the read is not completed
//   I, O  shorter than 3: ignored
//   C  shorter than 50 or with a field that is not decimal: ignored
//   T  an odd trailing character is not a byte and is dropped
#pragma once

#include <string_view>

#include "protocol/configurator.h"

namespace klv {

// A line from the serial transport, or a network reply that is not C or F.
void DispatchReply(TConfigurator& c, std::string_view line);
// A datagram of the current MAC or IP link, its MAC prefix already removed.
void HandleNetworkReply(TConfigurator& c, std::string_view line);

// A click on the module number shows the MAC address of the current MAC link
// in the caption, in its menu form; the next U reply sets the caption again.
// Without a MAC address to show, the caption stays.
void lblModulSerialClick(TConfigurator& c);

} // namespace klv
