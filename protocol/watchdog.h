// The communication watchdog: the dialog Twdog as plain data, and the
// operations that show it and send its setting with the d command.
//
//   btnWDClick ──> "Watchdog\r???" ──┐
//   mnSetWDClick <───────────────────┘
//     guard (ServiceLog, or LinkOpen and ModuleIdentified)
//     dialog(copy of the setting) ── OK ──> model, d command
//     ShowWatchdogState (button and reserved outputs), also after Cancel
#pragma once

#include <optional>
#include <string>

#include "protocol/configurator.h"

namespace klv {

inline constexpr int kWatchdogStep = 5;      // tenths of a second
inline constexpr int kWatchdogUpLimit = 195; // the last time that may still go up
inline constexpr int kWatchdogOffLimit = 4;  // this or less shows as off

// What the dialog is given: the setting and whether the link carries pings.
struct TWatchdogDialogInput {
    TWatchdogSetting Setting;
    TLinkKind LinkKind = lkNone;
};

// The dialog's own copy while it is open, and what it shows.
struct TWatchdogDialogState {
    std::uint8_t Time = 0;
    std::uint8_t Outputs = 0; // the ticked boxes of cgOut, box i = bit i
    bool Ping = false;        // cbPing's tick
    bool PingOffered = false; // MAC and IP links only
    std::string edWD;         // "AUS" or the time
    bool cgOutEnabled = false;
    bool cbPingEnabled = false;
};

// The watchdog setting in the model changed: each output it reserves loses
// its function in the editor's block (the module's baseline keeps it, so the
// channel shows changed), then the hooks show the watchdog.
void WatchdogSettingChanged(TConfigurator& c);

// Loads the dialog from its input and shows it.
void LoadWatchdogDialog(TWatchdogDialogState& st, const TWatchdogDialogInput& in,
                        const ITranslator& tr);
// The display step, run on showing and after every change.
void ShowWatchdogDialog(TWatchdogDialogState& st, const ITranslator& tr);
void spinWDUp(TWatchdogDialogState& st, const ITranslator& tr);
void spinWDDown(TWatchdogDialogState& st, const ITranslator& tr);
void btnClearClick(TWatchdogDialogState& st, const ITranslator& tr);
void SetOutputBox(TWatchdogDialogState& st, int output, bool ticked);
void SetPingBox(TWatchdogDialogState& st, bool ticked);
// OK: the setting the dialog hands back.
TWatchdogSetting btnSetWDClick(const TWatchdogDialogState& st);

// The dialog port: modal, takes the setting and gives one back on OK.
class IWatchdogDialog {
  public:
    virtual ~IWatchdogDialog() = default;
    virtual std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput& input) = 0;
};

// Sends a setting with the d command and shows it; nothing unless the
// watchdog may be set now.
void SetWatchdog(TConfigurator& c, const TWatchdogSetting& setting);
// The menu entry "WatchDog setzen": the dialog makes the setting.
void mnSetWDClick(TConfigurator& c, IWatchdogDialog& dialog);
// The watchdog button: marks the state as unknown, then as the menu entry.
void btnWDClick(TConfigurator& c, IWatchdogDialog& dialog);

} // namespace klv
