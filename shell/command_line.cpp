#include "shell/command_line.h"

#include "link/com_port_map.h"

#include "files/ini_file.h"

namespace klv {

namespace {

constexpr int kSplashMsLimit = 600000;

bool IsDebugSwitch(const std::string& arg) {
    return arg == "-debug" || arg == "/debug";
}

// "--name=value" or "--name" followed by the value in the next argument.
std::optional<std::string> TakeValue(const std::vector<std::string>& args, std::size_t& i,
                                     const std::string& name, TShellOptions& out) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    if (i + 1 >= args.size()) {
        out.Errors.push_back(name + " needs a value");
        return std::nullopt;
    }
    return args[++i];
}

bool Matches(const std::string& arg, const std::string& name) {
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                           arg[name.size()] == '=');
}

void SetBroadcast(TShellOptions& out, const std::string& value, const std::string& source) {
    if (IsIpv4Address(value))
        out.Net.BroadcastAddress = value;
    else
        out.Errors.push_back(source + ": not an IPv4 address: \"" + value + "\"");
}

void SetPort(TShellOptions& out, std::uint16_t& port, const std::string& value,
             const std::string& source) {
    if (auto p = ParsePort(value))
        port = *p;
    else
        out.Errors.push_back(source + ": not a port number 1..65535: \"" + value + "\"");
}

// The options of the window system layer (Qt's own, such as "-platform
// offscreen"), which the application object takes out of the arguments:
// the number of arguments they take up at i, 0 for any other argument.
int WindowSystemOption(const std::vector<std::string>& args, std::size_t i) {
    static const char* const withValue[] = {
        "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
        "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
        "-display",     "-geometry",           "-name",          "-title",  "-qmljsdebugger"};
    static const char* const flags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    const std::string& arg = args[i];
    for (const char* f : flags)
        if (arg == f)
            return 1;
    for (const char* o : withValue) {
        const std::string name(o);
        if (arg == name)
            return i + 1 < args.size() ? 2 : 1;
        if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
            arg[name.size()] == '=')
            return 1;
    }
    return 0;
}

} // namespace

bool HasDebugSwitch(const std::vector<std::string>& args) {
    for (const auto& arg : args)
        if (IsDebugSwitch(arg))
            return true;
    return false;
}

bool IsIpv4Address(const std::string& text) {
    int parts = 0;
    std::size_t pos = 0;
    while (true) {
        const auto dot = text.find('.', pos);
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
    return parts == 4;
}

std::optional<std::uint16_t> ParsePort(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    const auto value = ParseDecimalInt32(text);
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

namespace {
// COM port entries "N=DEVICE[,N=DEVICE...]"; later entries win.
void AddComEntries(TShellOptions& out, const std::string& value, const char* source) {
    ComPortMap probe;
    const std::string error = probe.AddUserEntries(value);
    if (!error.empty()) {
        out.Errors.push_back(std::string(source) + ": " + error);
        return;
    }
    if (!out.ComMap.empty())
        out.ComMap += ",";
    out.ComMap += value;
}
} // namespace

TShellOptions ParseShellOptions(const std::vector<std::string>& args, const EnvLookup& env) {
    TShellOptions out;
    out.ServiceLog = HasDebugSwitch(args);

    // The environment first, so that the command line overrides it.
    if (env) {
        if (auto v = env("KLV_BROADCAST"))
            SetBroadcast(out, *v, "KLV_BROADCAST");
        if (auto v = env("KLV_MAC_PORT"))
            SetPort(out, out.Net.MacPort, *v, "KLV_MAC_PORT");
        if (auto v = env("KLV_IP_PORT"))
            SetPort(out, out.Net.IpPort, *v, "KLV_IP_PORT");
        if (auto v = env("KLV_DISCOVERY_PORT"))
            SetPort(out, out.Net.DiscoveryPort, *v, "KLV_DISCOVERY_PORT");
        if (auto v = env("KLV_COM_MAP"))
            AddComEntries(out, *v, "KLV_COM_MAP");
    }

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsDebugSwitch(arg))
            continue;
        if (Matches(arg, "--data-dir")) {
            if (auto v = TakeValue(args, i, "--data-dir", out)) {
                if (v->empty())
                    out.Errors.push_back("--data-dir: empty folder name");
                else
                    out.DataDir = *v;
            }
        } else if (arg == "--no-splash") {
            out.Splash = false;
        } else if (Matches(arg, "--splash-ms")) {
            if (auto v = TakeValue(args, i, "--splash-ms", out)) {
                const auto ms = ParseDecimalInt32(*v);
                if (ms && *ms >= 0 && *ms <= kSplashMsLimit)
                    out.SplashMs = *ms;
                else
                    out.Errors.push_back("--splash-ms: not a time 0.." +
                                         std::to_string(kSplashMsLimit) + ": \"" + *v + "\"");
            }
        } else if (Matches(arg, "--broadcast")) {
            if (auto v = TakeValue(args, i, "--broadcast", out))
                SetBroadcast(out, *v, "--broadcast");
        } else if (Matches(arg, "--com")) {
            if (auto v = TakeValue(args, i, "--com", out))
                AddComEntries(out, *v, "--com");
        } else if (Matches(arg, "--mac-port")) {
            if (auto v = TakeValue(args, i, "--mac-port", out))
                SetPort(out, out.Net.MacPort, *v, "--mac-port");
        } else if (Matches(arg, "--ip-port")) {
            if (auto v = TakeValue(args, i, "--ip-port", out))
                SetPort(out, out.Net.IpPort, *v, "--ip-port");
        } else if (Matches(arg, "--discovery-port")) {
            if (auto v = TakeValue(args, i, "--discovery-port", out))
                SetPort(out, out.Net.DiscoveryPort, *v, "--discovery-port");
        } else if (Matches(arg, "--screenshot")) {
            if (auto v = TakeValue(args, i, "--screenshot", out))
                out.ScreenshotFile = *v;
        } else if (arg == "--benchmark-startup") {
            out.BenchmarkStartup = true;
        } else if (arg == "--help" || arg == "-h") {
            out.Help = true;
        } else if (arg == "--version") {
            out.Version = true;
        } else if (const int taken = WindowSystemOption(args, i); taken > 0) {
            i += static_cast<std::size_t>(taken - 1); // for the window system, not for us
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A mistyped option (--brodcast) must not start the program with
            // the product's defaults, broadcasting into the wrong network.
            out.Errors.push_back("unknown option: " + arg);
        }
        // Other arguments are ignored, as the switch "debug" is looked for
        // among arbitrary arguments.
    }
    return out;
}

std::string ShellUsage() {
    return "usage: klvset [options]\n"
           "  -debug, /debug          the service tab and the serial trace in its list\n"
           "  --data-dir DIR          settings and stores in DIR (default: beside the\n"
           "                          program when writable, else the per-user folder)\n"
           "  --broadcast ADDR        broadcast address of the MAC link and the discovery\n"
           "                          (default 255.255.255.255)\n"
           "  --mac-port N            UDP port of the MAC link (default 65300)\n"
           "  --ip-port N             UDP port of the IP link (default 65100)\n"
           "  --discovery-port N      UDP port of the discovery (default 65535)\n"
           "  --com N=DEVICE[,...]    give a serial device the number COM N\n"
           "  --no-splash             start without the splash\n"
           "  --splash-ms N           the splash's minimum time in ms (default 5000)\n"
           "  --screenshot FILE       draw the main window into a PNG file and end\n"
           "  --benchmark-startup     print the start-up time and end\n"
           "  --version               print the version and end\n"
           "  -h, --help              this text\n"
           "environment: KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT,\n"
           "             KLV_COM_MAP (as --com)\n"
           "COM ports: USB adapters (ttyUSB, ttyACM) are numbered first, then the on-board\n"
           "ttyS ports; --com entries (for example 3=/dev/ttyUSB1) take their number.\n";
}

} // namespace klv
