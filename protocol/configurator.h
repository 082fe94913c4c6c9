// The configurator's shared state: the model, the run-time flags, the link,
// the window state, and the ports through which the core reaches the outside.
//
// One thread owns it. Handlers run inside waits, so every operation must
// tolerate that the model changed while it waited.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ip_list.h"
#include "core/link_state.h"
#include "core/model.h"
#include "core/window_state.h"
#include "ports/translator.h"
#include "ports/transport.h"
#include "protocol/messages.h"

namespace klv {

struct TConfigurator;

// Refreshes that belong to the windows around the dispatcher: the channel
// panels, the wiring view, the per-module files, the retry timer and the
// interface-settings group. The defaults do the plain-data part; the program
// overrides them with the full behaviour.
class IDisplayHooks {
  public:
    virtual ~IDisplayHooks() = default;
    virtual void RefreshChannelPanel(TConfigurator& c, int channel);
    virtual void ShowWatchdogState(TConfigurator& c);
    virtual void LoadModuleSideFiles(TConfigurator&) {}
    virtual void RebuildWiringView(TConfigurator& c);
    virtual void StopRetryTimer(TConfigurator&) {}
    virtual void EnableInterfaceSettings(TConfigurator& c, bool enable);
    // Empties the data cells of the telegram grid without asking.
    virtual void ClearTelegramGrid(TConfigurator&) {}
    // All eight panels and the wiring labels after the model was replaced.
    virtual void RefreshAllChannelPanels(TConfigurator& c);
    virtual void RefreshWiringLabels(TConfigurator&) {}
    // Start-up, "Neu" and "Trennen + Neu": the panels show the block anew.
    virtual void ResetChannelPanels(TConfigurator& c) { RefreshAllChannelPanels(c); }
    // Selects a tab of pcConfig (0 is tsChannel).
    virtual void SelectTab(TConfigurator& c, int index);
    // A text sent to the module held characters without a Windows-1252 form;
    // they went out as '?'. fields: the display names of the texts concerned.
    virtual void LostCharacters(TConfigurator&, const std::vector<std::string>& /*fields*/) {}
};

IDisplayHooks& DefaultDisplayHooks();
const ITranslator& DefaultTranslator();
ITransportPort& DefaultTransport();

struct TConfigurator {
    TModuleConfig Model;
    TRunFlags Flags;
    TLinkState Link;
    TNetConfig Net;
    TMainWindowState View;
    std::string LastVariantKey; // offered again by the next module clear
    KnownIpList IpList;         // addresses at which a module answered
    int LastComPort = 0;        // the COM port last opened with success
    // The name (without folder) of the configuration file last loaded;
    // empty at start-up and after "Neu". The description is Model.Description.
    std::string CurrentConfigName;
    // The 36 default terminal labels, made anew at start-up, on a language
    // switch and when the links are rebuilt.
    std::array<std::string, kWireLabelCount> DefaultWireLabels{};

    const ITranslator* Tr = &DefaultTranslator();
    ITransportPort* Transport = &DefaultTransport();
    IDisplayHooks* Hooks = &DefaultDisplayHooks();

    std::string T(std::string_view id) const { return Tr->Translate(id); }
    // Sends through the current link; LastSendOk tells callers that cannot
    // see the result (a read inside a timer) whether the serial port failed.
    bool Send(std::string_view command) {
        LastSendOk = SendCommand(Link, Net, *Transport, command);
        return LastSendOk;
    }
    bool LastSendOk = true;
    void ServiceLine(std::string line) { View.lbService.push_back(std::move(line)); }
};

// The plain-data parts of the refreshes, used by the default hooks and by the
// program's overrides.
void NormaliseAndRefreshChannel(TConfigurator& c, int channel);
void ShowWatchdogStateCore(TConfigurator& c);
void ApplyFeatureFlags(TConfigurator& c);
void ShowModuleType(TConfigurator& c);
std::string FormatModuleNumber(const TConfigurator& c);
// ModelText followed by OutputKind, as display text ("KE-20L").
std::string ModelAndKindText(const TModuleIdentity& id);
void UpdateChangedState(TConfigurator& c);
// Sets the changed markers and the write button from the model.
void UpdateChangedState(const TModuleConfig& model, const ITranslator& tr, TMainWindowState& view);

} // namespace klv
