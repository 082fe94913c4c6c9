// The UDP channel: one socket for the MAC link, the IP link and the MAC
// discovery. Received datagrams are routed here; the two connect sequences
// open a link and read the module.
//
//   MAC link:  "<18 digits>Q"  --broadcast-->   module
//              "<18 digits>U..." <--datagram--  (one reply per datagram)
//   IP link:   "Q\r"           --to PeerIp-->   module
//              "U...\r"        <--datagram--
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "link/waits.h"
#include "ports/udp_socket.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr std::size_t kDiscoveryAnswerLength = 26;
inline constexpr int kMacConnectWaitMs = 2000;
inline constexpr int kIpConnectWaitMs = 5000;

class Tnet {
  public:
    Tnet(TConfigurator& c, TWaits& waits, IUdpSocket& socket);

    // A datagram from the socket, with its sender's address.
    void udpServerUDPRead(std::string_view datagram, const std::string& senderIp);
    void udpServerStatus(std::string_view statusText, TSocketStatus status);
    void udpServerUDPException(std::string_view message);

    // True when a reply of the current link arrived within ms.
    bool WaitNetReply(int ms);
    void ConnectByMac();
    void ConnectByIp(std::string address);

    bool NetReplySeen() const { return m_netReplySeen; }
    IUdpSocket& Socket() { return m_socket; }

    // While the firmware loader owns the link it takes the replies.
    std::function<void(std::string_view)> OnLoaderReply;

  private:
    void MacHandler(std::string_view text, const std::string& senderIp);
    void IpHandler(std::string_view text);
    void EtherLog(std::string line);

    TConfigurator& m_c;
    TWaits& m_waits;
    IUdpSocket& m_socket;
    IClock::TimerId m_timeout;
    bool m_timeoutFired = true;
    bool m_netReplySeen = false;
};

} // namespace klv
