// The connection doctor's view of this machine: interfaces from
// QNetworkInterface, serial devices from the COM map with their drivers and
// USB ids from /sys/class/tty, permissions from the device and the user's
// groups, holders from /proc, filter rules from nft or iptables when they
// are there (read, never changed), and the probes over UDP sockets and
// serial ports of its own, all waiting in the event loop.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

#include "doctor/doctor.h"
#include "link/com_port_map.h"

namespace klv {

class QtDoctorProbe final : public IDoctorProbe {
  public:
    // `ownDevice`: the serial device this program holds as its open link.
    explicit QtDoctorProbe(ComPortMap map, std::string ownDevice = {},
                           std::string sysTtyDir = "/sys/class/tty", std::string procDir = "/proc");

    std::vector<TNetInterface> Interfaces() override;
    std::vector<TSerialDevice> SerialDevices() override;
    TDoctorResults Probe(const TDoctorPlan& plan) override;
    std::vector<std::string> FilterRules() override { return m_rules; }

    // The filter tools asked, each a program and its arguments; the default
    // asks nft, then iptables. Empty: none.
    std::vector<QStringList> FilterCommands = {{"nft", "list", "ruleset"}, {"iptables", "-S"}};

  private:
    ComPortMap m_map;
    std::string m_ownDevice;
    std::string m_sysTtyDir;
    std::string m_procDir;
    std::vector<std::string> m_rules;
};

// The facts of one device and of the user running this program.
TDeviceAccessFacts DeviceAccessFacts(const std::string& device);

} // namespace klv
