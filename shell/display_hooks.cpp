/*
 * Routes each display hook to the part it points at when that pointer is set: three hooks fall
 * back to the IDisplayHooks base without their part, four do nothing, and the watchdog hook always
 * runs the base first and then tells the panels.
 */
#include "shell/display_hooks.h"

#include "editing/channel_panel.h"
#include "editing/interface_settings.h"
#include "editing/telegram_editor.h"
#include "files/config_files.h"
#include "protocol/timers.h"

namespace klv {

void TDisplayHooks::RefreshChannelPanel(TConfigurator& c, int channel) {
    if (ChannelPanels)
        ChannelPanels->RefreshChannelPanel(channel);
    else
        IDisplayHooks::RefreshChannelPanel(c, channel);
}

void TDisplayHooks::ShowWatchdogState(TConfigurator& c) {
    // The base's part runs in every case, so the panels are told only after the base has shown the
    // watchdog state.
    IDisplayHooks::ShowWatchdogState(c);
    if (ChannelPanels)
        ChannelPanels->WatchdogStateShown();
}

void TDisplayHooks::ResetChannelPanels(TConfigurator& c) {
    if (ChannelPanels)
        ChannelPanels->ResetChannelPanels();
    else
        IDisplayHooks::ResetChannelPanels(c);
}

void TDisplayHooks::StopRetryTimer(TConfigurator&) {
    if (Timers)
        Timers->StopRetryTimer();
}

void TDisplayHooks::ClearTelegramGrid(TConfigurator&) {
    if (Telegrams)
        Telegrams->ClearTelegramGrid();
}

void TDisplayHooks::EnableInterfaceSettings(TConfigurator& c, bool enable) {
    if (InterfaceSettings)
        InterfaceSettings->EnableInterfaceSettings(enable);
    else
        IDisplayHooks::EnableInterfaceSettings(c, enable);
}

} // namespace klv

namespace klv {

void TDisplayHooks::LoadModuleSideFiles(TConfigurator&) {
    if (ConfigFiles)
        ConfigFiles->LoadModuleSideFiles();
}

void TDisplayHooks::LostCharacters(TConfigurator&, const std::vector<std::string>& fields) {
    // An unset function drops the fields without telling anyone.
    if (TellLostCharacters)
        TellLostCharacters(fields);
}

} // namespace klv
