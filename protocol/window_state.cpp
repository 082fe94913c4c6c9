/*
 * Derives main-window state from the model: the changed mark of each channel, and the write
 * button, which gets " ?" and red while any channel differs. It also stores the auto-message mode
 * in channel 0's Extra byte and enables the inputs that mode uses.
 */
#include "protocol/window_state.h"

namespace klv {

void UpdateChangedState(const TModuleConfig& model, const ITranslator& tr, TMainWindowState& view) {
    for (int i = 0; i < kChannelCount; ++i)
        view.Panels[i].lblChanged =
            model.ChannelChanged(i) ? tr.Translate("Einstellungen veraendert") : std::string();
    const bool any = model.AnyChannelChanged();
    view.btnWriteConfigCaption = tr.Translate("Modul ueberschreiben") + (any ? " ?" : "");
    view.btnWriteConfigColor = any ? TColor::Red : TColor::Default;
}

void ChooseAutoMsgMode(TModuleConfig& model, TMainWindowState& view, int mode) {
    model.Channels[0].Extra() = static_cast<std::uint8_t>(mode);
    view.AutoMsgMode = mode;
    view.lbAMIntervallEnabled = mode == amStandard || mode == amOutputsOff;
    view.sgMessageEnabled = mode == amTelegram;
}

} // namespace klv
