/*
 * Works out why the configurator cannot reach a module and says what to do about it. RunDoctor
 * fixes the order: it asks the probe for interfaces and serial devices, builds a plan from them,
 * lets the probe run the plan, reads the packet filter rules and hands everything to Diagnose.
 * Diagnose turns these into findings whose text and fix are untranslated templates with %1..%9
 * slots, sorted so that actions come first. FindingText, FindingFix and DoctorWords translate and
 * fill the templates only when the report is shown. The helpers parse dotted IPv4 text, masks, the
 * module's settings reply, Unix device modes and filter rule lines.
 */
#include "doctor/doctor.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace klv {

namespace {

// When the configured broadcast address equals this text, discovery goes out on the own broadcast
// address of each suitable interface. Any other address is used as the single target.
constexpr char kProductBroadcast[] = "255.255.255.255";
// 1 + 1 + 16 * 3 = 50. ParseSettingsReply reads only the first eight numbers (bytes 2 to 25); the
// rest only has to be present.
constexpr std::size_t kCReplyLength = 50; // "C", DHCP digit, 16 three-digit numbers

std::string AddressText(const std::array<int, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

// Octet k keeps prefixLength - 8k bits, clamped to 0..8. For /20 that is 8, 8, 4, 0 bits; 0xFF <<
// 4 masked to 0xFF is 240, so the result is 255.255.240.0. A negative prefix gives all zeros, one
// above 32 gives all 255.
std::array<int, 4> MaskOf(int prefixLength) {
    std::array<int, 4> m{};
    for (int k = 0; k < 4; ++k) {
        const int bits = std::clamp(prefixLength - 8 * k, 0, 8);
        m[k] = bits == 0 ? 0 : (0xFF << (8 - bits)) & 0xFF;
    }
    return m;
}

// "192.168.0.0/24" of an interface.
std::string SubnetText(const TNetInterface& i) {
    auto a = ParseIpv4(i.Address);
    if (!a)
        return i.Address;
    const auto m = MaskOf(i.PrefixLength);
    for (int k = 0; k < 4; ++k)
        (*a)[k] &= m[k];
    return AddressText(*a) + "/" + std::to_string(i.PrefixLength);
}

// False when the interface's own address does not parse, so such an interface never contains a
// module.
bool InInterface(const std::array<int, 4>& address, const TNetInterface& i) {
    const auto own = ParseIpv4(i.Address);
    return own && InSubnet(address, *own, i.PrefixLength);
}

// The MacToMenuText form when it gives one, else the MAC text as it came.
std::string MacName(const std::string& macText) {
    const auto menu = MacToMenuText(macText);
    return menu ? *menu : macText;
}

// The separator goes only between items, so an empty list gives an empty string. Callers that must
// show something write "-" themselves.
std::string Joined(const std::vector<std::string>& items, const std::string& sep = ", ") {
    std::string out;
    for (const auto& s : items)
        out += (out.empty() ? "" : sep) + s;
    return out;
}

// A ComNumber of zero or less means no COM name, so the device path is shown.
std::string ComName(const TSerialDevice& d) {
    return d.ComNumber > 0 ? "COM" + std::to_string(d.ComNumber) : d.Device;
}

bool Contains(const std::vector<unsigned>& v, unsigned x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// The braced list fills TFinding in member order, so the parameter order here must follow
// TFinding's fields. Kind is a fixed id; text and fix are templates filled later from their own
// argument lists.
TFinding Make(TFindingLevel level, std::string kind, std::string subject, std::string text,
              std::vector<std::string> textArgs, std::string fix = {},
              std::vector<std::string> fixArgs = {}) {
    return {
        level,          std::move(kind),   std::move(subject), std::move(text), std::move(textArgs),
        std::move(fix), std::move(fixArgs)};
}

// Gives one finding per device. A list with no devices gives a single note and nothing more.
void SerialFindings(const std::vector<TSerialDevice>& serial, const TDoctorResults& results,
                    std::vector<TFinding>& out) {
    if (serial.empty()) {
        out.push_back(Make(TFindingLevel::Info, "serial-none", "serial",
                           "No serial device was found.", {},
                           "Plug in the USB adapter of the module; a device given with --com "
                           "N=DEVICE is looked at too.",
                           {}));
        return;
    }
    for (const TSerialDevice& d : serial) {
        const std::string com = ComName(d);
        const std::string& user = d.Facts.UserName;
        const std::string& group = d.Facts.GroupName;
        switch (d.Access) {
        case TSerialAccess::Free: {
            // A free device counts as answering only if the probe's answers name the same device
            // path. MakePlan lists only free devices for probing.
            const auto a =
                std::find_if(results.SerialAnswers.begin(), results.SerialAnswers.end(),
                             [&](const TSerialAnswer& s) { return s.Device == d.Device; });
            if (a != results.SerialAnswers.end())
                out.push_back(Make(TFindingLevel::Ok, "serial-module", com,
                                   "%1 (%2): a module answers.", {com, d.Device}));
            else
                out.push_back(Make(TFindingLevel::Info, "serial-silent", com,
                                   "%1 (%2) opens, but no module answered a read.", {com, d.Device},
                                   "If a module is connected there: check the cable and its "
                                   "power supply; the line runs at 9600 baud, 8 data bits, no "
                                   "parity, 1 stop bit.",
                                   {}));
            break;
        }
        case TSerialAccess::NoPermission:
            // The fix template puts the group at %1 and the user at %2, in that order, so the
            // command reads usermod -aG GROUP USER.
            out.push_back(Make(TFindingLevel::Action, "serial-no-permission", com,
                               "%1 (%2): the user %3 may not open it (not in the group %4).",
                               {com, d.Device, user, group},
                               "Run: sudo usermod -aG %1 %2, then log out and in again.",
                               {group, user}));
            break;
        case TSerialAccess::GroupInactive:
            out.push_back(Make(TFindingLevel::Action, "serial-group-inactive", com,
                               "%1 (%2): the user %3 is in the group %4 only since this "
                               "session began.",
                               {com, d.Device, user, group}, "Log out and in again.", {}));
            break;
        case TSerialAccess::NoGroup:
            out.push_back(Make(TFindingLevel::Action, "serial-no-group", com,
                               "%1 (%2): the user %3 may not open it, and no group gives "
                               "access.",
                               {com, d.Device, user},
                               "Ask the administrator to give the device to a group, for "
                               "example: sudo chgrp dialout %1 && sudo chmod g+rw %1.",
                               {d.Device}));
            break;
        case TSerialAccess::InUse:
            // Our own open link is fine. An empty Holder means the holder could not be named, so
            // the fix points to fuser instead of a program name.
            if (d.HeldByUs)
                out.push_back(Make(TFindingLevel::Ok, "serial-own-link", com,
                                   "%1 (%2) is the open link of this program.", {com, d.Device}));
            else if (d.Holder.empty())
                out.push_back(Make(TFindingLevel::Action, "serial-in-use", com,
                                   "%1 (%2) is held by another program (one this user may not "
                                   "look into).",
                                   {com, d.Device},
                                   "Close the program that uses the port; as administrator: "
                                   "sudo fuser -v %1 names it.",
                                   {d.Device}));
            else
                out.push_back(Make(TFindingLevel::Action, "serial-in-use", com,
                                   "%1 (%2) is held by %3.", {com, d.Device, d.Holder},
                                   "Close %1, then try again.", {d.Holder}));
            break;
        case TSerialAccess::NoUart:
            out.push_back(Make(TFindingLevel::Info, "serial-no-uart", com,
                               "%1 (%2): an on-board port without a UART behind it; it is not "
                               "offered.",
                               {com, d.Device}));
            break;
        case TSerialAccess::Console:
            out.push_back(Make(TFindingLevel::Info, "serial-console", com,
                               "%1 (%2) is the system console; the doctor sends nothing there.",
                               {com, d.Device}));
            break;
        case TSerialAccess::Gone:
            out.push_back(Make(TFindingLevel::Info, "serial-gone", com,
                               "%1 (%2): the device went away while it was looked at.",
                               {com, d.Device}, "Plug the adapter in again.", {}));
            break;
        }
    }
}

// The address a module has: what it reported of itself, else the address
// its answer came from.
std::optional<std::array<int, 4>> ModuleAddress(const TDoctorAnswer& a) {
    if (a.Ip)
        return a.Ip;
    return ParseIpv4(a.AnsweredFrom);
}

// Reports, in this order: no usable interface, send errors, dropping filter rules, one finding per
// module with its address, duplicate addresses, known addresses, and, if nothing answered, a final
// hint. Only interfaces that are up are considered.
void NetworkFindings(const std::vector<TNetInterface>& interfaces,
                     const std::vector<std::string>& filterRules, const TDoctorPlan& plan,
                     const TDoctorResults& results, std::vector<TFinding>& out) {
    const TNetConfig& net = plan.Net;
    std::vector<TNetInterface> up;
    for (const auto& i : interfaces)
        if (i.Up)
            up.push_back(i);
    const bool anyOutside =
        std::any_of(up.begin(), up.end(), [](const TNetInterface& i) { return !i.Loopback; });
    // Reported only in automatic broadcast mode; with a given broadcast address a missing
    // interface is not judged here.
    if (!anyOutside && net.BroadcastAddress == kProductBroadcast)
        out.push_back(Make(TFindingLevel::Action, "net-no-interface", "network",
                           "No network interface with an IPv4 address is up.", {},
                           "Connect the network cable, or give the interface an address "
                           "(DHCP or a fixed one).",
                           {}));

    for (const std::string& e : results.SendErrors)
        out.push_back(Make(TFindingLevel::Action, "net-send-error", "network",
                           "The discovery could not be sent: %1.", {e},
                           "Check that the interface is up and has an address.", {}));

    // All three link ports are checked, so a rule that drops any one of them counts.
    const std::vector<std::uint16_t> ports = {net.DiscoveryPort, net.MacPort, net.IpPort};
    const std::vector<std::string> dropping = DroppingRules(filterRules, ports);
    if (!dropping.empty())
        out.push_back(Make(TFindingLevel::Action, "filter-drops", "network",
                           "A packet filter rule of this computer drops the links' traffic: %1",
                           {Joined(dropping, "; ")},
                           "Allow the UDP ports %1, %2 and %3 in the filter (the doctor changes "
                           "nothing there).",
                           {std::to_string(net.DiscoveryPort), std::to_string(net.MacPort),
                            std::to_string(net.IpPort)}));

    // The modules, each once, with the interfaces it answered through.
    struct TModule {
        TDoctorAnswer First;
        std::vector<std::string> Interfaces;
    };
    // Keyed by MAC text, so repeated answers merge and the findings come out sorted by that text.
    // The first answer is kept unless a later one reports an Ip and the kept one does not.
    std::map<std::string, TModule> modules;
    for (const TDoctorAnswer& a : results.Answers) {
        auto [it, fresh] = modules.try_emplace(a.MacText, TModule{a, {}});
        if (!it->second.First.Ip && a.Ip)
            it->second.First = a;
        // Labelled by interface name, or by broadcast address when the target had no interface;
        // the tried list below uses the same labels so the two can be compared.
        const std::string where = a.Interface.empty() ? a.Broadcast : a.Interface;
        auto& list = it->second.Interfaces;
        if (std::find(list.begin(), list.end(), where) == list.end())
            list.push_back(where);
    }

    std::vector<std::string> tried;
    for (const auto& t : plan.Targets)
        tried.push_back(t.Interface.empty() ? t.Broadcast : t.Interface);

    std::vector<std::string> subnets;
    // A loopback interface is listed as a subnet only if discovery went through it.
    for (const auto& i : up)
        if (!i.Loopback || tried.end() != std::find(tried.begin(), tried.end(), i.Name))
            subnets.push_back(SubnetText(i) + " (" + i.Name + ")");

    // Only modules with a parsable address are entered, so two modules with the same address are
    // found even when their MACs differ.
    std::map<std::string, std::vector<std::string>> byAddress;
    for (const auto& [mac, m] : modules) {
        const std::string name = "MAC " + MacName(mac);
        const auto address = ModuleAddress(m.First);
        const std::string addressText = address ? AddressText(*address) : m.First.AnsweredFrom;
        if (address)
            byAddress[addressText].push_back(MacName(mac));
        // Loopback addresses reach only a module that answered through
        // loopback (a virtual one); on a network they reach nothing.
        const auto& answeredThrough = m.Interfaces; // a lambda may not capture a binding
        // The module is inside when its address lies in the subnet of an up interface. A loopback
        // interface counts only when the module answered through that interface's name.
        const bool inside = address && std::any_of(up.begin(), up.end(), [&](const auto& i) {
                                const bool through =
                                    std::find(answeredThrough.begin(), answeredThrough.end(),
                                              i.Name) != answeredThrough.end();
                                return (!i.Loopback || through) && InInterface(*address, i);
                            });
        const std::string through = Joined(m.Interfaces);
        if (!inside) {
            // The subnet of the interface it answered through is where it
            // belongs.
            std::string suggestion, mask;
            // The suggested subnet is that of the first interface the module answered through. If
            // that label is a broadcast address rather than a name, nothing matches and the first
            // up interface is used. With no interface up, suggestion and mask stay empty.
            for (const auto& i : up)
                if (!m.Interfaces.empty() && i.Name == m.Interfaces.front()) {
                    suggestion = SubnetText(i);
                    mask = AddressText(MaskOf(i.PrefixLength));
                }
            if (suggestion.empty() && !up.empty()) {
                suggestion = SubnetText(up.front());
                mask = AddressText(MaskOf(up.front().PrefixLength));
            }
            out.push_back(Make(TFindingLevel::Action, "module-outside-subnets", name,
                               "%1 has the address %2, outside every subnet of this computer "
                               "(%3). The MAC link reaches it, the IP link will not.",
                               {name, addressText, Joined(subnets)},
                               "Open it by MAC (Connection > Network > MAC > MAC %1), press "
                               "Change IP on the tab Network modules, give it a free address in "
                               "%2 with the net mask %3 and press Send IP; or: klvctl net mac:%1 "
                               "--ip ADDRESS --mask %3.",
                               {MacName(mac), suggestion, mask}));
        } else {
            out.push_back(Make(TFindingLevel::Ok, "module-found", name,
                               "%1 answers through %2; its address %3 is in a subnet of this "
                               "computer.",
                               {name, through, addressText}));
        }
        // Only when more than one target was tried and the module answered through fewer of them.
        // The others are the tried labels it did not answer through.
        if (tried.size() > 1 && m.Interfaces.size() < tried.size()) {
            std::vector<std::string> others;
            for (const auto& t : tried)
                if (std::find(m.Interfaces.begin(), m.Interfaces.end(), t) == m.Interfaces.end())
                    others.push_back(t);
            out.push_back(
                Make(TFindingLevel::Info, "module-one-interface", name,
                     "%1 answers only through %2, not through %3.", {name, through, Joined(others)},
                     "Its links go through %1; the other networks do not reach it.", {through}));
        }
    }
    // Iterates the map in address text order. An address held by several MACs gives one Action
    // finding naming them all.
    for (const auto& [address, macs] : byAddress)
        if (macs.size() > 1)
            out.push_back(Make(TFindingLevel::Action, "duplicate-ip", address,
                               "%1 modules answer for the address %2: %3.",
                               {std::to_string(macs.size()), address, Joined(macs)},
                               "Give each of them an address of its own over the MAC link (Change "
                               "IP on the tab Network modules, or klvctl net mac:MAC --ip "
                               "ADDRESS); the IP link reaches only one of them.",
                               {}));

    // Each known address is either in KnownIpsToTry or in KnownIpsNotTried. It counts as answering
    // only if exactly the same text is in KnownIpsAnswered.
    for (const std::string& ip : plan.KnownIpsToTry) {
        const bool answered =
            std::find(results.KnownIpsAnswered.begin(), results.KnownIpsAnswered.end(), ip) !=
            results.KnownIpsAnswered.end();
        if (answered)
            out.push_back(Make(TFindingLevel::Ok, "known-ip-answers", ip,
                               "The known address %1 answers on the IP link.", {ip}));
        else
            out.push_back(Make(TFindingLevel::Action, "known-ip-silent", ip,
                               "The known address %1 no longer answers (UDP port %2).",
                               {ip, std::to_string(net.IpPort)},
                               "Check that the module there is on and still has that address. "
                               "Choosing it under Connection > Network > IP number drops it "
                               "from the list when it does not answer; a module that moved is "
                               "found by MAC.",
                               {}));
    }
    for (const std::string& ip : plan.KnownIpsNotTried)
        out.push_back(Make(TFindingLevel::Info, "known-ip-not-tried", ip,
                           "The known address %1 was not tried: it is outside the networks of "
                           "the broadcast address %2.",
                           {ip, net.BroadcastAddress}));

    // The fix is one of three whole sentences, so each stays one message id for the translator.
    // Rules that drop the ports come first; an empty rule list means none could be read. Both the
    // text and the fix get their numbers from argument lists.
    if (modules.empty()) {
        std::vector<std::string> where;
        for (const auto& t : plan.Targets)
            where.push_back(t.Broadcast + (t.Interface.empty() ? "" : " (" + t.Interface + ")"));
        // Whole sentences, each one message id.
        const char* fix =
            !dropping.empty()
                ? "Check the module's power and cable. The discovery and the MAC link need the "
                  "module in the same network segment as this computer; the links use the UDP "
                  "ports %1 (discovery), %2 (MAC) and %3 (IP). A packet filter rule of this "
                  "computer drops them (see above)."
            : filterRules.empty()
                ? "Check the module's power and cable. The discovery and the MAC link need the "
                  "module in the same network segment as this computer; the links use the UDP "
                  "ports %1 (discovery), %2 (MAC) and %3 (IP). No packet filter rules could be "
                  "read here: a filter on this computer or on the way may drop them."
                : "Check the module's power and cable. The discovery and the MAC link need the "
                  "module in the same network segment as this computer; the links use the UDP "
                  "ports %1 (discovery), %2 (MAC) and %3 (IP). The packet filter rules of this "
                  "computer do not drop them.";
        out.push_back(Make(
            TFindingLevel::Action, "nothing-found", "network",
            "No module answered the discovery (UDP port %1) on %2.",
            {std::to_string(net.DiscoveryPort), where.empty() ? std::string("-") : Joined(where)},
            fix,
            {std::to_string(net.DiscoveryPort), std::to_string(net.MacPort),
             std::to_string(net.IpPort)}));
    }
}

// The port numbers a rule line names after "dport"/"--dport" (single
// numbers, ranges a-b or a:b, and sets { a, b }).
bool RuleNamesPort(const std::string& rule, std::uint16_t port) {
    // Looks at every "dport" in the line, so "--dport" is covered too. The value runs over spaces,
    // braces, commas, colons, dashes and digits and stops at the next letter. E.g. for "dport {
    // 22, 8000-8100 } drop" and port 8050: 22 is no match, then 8000 followed by "-8100" makes the
    // range 8000..8100, which holds 8050, so the result is true.
    std::size_t at = 0;
    while ((at = rule.find("dport", at)) != std::string::npos) {
        at += 5;
        std::size_t i = at;
        // The value, up to the next keyword: digits, separators and braces.
        while (i < rule.size() &&
               std::string_view(" {},:-0123456789").find(rule[i]) != std::string_view::npos)
            ++i;
        const std::string value = rule.substr(at, i - at);
        std::size_t p = 0;
        while (p < value.size()) {
            if (!std::isdigit(static_cast<unsigned char>(value[p]))) {
                ++p;
                continue;
            }
            std::size_t q = p;
            long lo = 0;
            while (q < value.size() && std::isdigit(static_cast<unsigned char>(value[q])))
                lo = lo * 10 + (value[q++] - '0');
            long hi = lo;
            // A colon or dash counts as a range only when a digit follows, so "80:" stays the
            // single port 80.
            if (q < value.size() && (value[q] == ':' || value[q] == '-') && q + 1 < value.size() &&
                std::isdigit(static_cast<unsigned char>(value[q + 1]))) {
                ++q;
                hi = 0;
                while (q < value.size() && std::isdigit(static_cast<unsigned char>(value[q])))
                    hi = hi * 10 + (value[q++] - '0');
            }
            if (port >= lo && port <= hi)
                return true;
            p = q;
        }
    }
    return false;
}

// Matches the word only between non-alphanumeric characters and is case-sensitive: "drop" is found
// in "ct state drop" but not in "dropped". An underscore counts as a boundary.
bool HasWord(const std::string& text, std::string_view word) {
    std::size_t at = 0;
    while ((at = text.find(word, at)) != std::string::npos) {
        const bool startOk = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        const std::size_t end = at + word.size();
        const bool endOk =
            end >= text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
        if (startOk && endOk)
            return true;
        at = end;
    }
    return false;
}

} // namespace

std::optional<std::array<int, 4>> ParseIpv4(std::string_view text) {
    std::array<int, 4> out{};
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        int v = 0, digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               digits < 4) {
            v = v * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || v > 255)
            return std::nullopt;
        out[k] = v;
    }
    if (pos != text.size())
        return std::nullopt;
    return out;
}

// Compares the masked octets. A prefix of 0 gives a zero mask, so every address matches.
bool InSubnet(const std::array<int, 4>& address, const std::array<int, 4>& network,
              int prefixLength) {
    const auto m = MaskOf(prefixLength);
    for (int k = 0; k < 4; ++k)
        if ((address[k] & m[k]) != (network[k] & m[k]))
            return false;
    return true;
}

std::optional<TCReply> ParseSettingsReply(std::string_view payload) {
    while (!payload.empty() && (payload.back() == '\r' || payload.back() == '\n'))
        payload.remove_suffix(1);
    if (payload.size() < kCReplyLength || payload[0] != 'C' ||
        (payload[1] != '0' && payload[1] != '1'))
        return std::nullopt;
    std::array<int, 8> v{};
    for (std::size_t k = 0; k < v.size(); ++k) {
        int n = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            const char ch = payload[2 + 3 * k + j];
            if (!std::isdigit(static_cast<unsigned char>(ch)))
                return std::nullopt;
            n = n * 10 + (ch - '0');
        }
        if (n > 255)
            return std::nullopt;
        v[k] = n;
    }
    TCReply r;
    r.Dhcp = payload[1] == '1';
    r.Ip = {v[0], v[1], v[2], v[3]};
    r.NetMask = {v[4], v[5], v[6], v[7]};
    return r;
}

TSerialAccess JudgeDeviceAccess(const TDeviceAccessFacts& f) {
    // The read and write bits of one permission triple (octal 4 + 2); the mode is shifted by 6 for
    // the owner and by 3 for the group.
    constexpr unsigned kRw = 06;
    // Checks in the order Unix uses. Root may open anything. The owner is judged only by the owner
    // bits, a member of the file's group by the group bits, everyone else by the other bits. If
    // those fail, NoGroup means the group bits give no access either. GroupInactive means the user
    // is listed in the group but not in this session's groups, and NoPermission means the user is
    // not listed at all. E.g. mode 0660 with the user only in ListedGroups gives GroupInactive.
    if (f.Uid == 0)
        return TSerialAccess::Free;
    if (f.Uid == f.OwnerUid)
        return ((f.Mode >> 6) & kRw) == kRw ? TSerialAccess::Free : TSerialAccess::NoGroup;
    const bool groupRw = ((f.Mode >> 3) & kRw) == kRw;
    if (Contains(f.SessionGroups, f.Gid))
        return groupRw ? TSerialAccess::Free : TSerialAccess::NoGroup;
    if ((f.Mode & kRw) == kRw)
        return TSerialAccess::Free;
    if (!groupRw)
        return TSerialAccess::NoGroup;
    return Contains(f.ListedGroups, f.Gid) ? TSerialAccess::GroupInactive
                                           : TSerialAccess::NoPermission;
}

// In automatic mode there is one target per up, non-loopback interface that has a broadcast
// address. Otherwise there is a single target; its interface is the first up one whose broadcast
// equals the given address or whose subnet contains it. It stays empty when none matches or the
// address does not parse.
std::vector<TDiscoveryTarget> DiscoveryTargets(const std::vector<TNetInterface>& interfaces,
                                               const TNetConfig& net) {
    std::vector<TDiscoveryTarget> out;
    if (net.BroadcastAddress == kProductBroadcast) {
        for (const auto& i : interfaces)
            if (i.Up && !i.Loopback && !i.Broadcast.empty())
                out.push_back({i.Name, i.Broadcast});
        return out;
    }
    std::string owner;
    if (const auto b = ParseIpv4(net.BroadcastAddress))
        for (const auto& i : interfaces)
            if (i.Up && (i.Broadcast == net.BroadcastAddress || InInterface(*b, i))) {
                owner = i.Name;
                break;
            }
    out.push_back({owner, net.BroadcastAddress});
    return out;
}

TDoctorPlan MakePlan(const std::vector<TNetInterface>& interfaces,
                     const std::vector<TSerialDevice>& serial, const TDoctorOptions& options) {
    TDoctorPlan plan;
    plan.Net = options.Net;
    plan.WindowMs = options.WindowMs;
    plan.Targets = DiscoveryTargets(interfaces, options.Net);
    // With a given broadcast address, a known address is tried only if it lies in the subnet of an
    // interface that owns a target. An unparsable address is then never tried. In automatic mode
    // every known address is tried.
    const bool own = options.Net.BroadcastAddress != kProductBroadcast;
    for (const std::string& ip : options.KnownIps) {
        bool allowed = !own;
        if (own) {
            // Only inside the networks of the given broadcast address.
            const auto a = ParseIpv4(ip);
            for (const auto& t : plan.Targets)
                for (const auto& i : interfaces)
                    if (a && i.Name == t.Interface && !t.Interface.empty() && InInterface(*a, i))
                        allowed = true;
        }
        (allowed ? plan.KnownIpsToTry : plan.KnownIpsNotTried).push_back(ip);
    }
    // Only devices judged Free are probed; the others are reported from their access alone.
    for (const auto& d : serial)
        if (d.Access == TSerialAccess::Free)
            plan.SerialToProbe.push_back(d.Device);
    return plan;
}

// Keeps, in their order, the lines that contain drop or reject as a whole word (all lower or all
// upper case) and name at least one of the ports.
std::vector<std::string> DroppingRules(const std::vector<std::string>& rules,
                                       const std::vector<std::uint16_t>& ports) {
    std::vector<std::string> out;
    for (const std::string& rule : rules) {
        const bool drops = HasWord(rule, "drop") || HasWord(rule, "reject") ||
                           HasWord(rule, "DROP") || HasWord(rule, "REJECT");
        if (!drops)
            continue;
        if (std::any_of(ports.begin(), ports.end(),
                        [&](std::uint16_t p) { return RuleNamesPort(rule, p); }))
            out.push_back(rule);
    }
    return out;
}

// The serial findings come first, then the network ones. The stable sort ranks Action 0, Ok 1 and
// Info 2 and keeps the order within each level.
std::vector<TFinding> Diagnose(const std::vector<TNetInterface>& interfaces,
                               const std::vector<TSerialDevice>& serial,
                               const std::vector<std::string>& filterRules, const TDoctorPlan& plan,
                               const TDoctorResults& results) {
    std::vector<TFinding> out;
    SerialFindings(serial, results, out);
    NetworkFindings(interfaces, filterRules, plan, results, out);
    // What needs action first, then what is known to work, then the rest.
    std::stable_sort(out.begin(), out.end(), [](const TFinding& a, const TFinding& b) {
        auto rank = [](TFindingLevel l) {
            return l == TFindingLevel::Action ? 0 : l == TFindingLevel::Info ? 2 : 1;
        };
        return rank(a.Level) < rank(b.Level);
    });
    return out;
}

// True if at least one finding is an Action.
bool TDoctorReport::NeedsAction() const {
    return std::any_of(Findings.begin(), Findings.end(),
                       [](const TFinding& f) { return f.Level == TFindingLevel::Action; });
}

// The plan needs the interfaces and serial devices first. The filter rules are read after the
// probe has run and are kept only for Diagnose.
TDoctorReport RunDoctor(IDoctorProbe& probe, const TDoctorOptions& options) {
    TDoctorReport r;
    r.Interfaces = probe.Interfaces();
    r.Serial = probe.SerialDevices();
    r.Plan = MakePlan(r.Interfaces, r.Serial, options);
    r.Results = probe.Probe(r.Plan);
    const std::vector<std::string> rules = probe.FilterRules();
    r.Findings = Diagnose(r.Interfaces, r.Serial, rules, r.Plan, r.Results);
    return r;
}

// Replaces %1..%9 with args[0..8]. A slot with no argument, "%0" and "%%" stay as they are.
// Inserted arguments are not scanned again. E.g. "%1 (%2)" with {"COM3", "dev"} gives "COM3
// (dev)".
std::string FillArgs(std::string text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The template is translated before it is filled, so the translator sees the message id with its
// slots.
std::string FindingText(const ITranslator& tr, const TFinding& f) {
    return FillArgs(tr.Translate(f.Text), f.TextArgs);
}

// A finding without a fix gives an empty string, which DoctorWords takes as no fix line.
std::string FindingFix(const ITranslator& tr, const TFinding& f) {
    return f.Fix.empty() ? std::string() : FillArgs(tr.Translate(f.Fix), f.FixArgs);
}

// Only the headings, "down" and the discovery line are translated; names, addresses, drivers and
// USB ids are shown as they came.
std::vector<std::string> DoctorInventory(const ITranslator& tr, const TDoctorReport& report) {
    std::vector<std::string> out;
    out.push_back(tr.Translate("Network interfaces:"));
    for (const TNetInterface& i : report.Interfaces) {
        std::string line = "  " + i.Name + " " + i.Address + "/" + std::to_string(i.PrefixLength);
        if (i.Loopback)
            line += " (loopback)";
        else if (!i.Broadcast.empty())
            line += ", broadcast " + i.Broadcast;
        if (!i.Up)
            line += ", " + tr.Translate("down");
        out.push_back(std::move(line));
    }
    out.push_back(tr.Translate("Serial devices:"));
    for (const TSerialDevice& d : report.Serial) {
        std::string line = "  " + ComName(d) + " " + d.Device;
        if (!d.Driver.empty())
            line += ", driver " + d.Driver;
        if (!d.UsbIds.empty())
            line += ", USB " + d.UsbIds;
        out.push_back(std::move(line));
    }
    std::vector<std::string> where;
    for (const auto& t : report.Plan.Targets)
        where.push_back(t.Broadcast + (t.Interface.empty() ? "" : " (" + t.Interface + ")"));
    out.push_back(FillArgs(tr.Translate("Discovery: UDP port %1 to %2, %3 ms."),
                           {std::to_string(report.Plan.Net.DiscoveryPort),
                            where.empty() ? std::string("-") : Joined(where),
                            std::to_string(report.Plan.WindowMs)}));
    return out;
}

// The level labels stay in English. Each finding's fix follows on an indented line, then a blank
// line separates the findings from the inventory.
std::string DoctorWords(const ITranslator& tr, const TDoctorReport& report) {
    std::string out;
    for (const TFinding& f : report.Findings) {
        const char* level = f.Level == TFindingLevel::Action ? "ACTION"
                            : f.Level == TFindingLevel::Ok   ? "ok"
                                                             : "note";
        out += std::string(level) + ": " + FindingText(tr, f) + "\n";
        const std::string fix = FindingFix(tr, f);
        if (!fix.empty())
            out += "  what to do: " + fix + "\n";
    }
    out += "\n";
    for (const std::string& line : DoctorInventory(tr, report))
        out += line + "\n";
    return out;
}

} // namespace klv
