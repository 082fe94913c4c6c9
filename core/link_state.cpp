/*
 * Builds the text forms of link addresses: COM device names, the discovery line and the two
 * spellings of a module MAC. MacToMenuText and MenuTextToMac share SixNumbers. It splits on the
 * separator, reads the first six parts in radix 10 or 16 and cuts each to its low byte. The result
 * is then printed in the other form.
 */
#include "core/link_state.h"

#include <array>
#include <cstdio>
#include <vector>

namespace klv {

std::string ComPortShortName(std::string_view deviceName) {
    // A name of four characters or fewer gives an empty string.
    return deviceName.size() > 4 ? std::string(deviceName.substr(4)) : std::string();
}

std::string DiscoveryLine(const TDiscoveredModule& m) {
    return m.MacText + ";" + m.AnsweredFrom;
}

std::string ComPortName(int n) {
    return "\\\\.\\COM" + std::to_string(n);
}

std::string MacTextToPrefix(std::string_view macText) {
    std::string out;
    for (char c : macText)
        if (c != '.')
            out.push_back(c);
    return out;
}

namespace {

// Every separator starts a new part, so empty parts are kept: "1..2" gives "1", "" and "2", and a
// text without a separator gives one part.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

// A number in the given radix: optional blanks around, at least one digit,
// nothing else. Values above the limit count as not a number.
std::optional<unsigned> ParseNumber(std::string_view s, int radix, unsigned limit) {
    // Only spaces are trimmed; a tab leaves the part not a number.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty())
        return std::nullopt;
    unsigned long value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * static_cast<unsigned long>(radix) + static_cast<unsigned long>(digit);
        // The limit is checked after each digit, so a long run of digits fails before value can
        // overflow.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

std::optional<std::array<unsigned, 6>> SixNumbers(std::string_view text, char sep, int radix) {
    const auto parts = Split(text, sep);
    // More than six parts are accepted, and the rest are ignored.
    if (parts.size() < 6)
        return std::nullopt;
    std::array<unsigned, 6> out{};
    for (int i = 0; i < 6; ++i) {
        // Each part is taken as one byte, as the module does.
        const auto v = ParseNumber(parts[i], radix, 0xFFFFFFu);
        if (!v)
            return std::nullopt;
        // For example, "300" reads as 300 and is kept as 300 & 0xFF = 44, which prints "2C" in
        // menu form.
        out[i] = *v & 0xFFu;
    }
    return out;
}

} // namespace

std::optional<std::string> MacToMenuText(std::string_view macText) {
    const auto n = SixNumbers(macText, '.', 10);
    if (!n)
        return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", (*n)[0], (*n)[1], (*n)[2],
                  (*n)[3], (*n)[4], (*n)[5]);
    return std::string(buf);
}

std::optional<std::string> MenuTextToMac(std::string_view menuText) {
    const auto n = SixNumbers(menuText, '-', 16);
    if (!n)
        return std::nullopt;
    char buf[32];
    // Each byte is printed as three decimal digits with leading zeros, so the part "0A" becomes
    // "010".
    std::snprintf(buf, sizeof buf, "%03u.%03u.%03u.%03u.%03u.%03u", (*n)[0], (*n)[1], (*n)[2],
                  (*n)[3], (*n)[4], (*n)[5]);
    return std::string(buf);
}

} // namespace klv
