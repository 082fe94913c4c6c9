// COM port numbers on Linux. The configurator names ports "\\.\COM<n>"; the
// map resolves n to a device: USB adapters first (ttyUSB, ttyACM), then the
// on-board ttyS ports, and entries the user gives, which win.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

// The highest COM number the link menu probes and a map entry may take.
inline constexpr int kMaxComPort = 128;

class ComPortMap {
  public:
    // Numbers the devices found: USB adapters first, then on-board ports.
    static ComPortMap FromDevices(const std::vector<std::string>& usbDevices,
                                  const std::vector<std::string>& onboardDevices);
    // "3=/tmp/klv0,5=/dev/ttyUSB1": each entry takes its number, replacing a
    // device found there. Returns an error text for an entry it cannot read.
    std::string AddUserEntries(std::string_view entries);
    void Set(int n, std::string device) { m_devices[n] = std::move(device); }

    std::optional<std::string> Device(int n) const;
    // The number from a device name "\\.\COM<n>"; nullopt for anything else.
    static std::optional<int> NumberOf(std::string_view deviceName);
    const std::map<int, std::string>& Entries() const { return m_devices; }

  private:
    std::map<int, std::string> m_devices;
};

} // namespace klv
