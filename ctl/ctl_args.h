// klvctl's command line: one command, its LINK and files, its options, and
// the link options the configurator takes (broadcast address, ports, COM map).
//
//   klvctl [link options] COMMAND ARGS... [options]
//
// Plain data: the request says what to do; nothing is opened or read here
// except that a password is never taken from the command line itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ctl/link_arg.h"
#include "link/net_options.h"

namespace klv::ctl {

enum class TCtlCommand {
    None,
    Scan,
    Read,
    Write,
    Clear,
    Watchdog,
    Telegrams,
    Firmware,
    Net,
    Report,
    Doctor,
};

// The settings the net command changes; an address not given keeps what the
// interface module reported.
struct TNetRequest {
    std::optional<std::array<int, 4>> Ip, NetMask, Gateway, TargetIp;
    std::optional<bool> Dhcp;
    std::optional<std::string> User;
    std::string PasswordFile; // read when the command runs, never echoed
};

struct TCtlRequest {
    TCtlCommand Command = TCtlCommand::None;
    TLinkOptions Link;
    std::optional<TLinkTarget> Target;
    bool Json = false;
    bool Help = false;
    bool Version = false;

    std::string File;                // write, telegrams, firmware, report: the file
    std::string SaveFile;            // read --save
    std::optional<std::string> Name; // write --name
    bool Verify = false;             // write --verify
    std::string PdfFile;             // report --pdf
    std::string Lang = "de";         // report --lang: the window's language codes

    std::string Key = "AA0"; // clear: the reset dialog's choices all "Auto", housing 0
    bool KeyOnly = false;

    int WatchdogTenths = 0;           // watchdog --time, in tenths of a second
    std::uint8_t WatchdogOutputs = 0; // --outputs, bit i = output Ai
    bool WatchdogPing = false;

    bool TelegramsWrite = false; // telegrams read|write

    bool FirmwareCheck = false; // firmware --check FILE: the file only, no link

    TNetRequest Net;

    std::vector<std::string> KnownIps; // doctor --known-ip, repeatable

    std::vector<std::string> Errors; // refused: nothing is done
};

TCtlRequest ParseCtlArgs(const std::vector<std::string>& args, const EnvLookup& env);

std::string CtlUsage();

// "2.5" -> 25 tenths; "0" and "off" -> 0. Steps of 0.5 s up to 20.0 s, as the
// watchdog dialog offers them.
std::optional<int> ParseWatchdogTime(const std::string& text);
// "0,7" -> bit 0 and bit 7.
std::optional<std::uint8_t> ParseOutputList(const std::string& text);
// A variant key: port letter A, S, E or U; output letter A, L or R; housing
// digit 0 or 1. Lower case is taken as upper case.
std::optional<std::string> ParseVariantKey(const std::string& text);

} // namespace klv::ctl
