/*
 * Defines the klvctl command line: tables of commands, options, link options and exit codes, the
 * parser that turns arguments into a TCtlRequest, and usage texts built from the same tables.
 * ParseCtlArgs runs ParseArgs, which reads the link environment and locale, sorts each argument
 * into a link option, a special flag, a table option or a positional, resolves the command, checks
 * the count of positionals, then applies the options and cross-checks them. Errors collect in the
 * request instead of stopping the parse, except for the early returns on a missing or unknown
 * command or a wrong argument count. ParseCtlArgs then masks any password text in those errors.
 */
#include "ctl/ctl_args.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "ctl/exit_codes.h"
#include "link/com_port_map.h"

namespace klv::ctl {

namespace {

using C = TCtlCommand;

// The argument description for flag options, which take no value.
constexpr TArgDef kNoValue{"", TArgKind::None};
constexpr TArgDef kLink{"LINK", TArgKind::Link};

// Edits from a to b (a letter left out, added, changed, or two swapped), for
// the nearest command or option to a typo.
std::size_t Distance(std::string_view a, std::string_view b) {
    // Cell d[i][j] holds the edits from a's first i letters to b's first j letters; for example
    // "wirte" to "write" costs 1 through the swap below.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            // Two neighbouring letters swapped count as one edit, not two changes.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// " (did you mean write?)" when one name is close enough to be a typo.
std::string NearestOf(const std::string& typed, const std::vector<std::string>& names) {
    std::string best;
    std::size_t bestDistance = std::string::npos;
    for (const auto& name : names) {
        const std::size_t d = Distance(typed, name);
        // Strictly less, so on a tie the name listed first is kept.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    // A third of the name may be wrong, at least one letter.
    if (best.empty() || bestDistance > std::max<std::size_t>(1, best.size() / 3))
        return {};
    return " (did you mean " + best + "?)";
}

std::string CommandName(TCtlCommand c) {
    const TCommandDef* def = FindCommand(c);
    // An unlisted command, such as C::None, gives an empty name.
    return def ? def->Name : "";
}

} // namespace

const std::vector<TCommandDef>& CtlCommands() {
    // Each entry gives the command's word, its value, its positional arguments in order and its
    // help text; the order here is the order of the usage listing.
    static const std::vector<TCommandDef> commands = {
        {"scan",
         C::Scan,
         {},
         "COM ports and the modules that answer the MAC discovery; the COM ports that cannot be "
         "used, with the reason and the fix, in German or English (--lang)."},
        {"read",
         C::Read,
         {kLink},
         "Identity, module number, channels and watchdog of the module; --save writes its "
         "configuration file."},
        {"write",
         C::Write,
         {kLink, {"FILE.cfg", TArgKind::File}},
         "Write the file's channels and name (or NAME), then read the module; --verify fails "
         "when the module's channels differ from the file's."},
        {"clear",
         C::Clear,
         {kLink},
         "Clear the module to its delivery state (variant key default AA0); --key-only sets the "
         "key only."},
        {"watchdog",
         C::Watchdog,
         {kLink},
         "Set the communication watchdog (S: 0 or off, 0.5 to 20.0); --ping on MAC and IP links "
         "only."},
        {"telegrams",
         C::Telegrams,
         {kLink, {"read|write", TArgKind::Word, "read write"}, {"FILE", TArgKind::File}},
         "The eight data telegrams from or to FILE (152 bytes, the layout of emsg.bin)."},
        {"firmware",
         C::Firmware,
         {kLink, {"FILE.hex", TArgKind::File}},
         "Check the file, then load it into the boot loader (also a module left there by a cut "
         "download); with --check and no LINK, check the file only and print what it holds."},
        {"net",
         C::Net,
         {kLink},
         "The Ethernet interface settings (mac:... only); addresses not given stay as they are."},
        {"report",
         C::Report,
         {{"FILE.cfg", TArgKind::File}},
         "The configuration report of the file as a PDF file, in German or English (--lang)."},
        {"doctor",
         C::Doctor,
         {},
         "Why a module does not show up: serial devices, interfaces, the discovery on each, "
         "known addresses, filter rules; each finding with what to do. Exit code 1 when a "
         "finding needs action."},
    };
    return commands;
}

// A linear search over the table; nullptr for a command not listed.
const TCommandDef* FindCommand(TCtlCommand command) {
    for (const auto& def : CtlCommands())
        if (def.Command == command)
            return &def;
    return nullptr;
}

const std::vector<TOptionDef>& CtlOptions() {
    // Each option's list names the commands that accept it; options whose Required flag is set
    // appear without brackets in a command's synopsis.
    static const std::vector<TOptionDef> options = {
        {"--json",
         kNoValue,
         {C::Scan, C::Read, C::Write, C::Clear, C::Watchdog, C::Telegrams, C::Net, C::Doctor},
         "one JSON object on standard output, also when the command fails"},
        {"--known-ip",
         {"A", TArgKind::Value},
         {C::Doctor},
         "a known IP address to try (repeatable), as the IP list holds them"},
        {"--save",
         {"FILE.cfg", TArgKind::File},
         {C::Read},
         "write the module's configuration file"},
        {"--name",
         {"NAME", TArgKind::Value},
         {C::Write},
         "the module name to write (20 characters)"},
        {"--verify", kNoValue, {C::Write}, "compare the channels the module reports with the file"},
        {"--check", kNoValue, {C::Firmware}, "check the file only; nothing is opened"},
        {"--pdf", {"OUT.pdf", TArgKind::File}, {C::Report}, "the PDF file to write", true},
        {"--lang",
         {"de|en", TArgKind::Word, "de en"},
         {C::Scan, C::Report},
         "the language of the window's texts; without it that of the locale (LC_ALL, "
         "LC_MESSAGES, LANG) when German or English, else German"},
        {"--key",
         {"KEY", TArgKind::Value},
         {C::Clear},
         "variant key: port A/S/E/U, output A/L/R, housing 0/1 (default AA0)"},
        {"--key-only", kNoValue, {C::Clear}, "set the variant key only"},
        {"--time", {"S", TArgKind::Value}, {C::Watchdog}, "0 or off, or 0.5 to 20.0 seconds", true},
        {"--outputs", {"0,7", TArgKind::Value}, {C::Watchdog}, "the outputs the watchdog acts on"},
        {"--ping", kNoValue, {C::Watchdog}, "a ping keeps the watchdog from firing"},
        {"--ip", {"A", TArgKind::Value}, {C::Net}, "the IP address"},
        {"--mask", {"A", TArgKind::Value}, {C::Net}, "the network mask"},
        {"--gw", {"A", TArgKind::Value}, {C::Net}, "the gateway"},
        {"--target", {"A", TArgKind::Value}, {C::Net}, "the RTU target IP"},
        {"--dhcp", kNoValue, {C::Net}, "DHCP on"},
        {"--no-dhcp", kNoValue, {C::Net}, "DHCP off"},
        {"--user", {"NAME", TArgKind::Value}, {C::Net}, "the user name (1 to 16 characters)"},
        {"--password-file",
         {"FILE", TArgKind::File},
         {C::Net},
         "the password on the file's first line (1 to 16 characters)"},
    };
    return options;
}

const std::vector<TOptionDef>& CtlLinkOptions() {
    // The lists of commands are empty: these are taken apart from the table options, and the
    // entries serve the usage text and the typo suggestion.
    static const std::vector<TOptionDef> options = {
        {"--broadcast",
         {"ADDR", TArgKind::Value},
         {},
         "broadcast address of the MAC link and the discovery (default 255.255.255.255)"},
        {"--mac-port", {"N", TArgKind::Value}, {}, "UDP port of the MAC link (default 65300)"},
        {"--ip-port", {"N", TArgKind::Value}, {}, "UDP port of the IP link (default 65100)"},
        {"--discovery-port",
         {"N", TArgKind::Value},
         {},
         "UDP port of the discovery (default 65535)"},
        {"--com", {"N=DEVICE[,...]", TArgKind::Value}, {}, "give a serial device the number COM N"},
        {"--version", kNoValue, {}, "print the version and end"},
        {"--help", kNoValue, {}, "the commands, or with a command its help"},
    };
    return options;
}

namespace {

// Read only after IsIpv4Address accepts the text; on the last part find gives npos, and the
// wrapped length lets substr run to the end.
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
// Each of the four parts is checked against its own range.
bool InRange(const std::array<int, 4>& a, const std::array<TPartRange, 4>& r) {
    for (std::size_t k = 0; k < 4; ++k)
        if (a[k] < r[k].Min || a[k] > r[k].Max)
            return false;
    return true;
}

} // namespace

std::string CtlCommandName(TCtlCommand command) {
    return CommandName(command);
}

// The result is in tenths of a second: "2.5" gives 25, "off", "OFF" and "0" give 0.
std::optional<int> ParseWatchdogTime(const std::string& text) {
    if (text == "off" || text == "OFF")
        return 0;
    // Whole seconds, optionally with one decimal.
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string tenth = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto digits = [](const std::string& s) {
        // At most three digits keep stoi in range; a decimal part must be exactly one digit, so
        // "2." and "2.50" are refused.
        return !s.empty() && s.size() <= 3 &&
               std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digits(whole) || (dot != std::string::npos && (tenth.size() != 1 || !digits(tenth))))
        return std::nullopt;
    const int tenths = std::stoi(whole) * 10 + (tenth.empty() ? 0 : tenth[0] - '0');
    // Half-second steps up to 20 s: "0.3" gives 3 and "20.5" gives 205, both refused.
    if (tenths % 5 != 0 || tenths > 200)
        return std::nullopt;
    return tenths;
}

// A bit mask of outputs: "0,7" or "A0,a7" gives bits 0 and 7, that is 0x81; a repeated output sets
// the same bit again.
std::optional<std::uint8_t> ParseOutputList(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    unsigned mask = 0;
    std::size_t pos = 0;
    // The loop ends through the break after the last part; a trailing comma leaves an empty last
    // part, which fails the length check.
    while (pos <= text.size()) {
        const auto comma = text.find(',', pos);
        // Passing npos as the count takes the rest of the text.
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

// Case is ignored and the key comes back in capitals, "er1" giving "ER1".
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
TCtlRequest ParseArgs(const std::vector<std::string>& args, const EnvLookup& env,
                      const std::map<int, std::string>& comDevices);
} // namespace

// A password given on the command line is refused; whatever path a message
// takes (another option may have taken it as its value), the password's
// text never appears in it.
TCtlRequest ParseCtlArgs(const std::vector<std::string>& args, const EnvLookup& env,
                         const std::map<int, std::string>& comDevices) {
    // ParseArgs does all the parsing; the loop below looks through the raw arguments only for
    // password values to hide.
    TCtlRequest r = ParseArgs(args, env, comDevices);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string secret;
        // Both forms are covered: the value as the next argument and the value after "=".
        if (args[i] == "--password" && i + 1 < args.size())
            secret = args[i + 1];
        else if (args[i].rfind("--password=", 0) == 0)
            secret = args[i].substr(11);
        if (secret.empty())
            continue;
        for (std::string& e : r.Errors) {
            std::string out;
            std::size_t from = 0;
            // Every occurrence is replaced by three stars, the text between them kept.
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

// A device path where a LINK belongs: its COM name when it has one, else the
// --com entry that gives it a free number.
std::string DeviceAsLink(const std::string& device, const TLinkOptions& link,
                         const std::map<int, std::string>& comDevices) {
    // Detected devices first, then the user's --com entries are applied on top.
    ComPortMap map;
    for (const auto& [n, d] : comDevices)
        map.Set(n, d);
    map.AddUserEntries(link.ComMap);
    for (const auto& [n, d] : map.Entries())
        if (d == device)
            return device + " is COM" + std::to_string(n) + ": give COM" + std::to_string(n) +
                   " as LINK";
    // The lowest number not yet in use, counting from 1 and stopping at kMaxComPort.
    int free = 1;
    while (free < kMaxComPort && map.Entries().count(free) != 0)
        ++free;
    return "a device is no LINK: give it a COM number with --com " + std::to_string(free) + "=" +
           device + " and COM" + std::to_string(free) + " as LINK";
}

// The language of the messages when --lang does not choose: that of the
// locale (LC_ALL, LC_MESSAGES, LANG, the first one set) when it is German or
// English, otherwise German, the window's first language.
std::string LocaleLanguage(const EnvLookup& env) {
    // Without an environment lookup the messages are German.
    if (!env)
        return "de";
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env(name);
        if (!value || value->empty())
            continue;
        // The first variable set and not empty decides alone: "en_GB.UTF-8" gives en, "fr_FR"
        // gives de, and later variables are not read.
        return value->rfind("en", 0) == 0 ? "en" : "de";
    }
    return "de";
}

TCtlRequest ParseArgs(const std::vector<std::string>& args, const EnvLookup& env,
                      const std::map<int, std::string>& comDevices) {
    TCtlRequest r;
    auto& errors = r.Errors;
    // The environment's link settings are read before the arguments, so command-line link options
    // are applied after them.
    ReadLinkEnvironment(env, r.Link, errors);
    r.Lang = LocaleLanguage(env);

    std::vector<std::string> positional;
    std::vector<std::pair<const TOptionDef*, std::string>> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Link options are tried first on every argument; TakeLinkOption may move i past a value
        // it takes.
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
        // Hidden: the build writes the completion script and the manual
        // page with these.
        if (OptionMatches(arg, "--completion")) {
            if (auto v = TakeOptionValue(args, i, "--completion", errors))
                r.Completion = *v;
            continue;
        }
        if (arg == "--man-page") {
            r.ManPage = true;
            continue;
        }
        if (arg == "--com-names") {
            r.ComNames = true;
            continue;
        }
        if (OptionMatches(arg, "--password")) {
            // Anything on a command line is seen by every user of the
            // machine (ps) and kept in shell histories.
            errors.push_back("--password is not taken on the command line; give "
                             "--password-file FILE");
            // The separate value is skipped so it is taken neither as a positional nor as an
            // option.
            if (arg == "--password" && i + 1 < args.size())
                ++i;
            continue;
        }
        // Anything longer than one character that starts with '-' is an option; a lone "-" becomes
        // a positional.
        if (arg.size() > 1 && arg[0] == '-') {
            const TOptionDef* def = nullptr;
            for (const auto& s : CtlOptions())
                if (s.Value.Kind != TArgKind::None ? OptionMatches(arg, s.Name) : arg == s.Name)
                    def = &s;
            if (!def) {
                std::vector<std::string> names;
                for (const auto* table : {&CtlOptions(), &CtlLinkOptions()})
                    for (const auto& o : *table)
                        names.push_back(o.Name);
                // Only the text before '=' is compared, so "--naem=x" is matched as "--naem".
                errors.push_back("unknown option: " + arg +
                                 NearestOf(arg.substr(0, arg.find('=')), names));
                continue;
            }
            std::string value;
            if (def->Value.Kind != TArgKind::None) {
                auto v = TakeOptionValue(args, i, def->Name, errors);
                if (!v)
                    continue;
                value = *v;
            }
            // Options are kept with their values and applied after the command is known, so they
            // may stand before or after it.
            options.emplace_back(def, value);
            continue;
        }
        positional.push_back(arg);
    }
    // The first positional is the command word.
    if (!positional.empty())
        for (const auto& k : CtlCommands())
            if (positional[0] == k.Name)
                r.Command = k.Command;
    // These requests need no command or arguments, so parsing stops here with the errors found so
    // far.
    if (r.Help || r.Version || !r.Completion.empty() || r.ManPage || r.ComNames)
        return r;
    if (positional.empty()) {
        errors.push_back("no command given (klvctl --help lists them)");
        return r;
    }
    if (r.Command == C::None) {
        std::vector<std::string> names;
        for (const auto& k : CtlCommands())
            names.push_back(k.Name);
        errors.push_back("unknown command: " + positional[0] + NearestOf(positional[0], names));
        return r;
    }
    const std::string name = CommandName(r.Command);
    // Cannot be null: r.Command was taken from the same table.
    const TCommandDef& command = *FindCommand(r.Command);

    // Positional arguments: LINK first (except scan, report and the firmware
    // file's check), then files.
    for (const auto& option : options)
        if (r.Command == C::Firmware && std::string_view(option.first->Name) == "--check")
            r.FirmwareCheck = true;
    // The arguments the command takes; the firmware file's check takes the
    // file alone.
    std::vector<TArgDef> want = command.Args;
    // --check drops the first argument, LINK, leaving the firmware file alone.
    if (r.FirmwareCheck)
        want.erase(want.begin());
    std::string synopsis = name;
    for (const auto& a : want)
        synopsis += std::string(" ") + a.Name;
    // Positional 0 is the command word, so this counts its arguments; positional is not empty
    // here.
    const std::size_t given = positional.size() - 1;
    if (given < want.size()) {
        // A device path in the LINK's place says so first.
        if (given >= 1 && want[0].Kind == TArgKind::Link && !positional[1].empty() &&
            positional[1][0] == '/')
            errors.push_back(name + ": " + DeviceAsLink(positional[1], r.Link, comDevices));
        // want[given] is the first argument missing, e.g. "FILE.cfg" for write given LINK only.
        errors.push_back(name + ": " + want[given].Name + " is missing (klvctl " + synopsis + ")");
        return r;
    }
    if (given > want.size()) {
        // Only the first surplus argument is named.
        errors.push_back(name + ": one argument too many: \"" + positional[want.size() + 1] +
                         "\" (klvctl " + synopsis + ")");
        return r;
    }
    std::size_t next = 1;
    // Every other command lists LINK first, so it is positional 1.
    if (r.Command != C::Scan && r.Command != C::Report && r.Command != C::Doctor &&
        !r.FirmwareCheck) {
        std::string error;
        const std::string& text = positional[next++];
        r.Target = ParseLinkArg(text, error);
        if (!r.Target && !text.empty() && text[0] == '/')
            errors.push_back(name + ": " + DeviceAsLink(text, r.Link, comDevices));
        else if (!r.Target)
            errors.push_back(name + ": " + error);
    }
    // Telegrams' second argument is the direction; the count check above ensures it exists.
    if (r.Command == C::Telegrams) {
        const std::string& dir = positional[next++];
        if (dir == "write")
            r.TelegramsWrite = true;
        else if (dir != "read")
            errors.push_back("telegrams: read or write, not \"" + dir + "\"");
    }
    // The argument left after LINK and the direction, if any, is the file.
    if (next < positional.size())
        r.File = positional[next];

    bool timeGiven = false, outputsGiven = false;
    for (const auto& option : options) {
        // Named, not bound: the lambda below captures the value.
        const auto& def = option.first;
        const auto& value = option.second;
        const std::string opt = def->Name;
        // An option whose list leaves out this command is refused; an empty list would allow every
        // command.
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
            // An empty name is reported but still stored.
            if (value.empty())
                errors.push_back("--password-file: empty file name");
            r.Net.PasswordFile = value;
        } else if (opt == "--known-ip") {
            if (IsIpv4Address(value))
                r.KnownIps.push_back(value);
            else
                errors.push_back("--known-ip: not an address: \"" + value + "\"");
        } else if (opt == "--pdf")
            r.PdfFile = value;
        else if (opt == "--lang") {
            if (value == "de" || value == "en")
                r.Lang = value;
            else
                errors.push_back("--lang: de or en: \"" + value + "\"");
        }
    }

    // These checks need every option read, so they come after the loop.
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
    // At least one interface setting must be given.
    if (r.Command == C::Net && !r.Net.Ip && !r.Net.NetMask && !r.Net.Gateway && !r.Net.TargetIp &&
        !r.Net.Dhcp && !r.Net.User && r.Net.PasswordFile.empty())
        errors.push_back("net: nothing to change (--ip, --mask, --gw, --target, --dhcp, "
                         "--no-dhcp, --user, --password-file)");
    if (r.Command == C::Report && r.PdfFile.empty())
        errors.push_back("report: --pdf OUT.pdf is needed");
    return r;
}
} // namespace

// The exit codes and their meanings, listed in order by the usage text.
const std::vector<TExitCodeDef>& CtlExitCodes() {
    static const std::vector<TExitCodeDef> codes = {
        {ecSuccess, "success"},
        {ecFailed, "the operation failed: a line the boot loader refused, a feature the module "
                   "lacks"},
        {ecRefused, "the command line was refused; nothing was sent"},
        {ecNoAnswer, "no module answered, or the link could not be opened"},
        {ecFileError, "a file could not be read or written, or its content is not what the "
                      "command needs (checked before the module hears anything)"},
        {ecMismatch, "the module holds something other than what was sent"},
        {ecInterrupted, "interrupted by SIGINT or SIGTERM between two commands; what reached the "
                        "module and what it holds was reported (a second signal ends klvctl at "
                        "once, killed by it)"},
    };
    return codes;
}

namespace {

// The line width of the usage text and the column where option help starts.
constexpr std::size_t kUsageWidth = 79;
constexpr std::size_t kOptionColumn = 26;

// The words of text in lines of at most kUsageWidth: the first line after
// `first`, the others indented.
std::string Wrapped(const std::string& text, std::size_t indent, std::string first) {
    // Greedy word wrapping; the first line's prefix counts toward the width, and a word longer
    // than the width stands alone on its line, unbroken.
    std::string out, line = std::move(first);
    std::size_t pos = 0;
    bool lineEmpty = true;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // A line that holds no word yet always takes the next word, so an overlong word cannot
        // loop.
        if (!lineEmpty && line.size() + 1 + word.size() > kUsageWidth) {
            out += line + "\n";
            line.assign(indent, ' ');
            lineEmpty = true;
        }
        line += (lineEmpty ? "" : " ") + word;
        lineEmpty = false;
    }
    return out + line + "\n";
}

std::string Indent(std::size_t n) {
    return std::string(n, ' ');
}

std::string OptionLines(const TOptionDef& o) {
    std::string head = std::string("  ") + o.Name;
    if (o.Value.Kind != TArgKind::None)
        head += std::string(" ") + o.Value.Name;
    // A head that would leave fewer than two blanks before the column puts the help on the next
    // line, starting at the column.
    if (head.size() + 2 > kOptionColumn)
        return head + "\n" + Wrapped(o.Help, kOptionColumn, Indent(kOptionColumn));
    return Wrapped(o.Help, kOptionColumn, head + Indent(kOptionColumn - head.size()));
}

std::string LinkUsage() {
    std::string out = "LINK: COM3, mac:02-00-00-01-02-03 or ip:192.168.0.20\nlink options:\n";
    for (const auto& o : CtlLinkOptions())
        out += OptionLines(o);
    out += "environment: KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT,\n"
           "             KLV_COM_MAP (as --com); LC_ALL, LC_MESSAGES, LANG (as --lang)\n";
    return out;
}

} // namespace

std::string ExitCodesUsage() {
    std::string out;
    for (const auto& e : CtlExitCodes())
        out += Wrapped(e.Help, 5, "  " + std::to_string(e.Code) + "  ");
    return out;
}

// For example "report FILE.cfg --pdf OUT.pdf [--lang de|en]": the name, its positional arguments,
// then every option the command takes, bracketed unless required.
std::string CommandSynopsis(const TCommandDef& command) {
    std::string out = command.Name;
    for (const auto& a : command.Args)
        out += std::string(" ") + a.Name;
    for (const auto& o : CtlOptions()) {
        if (std::find(o.Commands.begin(), o.Commands.end(), command.Command) == o.Commands.end())
            continue;
        std::string text = o.Name;
        if (o.Value.Kind != TArgKind::None)
            text += std::string(" ") + o.Value.Name;
        out += " " + (o.Required ? text : "[" + text + "]");
    }
    return out;
}

std::string CtlUsage() {
    std::string out = "usage: klvctl [link options] COMMAND ARGS... [options]\n"
                      "       klvctl COMMAND --help\n"
                      "commands:\n";
    for (const auto& c : CtlCommands()) {
        // Synopsis at indent 2 and help at indent 6, both wrapping to indent 6.
        out += Wrapped(CommandSynopsis(c), 6, Indent(2));
        out += Wrapped(c.Help, 6, Indent(6));
    }
    return out + LinkUsage() + "exit codes:\n" + ExitCodesUsage();
}

std::string CommandUsage(TCtlCommand command) {
    const TCommandDef* c = FindCommand(command);
    // A command not in the table gets the full usage.
    if (!c)
        return CtlUsage();
    // The first line has no prefix; wrapped lines indent 6.
    std::string out = Wrapped("usage: klvctl [link options] " + CommandSynopsis(*c), 6, "");
    out += Wrapped(c->Help, 2, Indent(2));
    std::string options;
    for (const auto& o : CtlOptions())
        if (std::find(o.Commands.begin(), o.Commands.end(), command) != o.Commands.end())
            options += OptionLines(o);
    if (!options.empty())
        out += "options:\n" + options;
    return out + LinkUsage() + "exit codes:\n" + ExitCodesUsage();
}

} // namespace klv::ctl
