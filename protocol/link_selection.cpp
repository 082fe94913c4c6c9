/*
 * Builds the three link menus and opens the link the user picks. mnGetLinksClick closes every
 * link, resets the model and window to the no-module state, clears the menus and calls ScanLinks.
 * ScanLinks lists existing COM ports, broadcasts a MAC discovery and lists the answering modules
 * and the remembered IP addresses, capping each menu at kMaxMenuEntries. Open records the target
 * in the link state, ticks its entry and connects through Tnet or the serial port. A serial link
 * that opens ends with ReadModule. The other handlers serve the Ethernet tab: a manual IP connect,
 * the MAC scan and pick, and starting the network tool.
 */
#include "protocol/link_selection.h"

#include <cstdio>

#include "protocol/sequences.h"
#include "protocol/wiring_view.h"

namespace klv {

namespace {
// This broadcast payload asks modules to answer; Tnet::MacHandler collects the answers.
constexpr char kDiscoveryRequest[] = "_?";
} // namespace

std::string ScoutBoxDir(const std::string& toolsDir) {
    return toolsDir + "/ScoutBox/";
}

TLinkSelection::TLinkSelection(TConfigurator& c, TWaits& waits, Tnet& net, ISerialPort& serial,
                               TLineAssembler& lines)
    : m_c(c), m_waits(waits), m_net(net), m_serial(serial), m_lines(lines) {}

// Runs to completion before returning: it clears the old list and sets MacScanActive so MacHandler
// collects answers into Discovered. It broadcasts on the discovery port, pumps events for
// kDiscoveryMs, then deactivates the socket. LinkKind becomes lkMac first, because
// udpServerUDPRead hands datagrams to MacHandler only on a MAC link.
void TLinkSelection::MacDiscovery() {
    m_c.EditLink().MacScanActive = true;
    m_c.EditLink().Discovered.clear();
    m_c.View.lbMAC.clear();
    m_c.EditLink().LinkKind = lkMac;
    m_net.Socket().AllowBroadcast(true);
    m_net.Socket().Activate();
    m_c.Transport->UdpBroadcast(kDiscoveryRequest, m_c.Net.DiscoveryPort);
    m_waits.DelayPumping(kDiscoveryMs);
    m_net.Socket().Deactivate();
    m_c.EditLink().MacScanActive = false;
}

void TLinkSelection::ScanLinks() {
    auto& v = m_c.View;
    const bool log = m_c.Flags.ServiceLog;
    if (log)
        m_c.ServiceLine("*** COM Ports ***");
    m_c.EditLink().ComPorts.clear();
    // Probes COM1 up to ComPortLimit, so 0 skips probing. The cap counts entries already in
    // mnVCOM, so the menus must be cleared first, as mnGetLinksClick does.
    for (int n = 1; n <= ComPortLimit && v.mnVCOM.size() < kMaxMenuEntries; ++n) {
        if (!m_serial.ComPortExists(ComPortName(n)))
            continue;
        const std::string caption = "COM " + std::to_string(n);
        if (log)
            m_c.ServiceLine("(" + std::to_string(n) + ") " + caption);
        m_c.EditLink().ComPorts.push_back(n);
        v.mnVCOM.push_back({caption, TLinkTarget::Serial(n), false});
    }
    MacDiscovery();
    // MacDiscovery leaves broadcast allowed; it is switched off here.
    m_net.Socket().AllowBroadcast(false);
    if (log)
        m_c.ServiceLine("*** MAC Links ***");
    for (const auto& module : m_c.Link.Discovered) {
        if (v.mnMAC.size() >= kMaxMenuEntries)
            break;
        const auto menu = MacToMenuText(module.MacText);
        if (!menu)
            continue; // an answer whose MAC text is not numeric cannot be offered
        // After the loop, MenuMacText holds the menu form of the last module listed.
        m_c.EditLink().MenuMacText = *menu;
        const std::string caption = "MAC " + *menu;
        if (log)
            m_c.ServiceLine(caption);
        v.mnMAC.push_back({caption, TLinkTarget::Mac(module.MacText), false});
    }
    if (log)
        m_c.ServiceLine("*** IP Links ***");
    for (const auto& address : m_c.IpList.Items()) {
        if (v.mnIPN.size() >= kMaxMenuEntries)
            break;
        const std::string caption = "IP " + address;
        if (log)
            m_c.ServiceLine(caption);
        v.mnIPN.push_back({caption, TLinkTarget::IpAddress(address), false});
    }
}

void TLinkSelection::mnGetLinksClick(const std::string& versionText) {
    auto& v = m_c.View;
    m_serial.Close();
    m_net.Socket().Deactivate();
    v.ledUb = v.ledCmd = v.ledAlive = false;
    // Defaults are committed as the baseline at once, so the default block counts as unchanged.
    m_c.EditModel().ResetToDefaults();
    // The module is no longer there: nothing of the default block differs
    // from what a module holds, so no channel may show as changed and the
    // write button keeps its plain caption.
    m_c.EditModel().CommitBaseline();
    // Wire labels follow the output kind of the freshly reset model.
    m_c.SetDefaultWireLabels(MakeDefaultWireLabels(m_c.Model.Identity.OutputKind, *m_c.Tr));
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
    m_c.EditModel().Watchdog = {};
    m_c.Hooks->ShowWatchdogState(m_c);
    UpdateChangedState(m_c);
    m_c.Hooks->ClearTelegramGrid(m_c);
    // The menus are emptied before ScanLinks, whose caps count existing entries.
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

void TLinkSelection::Tick(const TLinkTarget& chosen) {
    for (auto* menu : {&m_c.View.mnVCOM, &m_c.View.mnMAC, &m_c.View.mnIPN})
        for (auto& e : *menu)
            e.Checked = e.Target == chosen;
}

void TLinkSelection::Open(const TLinkTarget& target) {
    auto& link = m_c.EditLink();
    auto& v = m_c.View;
    // Unticks first, so a failed open leaves no entry ticked.
    UntickAll();
    link.LoaderIpFallback = false;
    switch (target.Kind) {
    case lkIp:
        m_serial.Close();
        link.LinkKind = lkIp;
        link.PeerPort = m_c.Net.IpPort;
        link.PeerIp = target.Ip;
        v.mnScoutBoxVisible = v.tsEtherVisible = v.tsEthListVisible = true;
        // ConnectByIp clears PeerIp when the module does not answer, so the entry is ticked only
        // after a successful connect.
        m_net.ConnectByIp(link.PeerIp);
        if (!link.PeerIp.empty())
            Tick(target);
        return;
    case lkMac: {
        // The link's MacText in its normal form: three digits per part.
        const auto menu = MacToMenuText(target.MacText);
        // A MAC text that fails either conversion is refused before the serial port is closed, so
        // the current link stays as it was.
        const auto mac = menu ? MenuTextToMac(*menu) : std::nullopt;
        if (!mac) {
            m_c.View.StatusPanels[2].Text =
                "  " + m_c.T("Ungueltige MAC-Adresse") + ": " + target.MacText;
            return;
        }
        m_serial.Close();
        link.LinkKind = lkMac;
        link.PeerPort = 0;
        link.PeerIp.clear();
        link.MacText = *mac;
        Tick(target);
        v.mnScoutBoxVisible = v.tsEtherVisible = v.tsEthListVisible = true;
        m_net.ConnectByMac();
        return;
    }
    case lkSerial:
        OpenSerialLink(target.ComPort);
        return;
    case lkNone:
        return;
    }
}

// If opening fails, the kind and port number stay set but LinkOpen is false and nothing is ticked.
// On success the partial line is dropped, so leftover bytes cannot prefix the first reply, and the
// port is remembered before the module is read.
void TLinkSelection::OpenSerialLink(int n) {
    m_c.EditLink().LinkKind = lkSerial;
    m_c.Hooks->SelectTab(m_c, kTabChannel);
    m_c.EditLink().ComPortNumber = n;
    m_c.EditLink().ComPortName = ComPortName(n);
    std::string error;
    if (!m_serial.Open(n, error)) {
        UntickAll();
        m_c.EditFlags().LinkOpen = false;
        return;
    }
    m_lines.ClearPartialLine();
    m_c.EditFlags().LinkOpen = true;
    Tick(TLinkTarget::Serial(n));
    m_c.SetLastComPort(n);
    ReadModule(m_c);
}

void TLinkSelection::btnUDPConClick(const std::array<int, 4>& f) {
    // While LinkKind is lkNone, SendCommand drops commands, until ConnectByIp sets lkIp.
    m_c.EditLink().LinkKind = lkNone;
    m_c.EditLink().PeerIp.clear();
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
    // Four ints of at most 11 characters each plus three dots fit within 64 bytes.
    char address[64];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", f[0], f[1], f[2], f[3]);
    m_net.ConnectByIp(address);
}

void TLinkSelection::btnMacScanClick() {
    auto& v = m_c.View;
    const bool previous = v.BusyCursor;
    v.BusyCursor = true;
    // Pending events are pumped so the busy cursor shows before the discovery blocks for
    // kDiscoveryMs. The previous cursor is restored afterwards.
    m_waits.Clock().PumpPending();
    v.mnMAC.clear();
    v.lblMacCon = m_c.T("MAC Adresse waehlen");
    MacDiscovery();
    v.BusyCursor = previous;
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
}

void TLinkSelection::lbMACClick(int index) {
    const auto& list = m_c.Link.Discovered;
    // Indices outside Discovered are ignored. A pick only stores the MAC text; btnMacConClick
    // connects.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    m_c.EditLink().MacText = list[static_cast<std::size_t>(index)].MacText;
    m_c.View.lblMacCon = m_c.Link.MacText;
}

void TLinkSelection::btnMacConClick() {
    m_c.Hooks->EnableInterfaceSettings(m_c, false);
    m_c.View.edtuser.clear();
    m_c.View.edtpass.clear();
    // Connects to the MAC text stored by lbMACClick, after clearing the account fields.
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
    // The existence check comes first, so a missing program and a failed start get different
    // messages. The tool's folder is passed to Start along with the program.
    if (!starter.FileExists(program)) {
        box.Error(m_c.T("Das Netzwerk-Werkzeug wurde nicht gefunden") + ": " + program);
        return;
    }
    if (!starter.Start(program, dir))
        box.Error(m_c.T("Das Netzwerk-Werkzeug konnte nicht gestartet werden") + ": " + program);
}

} // namespace klv
