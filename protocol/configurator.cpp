/*
 * Implements the default display hooks, which only write the plain window state in c.View, and the
 * core functions that derive view fields from the model. Function-local statics supply the hooks,
 * translator and transport a configurator starts with until the program sets its own. The
 * watchdog, feature and module-type functions read c.Model, write c.View and call back through
 * c.Hooks, so the program's overrides take part in them.
 */
#include "protocol/configurator.h"

#include <cstdio>

#include "core/ansi_text.h"
#include "core/text.h"
#include "protocol/wiring_view.h"

namespace klv {

void IDisplayHooks::RefreshChannelPanel(TConfigurator&, int) {}

// Goes through the virtual per-channel refresh, so a class that overrides only RefreshChannelPanel
// also covers the all-panels refresh.
void IDisplayHooks::RefreshAllChannelPanels(TConfigurator& c) {
    for (int i = 0; i < kChannelCount; ++i)
        RefreshChannelPanel(c, i);
}

void IDisplayHooks::RebuildWiringView(TConfigurator& c) {
    RebuildWiringViewCore(c);
}

void IDisplayHooks::SelectTab(TConfigurator& c, int index) {
    c.View.ActiveTab = index;
}

void IDisplayHooks::ShowWatchdogState(TConfigurator& c) {
    ShowWatchdogStateCore(c);
}

void IDisplayHooks::EnableInterfaceSettings(TConfigurator& c, bool enable) {
    c.View.gbChangeIPEnabled = enable;
    c.View.btnChangeIPEnabled = enable;
}

// Each default is one function-local static, built on first use and shared by every configurator
// that has not set its own.
IDisplayHooks& DefaultDisplayHooks() {
    static IDisplayHooks hooks;
    return hooks;
}

const ITranslator& DefaultTranslator() {
    static IdentityTranslator tr;
    return tr;
}

ITransportPort& DefaultTransport() {
    static NullTransport transport;
    return transport;
}

void NormaliseAndRefreshChannel(TConfigurator& c, int channel) {
    c.EditModel().NormaliseChannel(channel);
    c.Hooks->RefreshChannelPanel(c, channel);
}

void ShowWatchdogStateCore(TConfigurator& c) {
    auto& wd = c.Model.Watchdog;
    auto& v = c.View;
    for (auto& panel : v.Panels) {
        // Every panel loses its reservation and label first, so an output dropped from the mask no
        // longer shows as reserved.
        panel.WatchdogReserved = false;
        panel.InputLabelText.clear();
    }
    if (wd.WatchdogTime != 0) {
        char buf[32];
        // The time is counted in tenths of a second: 25 gives "2.5 sec".
        std::snprintf(buf, sizeof buf, "%d.%d sec", wd.WatchdogTime / 10, wd.WatchdogTime % 10);
        v.btnWDColor = TColor::Green;
        v.btnWDCaption = std::string("WatchDog\r") + buf;
        v.btnWDDown = true;
        if (wd.WatchdogOutputs != 0) {
            for (int i = 0; i < kChannelCount; ++i) {
                // Bit i of WatchdogOutputs reserves channel i; for example 0x05 reserves channels
                // 0 and 2.
                if ((wd.WatchdogOutputs >> i) & 1) {
                    c.Hooks->RefreshChannelPanel(c, i);
                    v.Panels[i].WatchdogReserved = true;
                    v.Panels[i].InputLabelText = c.T("Watchdog Signal");
                }
            }
        }
    } else {
        v.btnWDColor = TColor::Red;
        v.btnWDCaption = "WatchDog\rOFF";
        v.btnWDDown = false;
    }
}

void ApplyFeatureFlags(TConfigurator& c) {
    const auto& f = c.Model.Features;
    c.View.btnWDEnabled = f.ffWatchdog;
    c.View.mnSetWDEnabled = f.ffWatchdog;
    c.View.btnSgSendEnabled = f.ffTelegrams;
    c.View.btnSgReceiveEnabled = f.ffTelegrams;
    // Without the watchdog feature the time is forced to 0 and shown, so the button reads OFF.
    if (!f.ffWatchdog) {
        c.EditModel().Watchdog.WatchdogTime = 0;
        c.Hooks->ShowWatchdogState(c);
    }
}

std::string ModelAndKindText(const TModuleIdentity& id) {
    std::string s = AnsiToUtf8(id.ModelText);
    if (id.OutputKind != 0)
        s += AnsiToUtf8(std::string_view(&id.OutputKind, 1));
    return s;
}

void ShowModuleType(TConfigurator& c) {
    const auto& id = c.Model.Identity;
    c.View.lblConLink = InterfaceKindOf(id.InterfaceKind).ConnectorLabel;
    c.Hooks->RebuildWiringView(c);
    const TOutputKindAttributes& outputs = OutputKindOf(id.OutputKind);
    // Only a known output kind with a non-empty model text gets the model-and-kind text; otherwise
    // the kind's translated type text is shown.
    if (outputs.Outputs != TOutputs::Unknown && !id.ModelText.empty())
        c.View.lblWiringID = ModelAndKindText(id);
    else
        c.View.lblWiringID = c.T(outputs.TypeText);
}

std::string FormatModuleNumber(const TConfigurator& c) {
    std::string first, second, third;
    switch (c.Link.LinkKind) {
    case lkSerial:
        first = c.T("an Port");
        second = ComPortShortName(c.Link.ComPortName);
        break;
    case lkMac:
        first = "(MAC ";
        // A MAC that MacToMenuText cannot convert is shown as stored.
        second = MacToMenuText(c.Link.MacText).value_or(c.Link.MacText);
        third = ")";
        break;
    case lkIp:
        first = "(IP ";
        second = c.Link.PeerIp;
        third = ":" + std::to_string(c.Link.PeerPort) + ")";
        break;
    case lkNone:
        break;
    }
    // With lkNone all three parts stay empty, so the result is the module number followed by two
    // spaces.
    return ModuleNumber(c.Model.Identity) + " " + first + " " + second + third;
}

void UpdateChangedState(TConfigurator& c) {
    UpdateChangedState(c.Model, *c.Tr, c.View);
}

void UpdateChangedState(const TModuleConfig& model, const ITranslator& tr, TMainWindowState& view) {
    for (int i = 0; i < kChannelCount; ++i)
        view.Panels[i].lblChanged =
            model.ChannelChanged(i) ? tr.Translate("Einstellungen veraendert") : std::string();
    // Any changed channel appends " ?" to the write button's caption and turns it red; with none
    // it keeps the default colour.
    const bool any = model.AnyChannelChanged();
    view.btnWriteConfigCaption = tr.Translate("Modul ueberschreiben") + (any ? " ?" : "");
    view.btnWriteConfigColor = any ? TColor::Red : TColor::Default;
}

} // namespace klv
