#include "core/ip_list.h"

#include <algorithm>

namespace klv {
namespace {

unsigned char LowerAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Byte order of the ASCII-lower-cased texts; equal under it means the same
// address, so ordering and duplicate test agree.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = LowerAscii(a[i]);
        const unsigned char cb = LowerAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view TrimLine(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

bool KnownIpList::Add(std::string_view address) {
    // What iplist.txt could not give back (blanks around it, an empty text, a
    // line break inside) is not taken, so the list survives a save and a load.
    address = TrimLine(address);
    if (address.empty() || address.find_first_of("\r\n") != std::string_view::npos)
        return false;
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), address,
        [](const std::string& item, std::string_view a) { return CompareNoCase(item, a) < 0; });
    if (it != m_items.end() && CompareNoCase(*it, address) == 0)
        return false;
    m_items.insert(it, std::string(address));
    return true;
}

bool KnownIpList::Remove(std::string_view address) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const std::string& item) {
        return CompareNoCase(item, address) == 0;
    });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

bool KnownIpList::Contains(std::string_view address) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const std::string& item) { return CompareNoCase(item, address) == 0; });
}

} // namespace klv
