// The operations that move a configuration to and from a module: read,
// restart, write configuration, write name and clear. None is acknowledged by
// the module; each write ends by reading the module again, and the replies
// show what it holds.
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

// Port letter, output letter, housing digit.
std::string ModuleVariantKey(int portIndex, int outputIndex, int housingIndex);

void ReadModule(TConfigurator& c);
void RestartModule(TConfigurator& c);
// z for one channel, with the automatic-message fixes of channels 0 and 1.
void WriteChannel(TConfigurator& c, int channel);
void WriteConfiguration(TConfigurator& c, TWaits& waits);
void WriteName(TConfigurator& c, TWaits& waits);
void ClearModule(TConfigurator& c, TWaits& waits, IModuleResetDialog& dialog);
// The menu entry "Auslesen": a read that needs an identified module.
void ModulReadClick(TConfigurator& c);

} // namespace klv
