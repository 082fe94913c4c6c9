/*
 * Turns klvctl's LINK text into a TLinkTarget and back. ParseLinkArg picks the kind by a
 * case-insensitive prefix (com, mac: or ip:) and hands the rest to that kind's check; a MAC may be
 * written as six hex pairs or as the discovery's six dotted decimals, and both are brought to the
 * form the core keeps. LinkName writes a target in the form the header shows.
 */
#include "ctl/link_arg.h"

#include <cctype>

#include "core/link_state.h"
#include "link/com_port_map.h"
#include "link/net_options.h"

namespace klv::ctl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

bool IsHexDigit(char ch) {
    return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
}

// Six two-digit hexadecimal parts separated by '-' or ':'.
std::optional<std::string> MacFromHex(std::string_view text) {
    // Exactly 17 characters: six pairs and five separators, e.g. 02:00:00:01:02:03; every
    // separator is rewritten as '-' and the digits are upper-cased before MenuTextToMac converts
    // the result.
    if (text.size() != 17)
        return std::nullopt;
    std::string menu;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (i % 3 == 2) {
            if (ch != '-' && ch != ':')
                return std::nullopt;
            menu.push_back('-');
        } else {
            if (!IsHexDigit(ch))
                return std::nullopt;
            menu.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        }
    }
    return MenuTextToMac(menu);
}

// The discovery's own form: six decimal numbers 0..255 separated by dots.
std::optional<std::string> MacFromDecimal(std::string_view text) {
    // Each part of one to three digits up to 255 is padded to three digits, e.g. 2.0.0.1.2.3 gives
    // 002.000.000.001.002.003, 23 characters.
    std::string out;
    int parts = 0;
    while (parts < 6) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // The length and digit checks come first, so stoi never sees an empty or overlong part.
        if (part.size() > 3 || !AllDigits(part) || std::stoi(std::string(part)) > 255)
            return std::nullopt;
        if (!out.empty())
            out.push_back('.');
        out.append(3 - part.size(), '0');
        out.append(part);
        ++parts;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // Fewer than six parts fail here.
    if (parts != 6 || out.size() != 23)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<TLinkTarget> ParseLinkArg(std::string_view text, std::string& error) {
    const std::string lower = Lower(text);
    TLinkTarget link;
    // The prefix test uses the lowered copy, while the number and addresses are taken from the
    // original text at the same offset.
    if (lower.rfind("com", 0) == 0) {
        std::string_view number = std::string_view(text).substr(3);
        // One space after COM is allowed, as in COM 3.
        if (!number.empty() && number.front() == ' ')
            number.remove_prefix(1);
        // At most three digits keeps stoi in range before the 1..kMaxComPort check; COM0 and
        // COM0003 both fail.
        if (AllDigits(number) && number.size() <= 3) {
            const int n = std::stoi(std::string(number));
            if (n >= 1 && n <= kMaxComPort) {
                link.Kind = lkSerial;
                link.ComPort = n;
                return link;
            }
        }
        error =
            "not a COM port 1.." + std::to_string(kMaxComPort) + ": \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    if (lower.rfind("mac:", 0) == 0) {
        const std::string_view mac = std::string_view(text).substr(4);
        auto macText = MacFromHex(mac);
        // The hex form is tried first; only text that fails it is read as dotted decimals.
        if (!macText)
            macText = MacFromDecimal(mac);
        if (macText) {
            link.Kind = lkMac;
            link.MacText = *macText;
            return link;
        }
        error = "not a MAC address (02-00-00-01-02-03): \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    if (lower.rfind("ip:", 0) == 0) {
        const std::string ip(text.substr(3));
        if (IsIpv4Address(ip)) {
            link.Kind = lkIp;
            link.Ip = ip;
            return link;
        }
        error = "not an IPv4 address: \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    error = "not a link (COM3, mac:02-00-00-01-02-03 or ip:192.168.0.20): \"" + std::string(text) +
            "\"";
    return std::nullopt;
}

std::string LinkName(const TLinkTarget& link) {
    switch (link.Kind) {
    case lkSerial:
        return "COM" + std::to_string(link.ComPort);
    case lkMac:
        // MacText is shown in menu form when it converts, otherwise as stored.
        return "mac:" + MacToMenuText(link.MacText).value_or(link.MacText);
    case lkIp:
        return "ip:" + link.Ip;
    // lkNone, like any value not listed, gives (none).
    case lkNone:
        break;
    }
    return "(none)";
}

} // namespace klv::ctl
