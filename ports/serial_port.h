// The serial port as the link selection controls it.
#pragma once

#include <string>

namespace klv {

// The one serial port; its bytes go through ITransportPort.
class ISerialPort {
  public:
    virtual ~ISerialPort() = default;
    // Probes a device name ("\\.\COM3") without keeping it open; never hangs.
    virtual bool ComPortExists(const std::string& deviceName) = 0;
    // Closes the port if open, then opens port n; false (with a reason) when
    // the device cannot be opened.
    virtual bool Open(int n, std::string& error) = 0;
    virtual void Close() = 0;
    virtual void Discard() = 0;
};

} // namespace klv
