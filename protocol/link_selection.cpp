#include "protocol/link_selection.h"

#include <cstdio>

#include "protocol/sequences.h"
#include "protocol/wiring_view.h"

namespace klv {

using EntryKind = TMainWindowState::LinkEntryKind;

namespace {
constexpr char kDiscoveryRequest[] = "_?";
constexpr std::size_t kMacColumnLength = 23;

std::string RemoveAll(std::string text, const std::string& what) {
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what))
        text.erase(pos, what.size());
    return text;
}
} // namespace

std::string ScoutBoxDir(const std::string& toolsDir) {
    return toolsDir + "/ScoutBox/";
}

TLinkSelection::TLinkSelection(TConfigurator& c, TWaits& waits, Tnet& net, ISerialPort& serial,
                               TLineAssembler& lines)
    : m_c(c), m_waits(waits), m_net(net), m_serial(serial), m_lines(lines) {}

void TLinkSelection::MacDiscovery() {
    m_c.Link.MacScanActive = true;
    m_c.View.lbMAC.clear();
    m_c.Link.LinkKind = lkMac;
    m_net.Socket().AllowBroadcast(true);
    m_net.Socket().Activate();
    m_c.Transport->UdpBroadcast(kDiscoveryRequest, m_c.Net.DiscoveryPort);
    m_waits.DelayPumping(kDiscoveryMs);
    m_net.Socket().Deactivate();
    m_c.Link.MacScanActive = false;
}

void TLinkSelection::ScanLinks() {
    auto& v = m_c.View;
    const bool log = m_c.Flags.ServiceLog;
    if (log)
        m_c.ServiceLine("*** COM Ports ***");
    for (int n = 1; n <= ComPortLimit && v.mnVCOM.size() < kMaxMenuEntries; ++n) {
        if (!m_serial.ComPortExists(ComPortName(n)))
            continue;
        const std::string caption = "COM " + std::to_string(n);
        if (log)
            m_c.ServiceLine("(" + std::to_string(n) + ") " + caption);
        v.mnVCOM.push_back({caption, n, false, EntryKind::Serial});
    }
    MacDiscovery();
    m_net.Socket().AllowBroadcast(false);
    if (log)
        m_c.ServiceLine("*** MAC Links ***");
    for (const auto& entry : v.lbMAC) {
        if (v.mnMAC.size() >= kMaxMenuEntries)
            break;
        const auto menu =
            MacToMenuText(entry.substr(0, std::min(entry.find(';'), kMacColumnLength)));
        if (!menu)
            continue; // an answer whose MAC text is not numeric cannot be offered
        m_c.Link.MenuMacText = *menu;
        const std::string caption = "MAC " + *menu;
        if (log)
            m_c.ServiceLine(caption);
        v.mnMAC.push_back({caption, m_c.Net.MacPort, false, EntryKind::Mac});
    }
    if (log)
        m_c.ServiceLine("*** IP Links ***");
    for (const auto& address : m_c.IpList.Items()) {
        if (v.mnIPN.size() >= kMaxMenuEntries)
            break;
        const std::string caption = "IP " + address;
        if (log)
            m_c.ServiceLine(caption);
        v.mnIPN.push_back({caption, m_c.Net.IpPort, false, EntryKind::Ip});
    }
}

void TLinkSelection::mnGetLinksClick(const std::string& versionText) {
    auto& v = m_c.View;
    m_serial.Close();
    m_net.Socket().Deactivate();
    v.ledUb = v.ledCmd = v.ledAlive = false;
    m_c.Model.ResetToDefaults();
    // The module is no longer there: nothing of the default block differs
    // from what a module holds, so no channel may show as changed and the
    // write button keeps its plain caption.
    m_c.Model.CommitBaseline();
    m_c.DefaultWireLabels = MakeDefaultWireLabels(m_c.Model.Identity.OutputKind, *m_c.Tr);
    v.ledI.fill(false);
    v.ledO.fill(false);
    v.Caption = m_c.T("KLV Konfigurator") + " (" + versionText + ") - " + m_c.T("Keine Verbindung");
    v.StatusPanels[0].Text.clear();
    v.StatusPanels[1].Text.clear();
    v.StatusPanels[2].Text = "  " + m_c.T("Keine Verbindung zum Modul");
    v.lblIFVersion = m_c.Model.Identity.InterfaceVersionText;
    if (ResetChannelPanels)
        ResetChannelPanels();
    else
        m_c.Hooks->RefreshAllChannelPanels(m_c);
    m_c.Hooks->RefreshWiringLabels(m_c);
    ShowModuleType(m_c);
    v.lblModulID.clear();
    v.lblModulSerial.clear();
    v.edModulCustomID.clear();
    v.btnWriteConfigCaption = m_c.T("Modul ueberschreiben");
    v.btnWriteNameCaption = m_c.T("Modulnamen ueberschreiben");
    // The module is gone: its watchdog no longer holds, so the button shows
    // it off and no output of the default block stays reserved for it.
    m_c.Model.Watchdog = {};
    m_c.Hooks->ShowWatchdogState(m_c);
    UpdateChangedState(m_c);
    m_c.Hooks->ClearTelegramGrid(m_c);
    v.mnVCOM.clear();
    v.mnMAC.clear();
    v.mnIPN.clear();
    ScanLinks();
}

void TLinkSelection::UntickAll() {
    for (auto* menu : {&m_c.View.mnVCOM, &m_c.View.mnMAC, &m_c.View.mnIPN})
        for (auto& e : *menu)
            e.Checked = false;
}

void TLinkSelection::Tick(const TMainWindowState::LinkMenuEntry& chosen) {
    // A COM entry is its port number; the network entries of one kind share
    // their number, so their caption tells them apart.
    for (auto* menu : {&m_c.View.mnVCOM, &m_c.View.mnMAC, &m_c.View.mnIPN})
        for (auto& e : *menu)
            e.Checked = e.Kind == chosen.Kind && e.Number == chosen.Number &&
                        (e.Kind == EntryKind::Serial || e.Caption == chosen.Caption);
}

void TLinkSelection::mnComClick(const TMainWindowState::LinkMenuEntry& entry) {
    auto& link = m_c.Link;
    auto& v = m_c.View;
    UntickAll();
    link.LoaderIpFallback = false;
    switch (entry.Kind) {
    case EntryKind::Ip:
        m_serial.Close();
        link.LinkKind = lkIp;
        link.PeerPort = m_c.Net.IpPort;
        link.PeerIp = RemoveAll(entry.Caption, "IP ");
        v.mnScoutBoxVisible = v.tsEtherVisible = v.tsEthListVisible = true;
        m_net.ConnectByIp(link.PeerIp);
        if (!link.PeerIp.empty())
            Tick(entry);
        return;
    case EntryKind::Mac: {
        const auto mac = MenuTextToMac(RemoveAll(entry.Caption, "MAC "));
        if (!mac) {
            // The caption cannot be read back: say so and open nothing.
            m_c.View.StatusPanels[2].Text =
                "  " + m_c.T("Ungueltige MAC-Adresse") + ": " + entry.Caption;
            return;
        }
        m_serial.Close();
        link.LinkKind = lkMac;
        link.PeerPort = 0;
        link.PeerIp.clear();
        link.MacText = *mac;
        Tick(entry);
        v.mnScoutBoxVisible = v.tsEtherVisible = v.tsEthListVisible = true;
        m_net.ConnectByMac();
        return;
    }
    case EntryKind::Serial:
        OpenSerialLink(entry.Number);
        return;
    }
}

void TLinkSelection::OpenSerialLink(int n) {
    m_c.Link.LinkKind = lkSerial;
    m_c.Hooks->SelectTab(m_c, kTabChannel);
    m_c.Link.ComPortNumber = n;
    m_c.Link.ComPortName = ComPortName(n);
    std::string error;
    if (!m_serial.Open(n, error)) {
        UntickAll();
        m_c.Flags.LinkOpen = false;
        return;
    }
    m_lines.ClearPartialLine();
    m_c.Flags.LinkOpen = true;
    Tick({"COM " + std::to_string(n), n, false, EntryKind::Serial});
    m_c.LastComPort = n;
    ReadModule(m_c);
}

void TLinkSelection::btnUDPConClick(const std::array<int, 4>& f) {
    m_c.Link.LinkKind = lkNone;
    m_c.Link.PeerIp.clear();
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
    char address[64];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", f[0], f[1], f[2], f[3]);
    m_net.ConnectByIp(address);
}

void TLinkSelection::btnMacScanClick() {
    auto& v = m_c.View;
    const bool previous = v.BusyCursor;
    v.BusyCursor = true;
    m_waits.Clock().PumpPending();
    v.mnMAC.clear();
    v.lblMacCon = m_c.T("MAC Adresse waehlen");
    MacDiscovery();
    v.BusyCursor = previous;
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
}

void TLinkSelection::lbMACClick(int index) {
    const auto& list = m_c.View.lbMAC;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    const std::string& entry = list[static_cast<std::size_t>(index)];
    m_c.Link.MacText = entry.substr(0, std::min(entry.find(';'), kMacColumnLength));
    m_c.View.lblMacCon = m_c.Link.MacText;
}

void TLinkSelection::btnMacConClick() {
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
    m_c.View.edtuser.clear();
    m_c.View.edtpass.clear();
    m_net.ConnectByMac();
}

void TLinkSelection::mnNetworkClick() {
    auto& v = m_c.View;
    v.mnScoutBoxVisible = v.tsEtherVisible = v.tsEthListVisible = true;
    m_c.Hooks->SelectTab(m_c, kTabEther);
}

void TLinkSelection::mnScoutBoxClick(const std::string& toolsDir, IProcessStarter& starter,
                                     IMessageBox& box) {
    const std::string dir = ScoutBoxDir(toolsDir);
    const std::string program = dir + kScoutBoxProgram;
    if (!starter.FileExists(program)) {
        box.Error(m_c.T("Das Netzwerk-Werkzeug wurde nicht gefunden") + ": " + program);
        return;
    }
    if (!starter.Start(program, dir))
        box.Error(m_c.T("Das Netzwerk-Werkzeug konnte nicht gestartet werden") + ": " + program);
}

} // namespace klv
