// The serial ports the port chooser offers. Ports are numbered by the
// configurator's COM port map (USB adapters first, then on-board ports, then
// the user's entries from KLV_COM_MAP, which win), so every port has a name
// "COM<n>"; the chooser still keeps only names that begin with "COM".
#pragma once

#include "link/com_port_map.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt417 {

// The capacity of the entry's texts, the terminating zero included.
inline constexpr std::size_t kMaxPortText = 260;

struct SerialPortEntry {
    std::string PortName;     // "COM3"
    std::string FriendlyName; // shown in the list: "USB serial adapter ttyUSB0 (COM3)"
    std::string Description;  // "USB serial adapter"
};

// The devices of a /dev folder in COM order (ttyUSB, ttyACM, then ttyS that
// have a UART), with the user's "N=DEVICE,..." entries on top.
klv::ComPortMap ScanSerialDevices(const std::filesystem::path& devDir,
                                  std::string_view userEntries);

// One entry per mapped device.
std::vector<SerialPortEntry> PortEntriesOf(const klv::ComPortMap& map);

// The entries whose port name begins with "COM" in any letter case, in their
// order, each text cut to its capacity.
std::vector<SerialPortEntry> ComPortsOnly(const std::vector<SerialPortEntry>& found);

// The ports of this computer (ScanSerialDevices of /dev and KLV_COM_MAP).
std::vector<SerialPortEntry> EnumerateSerialPorts();

// The entry to show as current: the one whose port name equals `preselected`
// ignoring case, the first when `preselected` is empty, else none (-1).
int PreselectedPort(const std::vector<SerialPortEntry>& entries, std::string_view preselected);

} // namespace rt417
