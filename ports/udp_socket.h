// The UDP socket as the network channel controls it.
#pragma once

namespace klv {

// Control of the socket; its bytes go through ITransportPort.
class IUdpSocket {
  public:
    virtual ~IUdpSocket() = default;
    // Opens the socket on an ephemeral port; false when it cannot be opened.
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void AllowBroadcast(bool allow) = 0;
};

enum class TSocketStatus { Connected, Disconnected, Other };

} // namespace klv
