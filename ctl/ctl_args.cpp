#include "ctl/ctl_args.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"

namespace klv::ctl {

namespace {

using C = TCtlCommand;

struct TOptionDef {
    const char* Name;
    bool TakesValue;
    std::vector<TCtlCommand> Commands; // empty: every command
};

const std::vector<TOptionDef>& OptionDefs() {
    static const std::vector<TOptionDef> specs = {
        {"--json",
         false,
         {C::Scan, C::Read, C::Write, C::Clear, C::Watchdog, C::Telegrams, C::Net, C::Doctor}},
        {"--known-ip", true, {C::Doctor}},
        {"--save", true, {C::Read}},
        {"--name", true, {C::Write}},
        {"--verify", false, {C::Write}},
        {"--check", false, {C::Firmware}},
        {"--pdf", true, {C::Report}},
        {"--lang", true, {C::Report}},
        {"--key", true, {C::Clear}},
        {"--key-only", false, {C::Clear}},
        {"--time", true, {C::Watchdog}},
        {"--outputs", true, {C::Watchdog}},
        {"--ping", false, {C::Watchdog}},
        {"--ip", true, {C::Net}},
        {"--mask", true, {C::Net}},
        {"--gw", true, {C::Net}},
        {"--target", true, {C::Net}},
        {"--dhcp", false, {C::Net}},
        {"--no-dhcp", false, {C::Net}},
        {"--user", true, {C::Net}},
        {"--password-file", true, {C::Net}},
    };
    return specs;
}

struct TCommandName {
    const char* Name;
    TCtlCommand Command;
};
constexpr TCommandName kCommands[] = {
    {"scan", C::Scan},         {"read", C::Read},         {"write", C::Write},
    {"clear", C::Clear},       {"watchdog", C::Watchdog}, {"telegrams", C::Telegrams},
    {"firmware", C::Firmware}, {"net", C::Net},           {"report", C::Report},
    {"doctor", C::Doctor},
};

std::string CommandName(TCtlCommand c) {
    for (const auto& k : kCommands)
        if (k.Command == c)
            return k.Name;
    return "";
}

std::optional<std::array<int, 4>> ParseAddress(const std::string& text) {
    if (!IsIpv4Address(text))
        return std::nullopt;
    std::array<int, 4> a{};
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        const auto dot = text.find('.', pos);
        a[static_cast<std::size_t>(k)] = std::stoi(text.substr(pos, dot - pos));
        pos = dot + 1;
    }
    return a;
}

// The ranges the interface settings' fields accept, per address part.
struct TPartRange {
    int Min, Max;
};
bool InRange(const std::array<int, 4>& a, const std::array<TPartRange, 4>& r) {
    for (std::size_t k = 0; k < 4; ++k)
        if (a[k] < r[k].Min || a[k] > r[k].Max)
            return false;
    return true;
}

} // namespace

std::optional<int> ParseWatchdogTime(const std::string& text) {
    if (text == "off" || text == "OFF")
        return 0;
    // Whole seconds, optionally with one decimal.
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string tenth = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 3 &&
               std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digits(whole) || (dot != std::string::npos && (tenth.size() != 1 || !digits(tenth))))
        return std::nullopt;
    const int tenths = std::stoi(whole) * 10 + (tenth.empty() ? 0 : tenth[0] - '0');
    if (tenths % 5 != 0 || tenths > 200)
        return std::nullopt;
    return tenths;
}

std::optional<std::uint8_t> ParseOutputList(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    unsigned mask = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto comma = text.find(',', pos);
        std::string part = text.substr(pos, comma == std::string::npos ? comma : comma - pos);
        if (part.size() == 2 && (part[0] == 'A' || part[0] == 'a'))
            part.erase(0, 1);
        if (part.size() != 1 || part[0] < '0' || part[0] > '7')
            return std::nullopt;
        mask |= 1u << (part[0] - '0');
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return static_cast<std::uint8_t>(mask);
}

std::optional<std::string> ParseVariantKey(const std::string& text) {
    if (text.size() != 3)
        return std::nullopt;
    std::string key;
    for (char ch : text)
        key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    const std::string ports = "ASEU", outputs = "ALR", housings = "01";
    if (ports.find(key[0]) == std::string::npos || outputs.find(key[1]) == std::string::npos ||
        housings.find(key[2]) == std::string::npos)
        return std::nullopt;
    return key;
}

namespace {
TCtlRequest ParseArgs(const std::vector<std::string>& args, const EnvLookup& env);
} // namespace

// A password given on the command line is refused; whatever path a message
// takes (another option may have taken it as its value), the password's
// text never appears in it.
TCtlRequest ParseCtlArgs(const std::vector<std::string>& args, const EnvLookup& env) {
    TCtlRequest r = ParseArgs(args, env);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string secret;
        if (args[i] == "--password" && i + 1 < args.size())
            secret = args[i + 1];
        else if (args[i].rfind("--password=", 0) == 0)
            secret = args[i].substr(11);
        if (secret.empty())
            continue;
        for (std::string& e : r.Errors) {
            std::string out;
            std::size_t from = 0;
            for (auto at = e.find(secret); at != std::string::npos; at = e.find(secret, from)) {
                out.append(e, from, at - from);
                out += "***";
                from = at + secret.size();
            }
            out.append(e, from, std::string::npos);
            // The stars and the text around them may spell it again.
            if (out.find(secret) != std::string::npos)
                out = "an argument was refused (it held the password)";
            e = std::move(out);
        }
    }
    return r;
}

namespace {
TCtlRequest ParseArgs(const std::vector<std::string>& args, const EnvLookup& env) {
    TCtlRequest r;
    auto& errors = r.Errors;
    ReadLinkEnvironment(env, r.Link, errors);

    std::vector<std::string> positional;
    std::vector<std::pair<const TOptionDef*, std::string>> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (TakeLinkOption(args, i, r.Link, errors))
            continue;
        if (arg == "--help" || arg == "-h") {
            r.Help = true;
            continue;
        }
        if (arg == "--version") {
            r.Version = true;
            continue;
        }
        if (OptionMatches(arg, "--password")) {
            // Anything on a command line is seen by every user of the
            // machine (ps) and kept in shell histories.
            errors.push_back("--password is not taken on the command line; give "
                             "--password-file FILE");
            if (arg == "--password" && i + 1 < args.size())
                ++i;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            const TOptionDef* def = nullptr;
            for (const auto& s : OptionDefs())
                if (s.TakesValue ? OptionMatches(arg, s.Name) : arg == s.Name)
                    def = &s;
            if (!def) {
                errors.push_back("unknown option: " + arg);
                continue;
            }
            std::string value;
            if (def->TakesValue) {
                auto v = TakeOptionValue(args, i, def->Name, errors);
                if (!v)
                    continue;
                value = *v;
            }
            options.emplace_back(def, value);
            continue;
        }
        positional.push_back(arg);
    }
    if (r.Help || r.Version)
        return r;
    if (positional.empty()) {
        errors.push_back("no command given (klvctl --help lists them)");
        return r;
    }
    for (const auto& k : kCommands)
        if (positional[0] == k.Name)
            r.Command = k.Command;
    if (r.Command == C::None) {
        errors.push_back("unknown command: " + positional[0]);
        return r;
    }
    const std::string name = CommandName(r.Command);

    // Positional arguments: LINK first (except scan, report and the firmware
    // file's check), then files.
    for (const auto& option : options)
        if (r.Command == C::Firmware && std::string_view(option.first->Name) == "--check")
            r.FirmwareCheck = true;
    std::size_t want = 0;
    switch (r.Command) {
    case C::Scan:
    case C::Doctor:
        want = 0;
        break;
    case C::Read:
    case C::Clear:
    case C::Watchdog:
    case C::Net:
        want = 1;
        break;
    case C::Write:
        want = 2;
        break;
    case C::Firmware:
        want = r.FirmwareCheck ? 1 : 2;
        break;
    case C::Telegrams:
        want = 3;
        break;
    case C::Report:
        want = 1;
        break;
    case C::None:
        break;
    }
    if (positional.size() - 1 != want) {
        errors.push_back(name + ": expects " + std::to_string(want) + " argument(s), got " +
                         std::to_string(positional.size() - 1) + " (klvctl --help)");
        return r;
    }
    std::size_t next = 1;
    if (r.Command != C::Scan && r.Command != C::Report && r.Command != C::Doctor &&
        !r.FirmwareCheck) {
        std::string error;
        r.Target = ParseLinkArg(positional[next++], error);
        if (!r.Target)
            errors.push_back(name + ": " + error);
    }
    if (r.Command == C::Telegrams) {
        const std::string& dir = positional[next++];
        if (dir == "write")
            r.TelegramsWrite = true;
        else if (dir != "read")
            errors.push_back("telegrams: read or write, not \"" + dir + "\"");
    }
    if (next < positional.size())
        r.File = positional[next];

    bool timeGiven = false, outputsGiven = false;
    for (const auto& option : options) {
        // Named, not bound: the lambda below captures the value.
        const auto& def = option.first;
        const auto& value = option.second;
        const std::string opt = def->Name;
        if (!def->Commands.empty() && std::find(def->Commands.begin(), def->Commands.end(),
                                                r.Command) == def->Commands.end()) {
            errors.push_back(opt + " is not an option of " + name);
            continue;
        }
        auto address = [&](std::optional<std::array<int, 4>>& into, std::array<TPartRange, 4> rg) {
            const auto a = ParseAddress(value);
            if (!a || !InRange(*a, rg))
                errors.push_back(opt + ": not an address the interface module takes: \"" + value +
                                 "\"");
            else
                into = a;
        };
        if (opt == "--json")
            r.Json = true;
        else if (opt == "--save")
            r.SaveFile = value;
        else if (opt == "--name") {
            // The module takes the first 20 characters of a name.
            if (Utf8Left(value, kModuleNameMaxSent) != value)
                errors.push_back("--name: at most " + std::to_string(kModuleNameMaxSent) +
                                 " characters");
            else
                r.Name = value;
        } else if (opt == "--verify")
            r.Verify = true;
        else if (opt == "--check")
            continue; // taken before the positional arguments
        else if (opt == "--key") {
            if (auto k = ParseVariantKey(value))
                r.Key = *k;
            else
                errors.push_back("--key: not a variant key (port A/S/E/U, output A/L/R, housing "
                                 "0/1, e.g. ER1): \"" +
                                 value + "\"");
        } else if (opt == "--key-only")
            r.KeyOnly = true;
        else if (opt == "--time") {
            timeGiven = true;
            if (auto t = ParseWatchdogTime(value))
                r.WatchdogTenths = *t;
            else
                errors.push_back("--time: seconds 0 to 20.0 in steps of 0.5, or off: \"" + value +
                                 "\"");
        } else if (opt == "--outputs") {
            outputsGiven = true;
            if (auto m = ParseOutputList(value))
                r.WatchdogOutputs = *m;
            else
                errors.push_back("--outputs: outputs 0..7 separated by commas: \"" + value + "\"");
        } else if (opt == "--ping")
            r.WatchdogPing = true;
        else if (opt == "--ip")
            address(r.Net.Ip, {{{0, 254}, {0, 254}, {0, 254}, {1, 254}}});
        else if (opt == "--mask")
            address(r.Net.NetMask, {{{0, 255}, {0, 255}, {0, 255}, {0, 255}}});
        else if (opt == "--gw")
            address(r.Net.Gateway, {{{1, 254}, {0, 254}, {0, 254}, {1, 254}}});
        else if (opt == "--target")
            address(r.Net.TargetIp, {{{0, 254}, {0, 254}, {0, 254}, {1, 254}}});
        else if (opt == "--dhcp")
            r.Net.Dhcp = true;
        else if (opt == "--no-dhcp")
            r.Net.Dhcp = false;
        else if (opt == "--user") {
            if (value.empty() || value.size() > 16)
                errors.push_back("--user: 1 to 16 characters");
            else
                r.Net.User = value;
        } else if (opt == "--password-file") {
            if (value.empty())
                errors.push_back("--password-file: empty file name");
            r.Net.PasswordFile = value;
        } else if (opt == "--pdf")
            r.PdfFile = value;
        else if (opt == "--known-ip") {
            if (IsIpv4Address(value))
                r.KnownIps.push_back(value);
            else
                errors.push_back("--known-ip: not an address: \"" + value + "\"");
        } else if (opt == "--lang") {
            if (value == "de" || value == "en")
                r.Lang = value;
            else
                errors.push_back("--lang: de or en: \"" + value + "\"");
        }
    }

    if (r.Command == C::Watchdog) {
        if (!timeGiven)
            errors.push_back("watchdog: --time is needed (0 or off switches it off)");
        else if (r.WatchdogTenths == 0 && (outputsGiven || r.WatchdogPing))
            errors.push_back("watchdog: --outputs and --ping need a time above 0");
        // The dialog offers the ping on the network links only.
        if (r.WatchdogPing && r.Target && r.Target->Kind == lkSerial)
            errors.push_back("watchdog: --ping needs a MAC or IP link");
    }
    if (r.Command == C::Net && r.Target && r.Target->Kind != lkMac)
        errors.push_back("net: the interface settings go over the MAC link only (mac:...)");
    if (r.Command == C::Net && !r.Net.Ip && !r.Net.NetMask && !r.Net.Gateway && !r.Net.TargetIp &&
        !r.Net.Dhcp && !r.Net.User && r.Net.PasswordFile.empty())
        errors.push_back("net: nothing to change (--ip, --mask, --gw, --target, --dhcp, "
                         "--no-dhcp, --user, --password-file)");
    if (r.Command == C::Report && r.PdfFile.empty())
        errors.push_back("report: --pdf OUT.pdf is needed");
    return r;
}
} // namespace

std::string CtlUsage() {
    return "usage: klvctl [link options] COMMAND ...\n"
           "commands:\n"
           "  scan [--json]                      COM ports and the modules that answer the\n"
           "                                     MAC discovery\n"
           "  read LINK [--json] [--save FILE.cfg]\n"
           "                                     identity, module number, channels, watchdog;\n"
           "                                     --save writes the module's configuration file\n"
           "  write LINK FILE.cfg [--name NAME] [--verify]\n"
           "                                     write the file's channels and name (or NAME),\n"
           "                                     then read; --verify fails when the module's\n"
           "                                     channels differ from the file\n"
           "  clear LINK [--key KEY] [--key-only]\n"
           "                                     clear the module (variant key default AA0);\n"
           "                                     --key-only sets the key only\n"
           "  watchdog LINK --time S [--outputs 0,7] [--ping]\n"
           "                                     set the communication watchdog (S: 0 or off,\n"
           "                                     0.5 to 20.0); --ping on MAC and IP links only\n"
           "  telegrams LINK read|write FILE     the eight data telegrams from or to FILE\n"
           "                                     (152 bytes, the layout of emsg.bin)\n"
           "  firmware LINK FILE.hex             check the file, then load it into the boot\n"
           "                                     loader (also a module left there by a cut\n"
           "                                     download)\n"
           "  firmware --check FILE.hex          check the file only and print what it holds\n"
           "  net LINK [--ip A] [--mask A] [--gw A] [--target A] [--dhcp|--no-dhcp]\n"
           "      [--user NAME] [--password-file FILE]\n"
           "                                     the Ethernet interface settings (mac:...\n"
           "                                     only); addresses not given stay as they are\n"
           "  report FILE.cfg --pdf OUT.pdf [--lang de|en]\n"
           "                                     the configuration report as a PDF file, in\n"
           "                                     German (default) or English\n"
           "  doctor [--json] [--known-ip A]...  why a module does not show up: serial devices,\n"
           "                                     interfaces, discovery, known addresses; exit\n"
           "                                     1 when a finding needs action\n"
           "LINK: COM3, mac:02-00-00-01-02-03 or ip:192.168.0.20\n"
           "link options:\n" +
           LinkOptionsUsage() +
           "  --json                  machine-readable output on standard output\n"
           "  --version               print the version and end\n"
           "  -h, --help              this text\n"
           "environment: KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT,\n"
           "             KLV_COM_MAP (as --com)\n"
           "exit codes: 0 success, 1 operation failed, 2 refused input, 3 no module answer,\n"
           "            4 file error, 5 verification mismatch\n";
}

} // namespace klv::ctl
