#include "ctl/datagram_router.h"

#include "core/link_state.h"

namespace klv::ctl {

bool TDatagramRouter::AddMac(const std::string& macPrefix, int slot) {
    return macPrefix.size() == kMacPrefixLength && m_mac.emplace(macPrefix, slot).second;
}

bool TDatagramRouter::AddIp(const std::string& address, int slot) {
    return !address.empty() && m_ip.emplace(address, slot).second;
}

void TDatagramRouter::Remove(int slot) {
    for (auto* map : {&m_mac, &m_ip})
        std::erase_if(*map, [slot](const auto& entry) { return entry.second == slot; });
}

std::optional<int> TDatagramRouter::Route(std::string_view datagram,
                                          const std::string& senderIp) const {
    // The prefix first: a MAC reply comes from the same address as an IP
    // link's would (one interface module, or loopback), and an IP reply
    // starts with its command letter, never with 18 digits.
    if (datagram.size() > kMacPrefixLength)
        if (const auto at = m_mac.find(datagram.substr(0, kMacPrefixLength)); at != m_mac.end())
            return at->second;
    if (const auto at = m_ip.find(senderIp); at != m_ip.end())
        return at->second;
    return std::nullopt;
}

} // namespace klv::ctl
