// The configurator's command line and environment.
//
//   -debug or /debug          ServiceLog (the switch name is case-sensitive)
//   --data-dir DIR            ProgramDir, instead of the executable's folder
//   --no-splash               no splash window
//   --splash-ms N             minimum time of the splash (default 5000)
//   --broadcast ADDR          broadcast address of the network links
//   --mac-port N, --ip-port N, --discovery-port N
//                             UDP ports of the MAC link, the IP link and the
//                             discovery
//   --com N=DEVICE[,...]     COM port n is the device (repeatable; also
//                             KLV_COM_MAP); it wins over the devices found
//   --benchmark-startup       print the time from process start until the main
//                             window is shown, then quit
//
// The environment variables KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT and
// KLV_DISCOVERY_PORT set the same network values; the command line wins.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/link_state.h"
#include "link/net_options.h"
#include "shell/splash_gate.h"

namespace klv {

struct TShellOptions {
    bool ServiceLog = false;
    std::string DataDir;
    bool Splash = true;
    int SplashMs = kSplashMinimumMs;
    TNetConfig Net;
    std::string ComMap; // user COM entries "N=DEVICE,..." (--com, KLV_COM_MAP)
    bool BenchmarkStartup = false;
    bool Help = false;
    bool Version = false; // --version: print VersionText and end

    std::vector<std::string> Errors; // the program refuses to start
};

// True when an argument is the switch "debug" introduced by '-' or '/'.
bool HasDebugSwitch(const std::vector<std::string>& args);

// args without the program name.
TShellOptions ParseShellOptions(const std::vector<std::string>& args, const EnvLookup& env);

// The option summary printed by --help.
std::string ShellUsage();

} // namespace klv
