// The configurator's one display-hooks object. The core calls c.Hooks when a
// reply, a sequence or a link change must refresh something around it (a
// channel panel, the watchdog look, the retry timer); this object does the
// plain-data part and hands the rest to the part that owns it. The program
// owns it and points it at the parts once they exist; a part that is not
// there (in a test, or not built yet) is skipped and its plain-data part done.
//
// New parts with a hook of their own get a pointer here: the routing stays in
// one place, and no part forwards to another.
#pragma once

#include <functional>

#include "protocol/configurator.h"

namespace klv {

class TChannelEditor;
class TConfigFiles;
class TInterfaceSettings;
class TTelegramEditor;
class Ttim;

class TDisplayHooks final : public IDisplayHooks {
  public:
    TChannelEditor* ChannelPanels = nullptr;         // the panels of the tab "Konfiguration"
    Ttim* Timers = nullptr;                          // the retry timer
    TTelegramEditor* Telegrams = nullptr;            // the grid of the tab "Messages"
    TInterfaceSettings* InterfaceSettings = nullptr; // the group "Modul-IP aendern"
    TConfigFiles* ConfigFiles = nullptr;             // the File menu's configuration files
    // Tells the user, as a file save tells lost characters.
    std::function<void(const std::vector<std::string>& fields)> TellLostCharacters;

    void RefreshChannelPanel(TConfigurator& c, int channel) override;
    void ShowWatchdogState(TConfigurator& c) override;
    void ResetChannelPanels(TConfigurator& c) override;
    void StopRetryTimer(TConfigurator& c) override;
    void ClearTelegramGrid(TConfigurator& c) override;
    void EnableInterfaceSettings(TConfigurator& c, bool enable) override;
    void LoadModuleSideFiles(TConfigurator& c) override;
    void LostCharacters(TConfigurator& c, const std::vector<std::string>& fields) override;
};

} // namespace klv
