// The transport port: bytes out to the serial line or a UDP peer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

// Bytes out. Ports carry bytes only; the adapters know sockets and devices.
// A serial write on a closed port sends nothing and succeeds; false means the
// port raised an error (for example a full transmit queue) or the datagram
// could not be sent.
class ITransportPort {
  public:
    virtual ~ITransportPort() = default;
    virtual bool SerialWrite(std::string_view bytes) = 0;
    virtual bool UdpBroadcast(std::string_view bytes, std::uint16_t port) = 0;
    virtual bool UdpSend(std::string_view bytes, const std::string& address,
                         std::uint16_t port) = 0;
};

// Sends nothing and succeeds: the configurator's transport until a link
// layer is attached.
class NullTransport final : public ITransportPort {
  public:
    bool SerialWrite(std::string_view) override { return true; }
    bool UdpBroadcast(std::string_view, std::uint16_t) override { return true; }
    bool UdpSend(std::string_view, const std::string&, std::uint16_t) override { return true; }
};

} // namespace klv
