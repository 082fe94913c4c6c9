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
#include <map>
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
    bool Help = false; // with a command: that command's help
    bool Version = false;
    std::string Completion; // --completion bash: the completion script (build time)
    bool ManPage = false;   // --man-page: the manual page in roff (build time)
    bool ComNames = false;  // --com-names: the COM names of this machine (completion)

    std::string File;                // write, telegrams, firmware, report: the file
    std::string SaveFile;            // read --save
    std::optional<std::string> Name; // write --name
    bool Verify = false;             // write --verify
    std::string PdfFile;             // report --pdf
    std::string Lang = "de";         // scan, report --lang, else the locale's: "de" or "en"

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

// What a positional argument or an option's value is: the usage texts, the
// manual page and the shell completion are made from these tables.
enum class TArgKind {
    None,  // an option without a value
    Link,  // COM3, mac:..., ip:...
    File,  // a file name
    Word,  // one of Words
    Value, // anything else (an address, a time)
};

struct TArgDef {
    const char* Name; // "LINK", "FILE.cfg", "read|write"
    TArgKind Kind;
    const char* Words = ""; // Word: the words, separated by blanks
};

struct TCommandDef {
    const char* Name;
    TCtlCommand Command;
    std::vector<TArgDef> Args;
    const char* Help; // what it does, in one or two sentences
};

struct TOptionDef {
    const char* Name;
    TArgDef Value;                     // Kind None: no value
    std::vector<TCtlCommand> Commands; // empty: every command
    const char* Help;
    bool Required = false; // the command needs it (watchdog --time, report --pdf)
};

struct TExitCodeDef {
    int Code;
    const char* Help;
};
const std::vector<TExitCodeDef>& CtlExitCodes();

const std::vector<TCommandDef>& CtlCommands();
const std::vector<TOptionDef>& CtlOptions();
// klvset's link options as klvctl takes them, with --version and --help.
const std::vector<TOptionDef>& CtlLinkOptions();
const TCommandDef* FindCommand(TCtlCommand command);

// `comDevices`: the serial devices found and their COM numbers, so that a
// device path given as LINK is answered with its COM name or a free number.
TCtlRequest ParseCtlArgs(const std::vector<std::string>& args, const EnvLookup& env,
                         const std::map<int, std::string>& comDevices = {});

std::string CtlUsage();
// klvctl COMMAND --help: the command's synopsis, its options, LINK and the
// exit codes.
std::string CommandUsage(TCtlCommand command);
// "read LINK [--json] [--save FILE.cfg]".
std::string CommandSynopsis(const TCommandDef& command);
// The exit codes, one line each: "  4  file error: ...".
std::string ExitCodesUsage();

// The command's word on the command line: "write".
std::string CtlCommandName(TCtlCommand command);

// "2.5" -> 25 tenths; "0" and "off" -> 0. Steps of 0.5 s up to 20.0 s, as the
// watchdog dialog offers them.
std::optional<int> ParseWatchdogTime(const std::string& text);
// "0,7" -> bit 0 and bit 7.
std::optional<std::uint8_t> ParseOutputList(const std::string& text);
// A variant key: port letter A, S, E or U; output letter A, L or R; housing
// digit 0 or 1. Lower case is taken as upper case.
std::optional<std::string> ParseVariantKey(const std::string& text);

} // namespace klv::ctl
