/*
 * Maps COM numbers to device paths. FromDevices numbers the devices found from 1, AddUserEntries
 * then overwrites numbers from a user string, and NumberOf turns a COM device name into the key
 * that Device looks up.
 */
#include "link/com_port_map.h"

namespace klv {

ComPortMap ComPortMap::FromDevices(const std::vector<std::string>& usbDevices,
                                   const std::vector<std::string>& onboardDevices) {
    ComPortMap map;
    int n = 1;
    for (const auto* list : {&usbDevices, &onboardDevices})
        for (const auto& d : *list)
            if (n <= kMaxComPort)
                map.m_devices[n++] = d;
    return map;
}

namespace {
std::optional<int> ParsePortNumber(std::string_view s) {
    // Three digits at most, so 129 or 999 pass the length check but fail the range check, as does
    // 0; signs and blanks are rejected.
    if (s.empty() || s.size() > 3)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kMaxComPort)
        return std::nullopt;
    return v;
}
} // namespace

std::string ComPortMap::AddUserEntries(std::string_view entries) {
    while (!entries.empty()) {
        const auto comma = entries.find(',');
        const std::string_view entry = entries.substr(0, comma);
        entries = comma == std::string_view::npos ? std::string_view() : entries.substr(comma + 1);
        if (entry.empty())
            continue;
        const auto eq = entry.find('=');
        const auto n =
            eq == std::string_view::npos ? std::nullopt : ParsePortNumber(entry.substr(0, eq));
        // An entry without '=', with a bad number or with nothing after '=' stops the parse; the
        // entries before it stay applied.
        if (!n || eq + 1 >= entry.size())
            return "COM port entry \"" + std::string(entry) +
                   "\" is not of the form N=DEVICE with N from 1 to 128";
        m_devices[*n] = std::string(entry.substr(eq + 1));
    }
    return {};
}

std::optional<std::string> ComPortMap::Device(int n) const {
    const auto it = m_devices.find(n);
    if (it == m_devices.end())
        return std::nullopt;
    return it->second;
}

std::optional<int> ComPortMap::NumberOf(std::string_view deviceName) {
    constexpr std::string_view prefix = "\\\\.\\COM";
    if (deviceName.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    return ParsePortNumber(deviceName.substr(prefix.size()));
}

} // namespace klv
