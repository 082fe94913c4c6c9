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

class TConfigurator;

// Refreshes that belong to the windows around the dispatcher: the channel
// panels, the wiring view, the per-module files, the retry timer and the
// interface-settings group. Hooks only show: the operation that calls one has
// already changed the model. The defaults keep the plain part of the window
// state; the program overrides them with the full behaviour.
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

// The state the operations share, each part with its writer. Anyone holding
// the configurator reads a part through its read-only name (c.Model,
// c.Link, ...); a change goes through the part's writer (EditModel(),
// EditLink(), SetLastComPort(), ...), so a search for the writer finds every
// place that changes that part. The window state View is the operations'
// output: they all write it, only the window reads it.
class TConfigurator {
    // Everything below the writers guard, in one piece so that a copy takes
    // it whole and the read-only names keep referring to their own object.
    struct TOwned {
        TModuleConfig Model;
        TRunFlags Flags;
        TLinkState Link;
        TNetConfig Net;
        std::string LastVariantKey;
        KnownIpList IpList;
        int LastComPort = 0;
        std::string CurrentConfigName;
        std::array<std::string, kWireLabelCount> DefaultWireLabels{};
        const ITranslator* Tr = &DefaultTranslator();
        ITransportPort* Transport = &DefaultTransport();
        IDisplayHooks* Hooks = &DefaultDisplayHooks();
        bool LastSendOk = true;
    };
    TOwned m_owned;

  public:
    TConfigurator() = default;
    TConfigurator(const TConfigurator& other) : m_owned(other.m_owned), View(other.View) {}
    TConfigurator& operator=(const TConfigurator& other) {
        m_owned = other.m_owned;
        View = other.View;
        return *this;
    }

    // The module's configuration: the editor's block, the module's baseline,
    // identity, watchdog, telegrams and interface settings.
    const TModuleConfig& Model = m_owned.Model;
    TModuleConfig& EditModel() { return m_owned.Model; }

    // Link open, module identified, loader active and the other run-time flags.
    const TRunFlags& Flags = m_owned.Flags;
    TRunFlags& EditFlags() { return m_owned.Flags; }

    // The link the commands go over and what the last scans found.
    const TLinkState& Link = m_owned.Link;
    TLinkState& EditLink() { return m_owned.Link; }

    // Broadcast address and ports of the network links.
    const TNetConfig& Net = m_owned.Net;
    TNetConfig& EditNet() { return m_owned.Net; }

    // Addresses at which a module answered.
    const KnownIpList& IpList = m_owned.IpList;
    KnownIpList& EditIpList() { return m_owned.IpList; }

    // The COM port last opened with success.
    const int& LastComPort = m_owned.LastComPort;
    void SetLastComPort(int port) { m_owned.LastComPort = port; }

    // Offered again by the next module clear.
    const std::string& LastVariantKey = m_owned.LastVariantKey;
    void SetLastVariantKey(std::string key) { m_owned.LastVariantKey = std::move(key); }

    // The name (without folder) of the configuration file last loaded; empty
    // at start-up and after "Neu". The description is Model.Description.
    const std::string& CurrentConfigName = m_owned.CurrentConfigName;
    void SetCurrentConfigName(std::string name) { m_owned.CurrentConfigName = std::move(name); }

    // The 36 default terminal labels, made anew at start-up, on a language
    // switch and when the links are rebuilt.
    const std::array<std::string, kWireLabelCount>& DefaultWireLabels = m_owned.DefaultWireLabels;
    void SetDefaultWireLabels(const std::array<std::string, kWireLabelCount>& labels) {
        m_owned.DefaultWireLabels = labels;
    }

    // The ports through which the operations reach the outside.
    const ITranslator* const& Tr = m_owned.Tr;
    ITransportPort* const& Transport = m_owned.Transport;
    IDisplayHooks* const& Hooks = m_owned.Hooks;
    void SetTranslator(const ITranslator& tr) { m_owned.Tr = &tr; }
    void SetTransport(ITransportPort& transport) { m_owned.Transport = &transport; }
    void SetHooks(IDisplayHooks& hooks) { m_owned.Hooks = &hooks; }

    TMainWindowState View;

    std::string T(std::string_view id) const { return Tr->Translate(id); }
    // Sends through the current link; LastSendOk tells callers that cannot
    // see the result (a read inside a timer) whether the serial port failed.
    bool Send(std::string_view command) {
        m_owned.LastSendOk = SendCommand(Link, Net, *Transport, command);
        return LastSendOk;
    }
    const bool& LastSendOk = m_owned.LastSendOk;
    void ServiceLine(std::string line) { View.lbService.push_back(std::move(line)); }
};

// The channel's record made whole for its function (the input a function
// needs, none where it takes none), then its panel shown through the hooks.
// Every operation that puts a record into the editor's block calls it.
void NormaliseAndRefreshChannel(TConfigurator& c, int channel);
// The watchdog button and the reserved outputs' labels, from the model; the
// default hooks and the program's overrides show the watchdog with it.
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
