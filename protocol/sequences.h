// The operations that move a configuration to and from a module: read,
// restart, write configuration, write name and clear. None is acknowledged by
// the module; each write ends by reading the module again, and the replies
// show what it holds. A stop asked on the waits (TWaits::RequestStop) ends a
// write or a clear between two commands.
#pragma once

#include <string>

#include "link/waits.h"
#include "ports/dialogs.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr int kWriteStepMs = 500;
inline constexpr int kWriteSettleMs = 2000;
inline constexpr int kWriteNameSettleMs = 1000;
inline constexpr int kClearSettleMs = 3000;
inline constexpr int kRestartHoldOffTicks = 3;

// What the write sequence sends: the name (UTF-8; its first 20 characters
// go out), the eight channels, and the automatic-message interval (an index
// into kAutoMsgIntervals) that goes out with channel 1.
struct TWriteRequest {
    std::string Name;
    TChannelBlock Channels{};
    int Interval = 0;
};

// Port letter, output letter, housing digit.
std::string ModuleVariantKey(int portIndex, int outputIndex, int housingIndex);

void ReadModule(TConfigurator& c);
void RestartModule(TConfigurator& c);
// z for one channel of the editor's block, with the automatic-message fixes
// of channels 0 and 1 (channel 1 carries the interval).
void WriteChannel(TConfigurator& c, int channel, int interval);
// The request's name and channels become the editor's; then name, the
// eight channels, restart and read.
void WriteConfiguration(TConfigurator& c, TWaits& waits, const TWriteRequest& request);
void WriteName(TConfigurator& c, TWaits& waits, const std::string& name);
// The clear with the choices made: the name, the channels and the watchdog
// (unless KeyOnly), the variant key when SendKey, restart and read.
void ClearModule(TConfigurator& c, TWaits& waits, const TModuleResetRequest& request);
// The menu entry: the reset dialog makes the request.
void ClearModule(TConfigurator& c, TWaits& waits, IModuleResetDialog& dialog);
// The menu entry "Auslesen": a read that needs an identified module.
void ModulReadClick(TConfigurator& c);

} // namespace klv
