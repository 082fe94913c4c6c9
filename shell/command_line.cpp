#include "shell/command_line.h"

#include "files/ini_file.h"

namespace klv {

namespace {

constexpr int kSplashMsLimit = 600000;

bool IsDebugSwitch(const std::string& arg) {
    return arg == "-debug" || arg == "/debug";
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

TShellOptions ParseShellOptions(const std::vector<std::string>& args, const EnvLookup& env) {
    TShellOptions out;
    out.ServiceLog = HasDebugSwitch(args);

    // The environment first, so that the command line overrides it.
    TLinkOptions link;
    ReadLinkEnvironment(env, link, out.Errors);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsDebugSwitch(arg))
            continue;
        if (TakeLinkOption(args, i, link, out.Errors)) {
            continue;
        } else if (OptionMatches(arg, "--data-dir")) {
            if (auto v = TakeOptionValue(args, i, "--data-dir", out.Errors)) {
                if (v->empty())
                    out.Errors.push_back("--data-dir: empty folder name");
                else
                    out.DataDir = *v;
            }
        } else if (arg == "--no-splash") {
            out.Splash = false;
        } else if (OptionMatches(arg, "--splash-ms")) {
            if (auto v = TakeOptionValue(args, i, "--splash-ms", out.Errors)) {
                const auto ms = ParseDecimalInt32(*v);
                if (ms && *ms >= 0 && *ms <= kSplashMsLimit)
                    out.SplashMs = *ms;
                else
                    out.Errors.push_back("--splash-ms: not a time 0.." +
                                         std::to_string(kSplashMsLimit) + ": \"" + *v + "\"");
            }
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
    out.Net = link.Net;
    out.ComMap = link.ComMap;
    return out;
}

std::string ShellUsage() {
    return "usage: klvset [options]\n"
           "  -debug, /debug          the service tab and the serial trace in its list\n"
           "  --data-dir DIR          settings and stores in DIR (default: beside the\n"
           "                          program when writable, else the per-user folder)\n" +
           LinkOptionsUsage() +
           "  --no-splash             start without the splash\n"
           "  --splash-ms N           the splash's minimum time in ms (default 5000)\n"
           "  --benchmark-startup     print the start-up time and end\n"
           "  --version               print the version and end\n"
           "  -h, --help              this text\n"
           "environment: KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT,\n"
           "             KLV_COM_MAP (as --com)\n"
           "COM ports: USB adapters (ttyUSB, ttyACM) are numbered first, then the on-board\n"
           "ttyS ports; --com entries (for example 3=/dev/ttyUSB1) take their number.\n";
}

} // namespace klv
