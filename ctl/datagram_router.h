// Many network links on one UDP socket: each reply goes to the operation of
// the module it comes from. A MAC link's replies carry the module's 18-digit
// prefix in front; an IP link's replies come from the module's address. A
// datagram that belongs to no registered module (a late reply of a module
// whose operation has ended, a discovery answer) goes nowhere.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace klv::ctl {

class TDatagramRouter {
  public:
    // false when the prefix or address already belongs to another slot.
    bool AddMac(const std::string& macPrefix, int slot);
    bool AddIp(const std::string& address, int slot);
    // The slot's prefix and address are free again.
    void Remove(int slot);

    std::optional<int> Route(std::string_view datagram, const std::string& senderIp) const;

  private:
    std::map<std::string, int, std::less<>> m_mac;
    std::map<std::string, int, std::less<>> m_ip;
};

} // namespace klv::ctl
