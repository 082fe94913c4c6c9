/*
 * Turns link settings from the environment and the command line into a TLinkOptions, adding a
 * readable error for each bad value instead of stopping. Both paths use the same setters, which
 * check the text before writing, so a rejected value leaves the earlier one in place. Reading the
 * environment first lets a command-line value overwrite it, while COM entries accumulate.
 */
#include "link/net_options.h"

#include "link/com_port_map.h"

namespace klv {

namespace {

void SetBroadcast(TLinkOptions& out, const std::string& value, const std::string& source,
                  std::vector<std::string>& errors) {
    // The address is stored only when it passes the check; otherwise the error names its source,
    // e.g. KLV_BROADCAST: not an IPv4 address: "1.2.3".
    if (IsIpv4Address(value))
        out.Net.BroadcastAddress = value;
    else
        errors.push_back(source + ": not an IPv4 address: \"" + value + "\"");
}

void SetPort(std::uint16_t& port, const std::string& value, const std::string& source,
             std::vector<std::string>& errors) {
    if (auto p = ParsePort(value))
        port = *p;
    else
        errors.push_back(source + ": not a port number 1..65535: \"" + value + "\"");
}

// COM port entries "N=DEVICE[,N=DEVICE...]"; later entries win.
void AddComEntries(TLinkOptions& out, const std::string& value, const std::string& source,
                   std::vector<std::string>& errors) {
    // The entries are parsed into a throwaway map only to check them, and the raw text is what is
    // kept, so a list with any bad entry adds none of its entries.
    ComPortMap probe;
    const std::string error = probe.AddUserEntries(value);
    if (!error.empty()) {
        errors.push_back(source + ": " + error);
        return;
    }
    // Joined with a comma, so environment and command-line lists form one list in the order read:
    // "1=/dev/a" then "2=/dev/b" give "1=/dev/a,2=/dev/b".
    if (!out.ComMap.empty())
        out.ComMap += ",";
    out.ComMap += value;
}

} // namespace

bool IsIpv4Address(const std::string& text) {
    int parts = 0;
    std::size_t pos = 0;
    while (true) {
        const auto dot = text.find('.', pos);
        // With no further dot, the length npos takes the rest of the text. Every part must be one
        // to three digits, so "1..2.3" and "1.2.3.4." fail on an empty part, and std::stoi below
        // cannot throw.
        const std::string part = text.substr(pos, dot == std::string::npos ? dot : dot - pos);
        if (part.empty() || part.size() > 3)
            return false;
        for (char ch : part)
            if (ch < '0' || ch > '9')
                return false;
        if (std::stoi(part) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    // Exactly four parts: "1.2.3" is rejected, while a leading zero such as "010" passes as 10.
    return parts == 4;
}

std::optional<std::uint16_t> ParsePort(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
        // Checked after every digit, so the long never grows past six digits and "65536" fails on
        // its last one; "080" is accepted as 80.
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool OptionMatches(const std::string& arg, const std::string& name) {
    // The '=' test keeps a name from matching a longer option that starts with it: "--com" matches
    // "--com=3=/dev/x" but not "--compact".
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                           arg[name.size()] == '=');
}

std::optional<std::string> TakeOptionValue(const std::vector<std::string>& args, std::size_t& i,
                                           const std::string& name,
                                           std::vector<std::string>& errors) {
    // Expects args[i] to be an option that OptionMatches accepted for name; "--mac-port=" yields
    // an empty value, which the setter then rejects.
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    if (i + 1 >= args.size()) {
        errors.push_back(name + " needs a value");
        return std::nullopt;
    }
    // i is moved onto the separate value, so it ends on the last argument consumed.
    return args[++i];
}

void ReadLinkEnvironment(const EnvLookup& env, TLinkOptions& out,
                         std::vector<std::string>& errors) {
    if (!env)
        return;
    if (auto v = env("KLV_BROADCAST"))
        SetBroadcast(out, *v, "KLV_BROADCAST", errors);
    if (auto v = env("KLV_MAC_PORT"))
        SetPort(out.Net.MacPort, *v, "KLV_MAC_PORT", errors);
    if (auto v = env("KLV_IP_PORT"))
        SetPort(out.Net.IpPort, *v, "KLV_IP_PORT", errors);
    if (auto v = env("KLV_DISCOVERY_PORT"))
        SetPort(out.Net.DiscoveryPort, *v, "KLV_DISCOVERY_PORT", errors);
    if (auto v = env("KLV_COM_MAP"))
        AddComEntries(out, *v, "KLV_COM_MAP", errors);
}

bool TakeLinkOption(const std::vector<std::string>& args, std::size_t& i, TLinkOptions& out,
                    std::vector<std::string>& errors) {
    const std::string& arg = args[i];
    if (OptionMatches(arg, "--broadcast")) {
        if (auto v = TakeOptionValue(args, i, "--broadcast", errors))
            SetBroadcast(out, *v, "--broadcast", errors);
    } else if (OptionMatches(arg, "--com")) {
        if (auto v = TakeOptionValue(args, i, "--com", errors))
            AddComEntries(out, *v, "--com", errors);
    } else if (OptionMatches(arg, "--mac-port")) {
        if (auto v = TakeOptionValue(args, i, "--mac-port", errors))
            SetPort(out.Net.MacPort, *v, "--mac-port", errors);
    } else if (OptionMatches(arg, "--ip-port")) {
        if (auto v = TakeOptionValue(args, i, "--ip-port", errors))
            SetPort(out.Net.IpPort, *v, "--ip-port", errors);
    } else if (OptionMatches(arg, "--discovery-port")) {
        if (auto v = TakeOptionValue(args, i, "--discovery-port", errors))
            SetPort(out.Net.DiscoveryPort, *v, "--discovery-port", errors);
    } else {
        // False only when the argument is not a link option. A link option with a missing or bad
        // value still returns true, with its error already added.
        return false;
    }
    return true;
}

std::string LinkOptionsUsage() {
    return "  --broadcast ADDR        broadcast address of the MAC link and the discovery\n"
           "                          (default 255.255.255.255)\n"
           "  --mac-port N            UDP port of the MAC link (default 65300)\n"
           "  --ip-port N             UDP port of the IP link (default 65100)\n"
           "  --discovery-port N      UDP port of the discovery (default 65535)\n"
           "  --com N=DEVICE[,...]    give a serial device the number COM N\n";
}

} // namespace klv
