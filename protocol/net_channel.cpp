/*
 * Handles the UDP side of the MAC and IP links: incoming datagrams, socket status logging and the
 * blocking connect sequences. udpServerUDPRead routes each datagram by the current link kind.
 * MacHandler collects discovery answers during a scan and strips this link's prefix from replies;
 * IpHandler takes replies as they come. Both pass the payload to OnLoaderReply while the loader
 * runs, or to HandleNetworkReply otherwise. ConnectByMac and ConnectByIp send probe commands and
 * pump events until a reply flag is set or the wait ends, then read the module or undo the link.
 */
#include "protocol/net_channel.h"

#include <algorithm>

#include "core/ansi_text.h"
#include "core/text.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"

namespace klv {

Tnet::Tnet(TConfigurator& c, TWaits& waits, IUdpSocket& socket)
    : m_c(c), m_waits(waits), m_socket(socket) {
    // The timer stops itself and raises m_timeoutFired, which ends WaitNetReply's loop.
    m_timeout = m_waits.Clock().CreateTimer([this] {
        m_waits.Clock().StopTimer(m_timeout);
        m_timeoutFired = true;
    });
}

void Tnet::EtherLog(std::string line) {
    // Lines reach the Ethernet list only while its checkbox is on.
    if (m_c.View.cbEthList)
        m_c.View.lbEther.push_back(std::move(line));
}

void Tnet::udpServerUDPRead(std::string_view datagram, const std::string& senderIp) {
    const std::string shown = AnsiToUtf8(datagram);
    m_c.ServiceLine("UDP -> " + shown);
    // On a serial link or with no link, datagrams are only logged.
    if (m_c.Link.LinkKind == lkMac)
        MacHandler(datagram, senderIp);
    else if (m_c.Link.LinkKind == lkIp)
        IpHandler(datagram);
}

void Tnet::MacHandler(std::string_view text, const std::string& senderIp) {
    m_c.ServiceLine("MACRead: " + AnsiToUtf8(text));
    const std::string& prefix = m_c.Link.MacPrefix;
    // A reply carries the link's 18 digits in front; a discovery answer cannot,
    // because its MAC text has dots in it. Testing the prefix first keeps a
    // reply of eight characters (26 with the prefix) from being taken for a
    // discovery answer and lost.
    const bool ours = !prefix.empty() && text.size() > kMacPrefixLength &&
                      text.substr(0, kMacPrefixLength) == prefix;
    // A discovery answer has exactly kDiscoveryAnswerLength characters and no link prefix;
    // characters 1..23 are its MAC text. Outside a scan it is only logged.
    if (text.size() == kDiscoveryAnswerLength && !ours) {
        if (m_c.Link.MacScanActive) {
            m_netReplySeen = true;
            // The typed list, kept in the order of its lines; the window's
            // list shows those lines.
            TDiscoveredModule module{std::string(text.substr(1, 23)), senderIp};
            auto& list = m_c.EditLink().Discovered;
            // upper_bound keeps the list sorted by display line, with equal lines in arrival
            // order. The window list is then rebuilt from the whole list.
            const auto at =
                std::upper_bound(list.begin(), list.end(), DiscoveryLine(module),
                                 [](const std::string& line, const TDiscoveredModule& m) {
                                     return line < DiscoveryLine(m);
                                 });
            list.insert(at, std::move(module));
            m_c.View.lbMAC.clear();
            for (const auto& m : list)
                m_c.View.lbMAC.push_back(DiscoveryLine(m));
        } else {
            EtherLog(AnsiToUtf8(text.substr(0, kDiscoveryAnswerLength)));
        }
        return;
    }
    if (!ours)
        return;
    m_netReplySeen = true;
    EtherLog("MAC: " + AnsiToUtf8(text));
    const std::string_view payload = text.substr(kMacPrefixLength);
    // While the loader runs, replies go only to OnLoaderReply and are dropped when no callback is
    // set.
    if (m_c.Flags.LoaderActive) {
        if (OnLoaderReply)
            OnLoaderReply(payload);
        return;
    }
    HandleNetworkReply(m_c, payload);
}

void Tnet::IpHandler(std::string_view text) {
    m_c.ServiceLine("UDPRead: " + AnsiToUtf8(text));
    if (text.empty())
        return;
    if (m_c.Flags.LoaderActive) {
        if (OnLoaderReply)
            OnLoaderReply(text);
        return;
    }
    EtherLog("UDP: " + AnsiToUtf8(text));
    HandleNetworkReply(m_c, text);
    // Set after the reply is handled; ConnectByIp waits on it.
    m_c.EditLink().IpReplySeen = true;
}

void Tnet::udpServerStatus(std::string_view statusText, TSocketStatus status) {
    if (!m_c.Flags.ServiceLog)
        return;
    m_c.ServiceLine("*** " + std::string(statusText) + " ***");
    switch (status) {
    case TSocketStatus::Connected:
        m_c.ServiceLine("BC connected");
        break;
    case TSocketStatus::Disconnected:
        m_c.ServiceLine("BC disconnected");
        break;
    case TSocketStatus::Other:
        m_c.ServiceLine("BC Status");
        break;
    }
}

void Tnet::udpServerUDPException(std::string_view message) {
    if (!m_c.Flags.ServiceLog)
        return;
    m_c.ServiceLine("BC Exception");
    m_c.ServiceLine(std::string(message));
}

// Restarts the timer and pumps one event at a time. It returns true as soon as m_netReplySeen is
// set and false once the timer fires. Only MacHandler sets that flag, so only MAC-link datagrams
// end the wait early.
bool Tnet::WaitNetReply(int ms) {
    IClock& clock = m_waits.Clock();
    m_netReplySeen = false;
    clock.StopTimer(m_timeout);
    m_timeoutFired = false;
    clock.StartTimer(m_timeout, ms);
    while (!m_timeoutFired) {
        clock.PumpOnce();
        if (m_netReplySeen) {
            clock.StopTimer(m_timeout);
            m_timeoutFired = true;
            return true;
        }
    }
    return false;
}

void Tnet::ConnectByMac() {
    auto& link = m_c.EditLink();
    m_c.EditModel().Identity.InterfaceVersionText.clear();
    m_c.View.lblIFVersion.clear();
    // The prefix is built before anything is sent, so MacHandler can match the replies.
    link.MacPrefix = MacTextToPrefix(link.MacText);
    link.LinkKind = lkMac;
    m_c.EditFlags().LinkOpen = true;
    m_socket.AllowBroadcast(true);
    m_socket.Activate();
    m_c.Send(CmdReadInterfaceSettings());
    m_c.View.gbIPCaption = "MAC: " + link.MacText;
    // C and F are requested one after the other, each with its own wait; ReadModule runs only when
    // both are answered.
    if (WaitNetReply(kMacConnectWaitMs)) {
        m_c.Send(CmdReadInterfaceVersion());
        if (WaitNetReply(kMacConnectWaitMs)) {
            ReadModule(m_c);
            return;
        }
    }
    m_socket.AllowBroadcast(false);
    m_socket.Deactivate();
    auto& panel = m_c.View.StatusPanels[2];
    const TColor previous = panel.Color;
    // On failure the socket is shut and the red text is painted. The panel then gets its earlier
    // colour back while the text stays.
    panel = {"  " + m_c.T("Verbindung nicht moeglich!"), TColor::Red};
    m_waits.Clock().PumpPending(); // let the window paint the red text
    panel.Color = previous;
}

void Tnet::ConnectByIp(std::string address) {
    // Taken by value: callers pass PeerIp, which this clears on failure.
    auto& link = m_c.EditLink();
    auto& view = m_c.View;
    m_c.EditModel().Identity.InterfaceVersionText.clear();
    link.PeerIp = address;
    link.PeerPort = m_c.Net.IpPort;
    m_c.EditFlags().LinkOpen = true;
    view.lblIFVersion.clear();
    view.cbUDPCon = false;
    view.StatusPanels[2].Text.clear();
    view.Caption = m_c.T("KLV Konfigurator");
    const bool previousCursor = view.BusyCursor;
    view.BusyCursor = true;
    link.LinkKind = lkIp;

    m_socket.AllowBroadcast(false);
    link.IpReplySeen = false;
    // If the socket cannot open or F cannot be sent, the link is undone at once without waiting.
    if (!m_socket.Activate() || !m_c.Send(CmdReadInterfaceVersion())) {
        view.StatusPanels[2].Text = "  (try) " + m_c.T("Verbindung nicht moeglich!");
        view.BusyCursor = previousCursor;
        link.LinkKind = lkNone;
        link.PeerIp.clear();
        return;
    }
    // The first wait only gives the F reply time to arrive; the answer to Q
    // decides.
    m_waits.WaitForFlag(kIpConnectWaitMs, link.IpReplySeen);
    link.IpReplySeen = false;
    ReadModule(m_c);
    m_waits.WaitForFlag(kIpConnectWaitMs, link.IpReplySeen);
    view.BusyCursor = previousCursor;
    // Success keeps the link and remembers the address in the IP list. Failure clears the link,
    // forgets the address and sets LoaderIpFallback.
    if (link.IpReplySeen) {
        view.cbUDPCon = true;
        m_c.EditIpList().Add(address);
        return;
    }
    link.LinkKind = lkNone;
    link.PeerIp.clear();
    view.StatusPanels[2].Text = "  " + m_c.T("Modul nicht gefunden!");
    m_c.EditIpList().Remove(address);
    link.LoaderIpFallback = true;
}

} // namespace klv
