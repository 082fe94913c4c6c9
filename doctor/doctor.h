// The connection doctor: why a module does not show up, and what to do.
//
// It looks at what this computer offers a module link (network interfaces
// with their addresses, serial devices with their drivers, permissions and
// holders, packet filter rules) and at what answers (a discovery on each
// interface's broadcast, the modules' own address settings, the known IP
// addresses, a read on every free serial device), and turns that into
// findings in plain words, each with what to do.
//
//   IDoctorProbe (the machine, or data in tests)
//     Interfaces, SerialDevices, FilterRules ─> plan ─> Probe(plan) ─> answers
//                                                                  └─> Diagnose ─> findings
//
// Plain C++ on data: the Qt adapter (doctor/qt_doctor_probe.h) fills the facts
// from the machine; tests hand them in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"
#include "ports/translator.h"

namespace klv {

// One IPv4 address of a network interface.
struct TNetInterface {
    std::string Name;      // "eth0"
    std::string Address;   // "192.168.0.7"
    int PrefixLength = 0;  // 24
    std::string Broadcast; // "192.168.0.255"; empty on loopback and point-to-point links
    bool Loopback = false;
    bool Up = true;
};

// What the permission reasoning needs about one device and one user: the
// device's owner, group and mode bits, and the groups of the user, both as
// this login session has them and as the group database lists them.
struct TDeviceAccessFacts {
    unsigned Mode = 0; // st_mode permission bits
    unsigned OwnerUid = 0;
    unsigned Gid = 0;
    std::string GroupName; // of Gid; its number when it has no name
    unsigned Uid = 0;      // the user who runs this program
    std::string UserName;
    std::vector<unsigned> SessionGroups; // primary and supplementary groups of this process
    std::vector<unsigned> ListedGroups;  // the group database's groups of the user
};

enum class TSerialAccess {
    Free,          // opens and nobody holds it
    NoPermission,  // the user may not open it
    GroupInactive, // in the group, but only since this session began
    NoGroup,       // no group gives access: only the owner or root may open it
    InUse,         // another program holds it
    NoUart,        // an on-board port without a UART behind it
    Console,       // the system console: nothing is sent there
    Gone,          // the device went away
};

// The verdict of the mode bits alone: Free, NoPermission, GroupInactive or
// NoGroup. Root passes every permission check, whatever the mode.
TSerialAccess JudgeDeviceAccess(const TDeviceAccessFacts& f);

struct TSerialDevice {
    std::string Device; // "/dev/ttyUSB0"
    int ComNumber = 0;  // 0: the COM map gives it none
    std::string Driver; // "ftdi_sio", "cdc_acm", "serial8250", empty when unknown
    std::string UsbIds; // "0403:6001" for a USB adapter
    bool Onboard = false;
    TSerialAccess Access = TSerialAccess::Free;
    TDeviceAccessFacts Facts; // for NoPermission, GroupInactive, NoGroup
    std::string Holder;       // InUse: "minicom (pid 4711)", empty when not visible
    bool HeldByUs = false;    // the configurator's own open link
};

// Where the discovery is sent: a broadcast address, and the interface it
// leaves by (empty when the address is not one of an interface).
struct TDiscoveryTarget {
    std::string Interface;
    std::string Broadcast;
    bool operator==(const TDiscoveryTarget&) const = default;
};

struct TDoctorPlan {
    std::vector<TDiscoveryTarget> Targets;
    std::vector<std::string> KnownIpsToTry;    // those inside the allowed range
    std::vector<std::string> KnownIpsNotTried; // outside it
    std::vector<std::string> SerialToProbe;    // free devices: a read is sent
    TNetConfig Net;
    int WindowMs = 3000;
};

// One answer to the discovery on one target, with the module's own address
// settings when it answered the settings query over the MAC link.
struct TDoctorAnswer {
    std::string MacText; // "002.075.076.000.000.001"
    std::string AnsweredFrom;
    std::string Interface; // the target's interface
    std::string Broadcast; // the target's address
    std::optional<std::array<int, 4>> Ip, NetMask;
    bool Dhcp = false;
};

struct TSerialAnswer {
    std::string Device;
    std::string FirstLine; // the first reply line the module sent
};

struct TDoctorResults {
    std::vector<TDoctorAnswer> Answers;
    std::vector<std::string> KnownIpsAnswered;
    std::vector<TSerialAnswer> SerialAnswers;
    std::vector<std::string> SendErrors; // "192.168.0.255: Network is unreachable"
};

// The machine, as the doctor sees it.
class IDoctorProbe {
  public:
    virtual ~IDoctorProbe() = default;
    virtual std::vector<TNetInterface> Interfaces() = 0;
    // Every serial device with its COM number, driver and access verdict.
    virtual std::vector<TSerialDevice> SerialDevices() = 0;
    // Runs the plan: discovery on every target, the settings query to each
    // module that answers, a probe of each known IP address and a read on
    // each serial device, all at once, for the plan's window.
    virtual TDoctorResults Probe(const TDoctorPlan& plan) = 0;
    // The packet filter's rules as text lines ("nft list ruleset",
    // "iptables -S"); empty when no tool is there or it may not be asked.
    // Asked after Probe, which may read them meanwhile.
    virtual std::vector<std::string> FilterRules() = 0;
};

struct TDoctorOptions {
    TNetConfig Net;
    std::vector<std::string> KnownIps;
    int WindowMs = 3000;
};

enum class TFindingLevel { Ok, Info, Action };

// One finding: a message id with its arguments (%1, %2, ...) and what to do,
// also a message id with arguments; Subject names what it is about ("COM3",
// "MAC 02-4B-4C-00-00-01", "192.168.0.20", "network").
struct TFinding {
    TFindingLevel Level = TFindingLevel::Info;
    std::string Kind; // stable key for scripts: "serial-no-permission", ...
    std::string Subject;
    std::string Text;
    std::vector<std::string> TextArgs;
    std::string Fix;
    std::vector<std::string> FixArgs;
};

struct TDoctorReport {
    std::vector<TNetInterface> Interfaces;
    std::vector<TSerialDevice> Serial;
    TDoctorPlan Plan;
    TDoctorResults Results;
    std::vector<TFinding> Findings;
    bool NeedsAction() const;
};

// Which broadcast addresses the discovery uses. With the product's
// broadcast address (255.255.255.255), each interface's own broadcast
// address; with any other address only that one, so that a run told to stay
// on loopback never leaves it.
std::vector<TDiscoveryTarget> DiscoveryTargets(const std::vector<TNetInterface>& interfaces,
                                               const TNetConfig& net);

// The plan of a run from the facts: targets, which known IP addresses are
// tried (with a broadcast address of one's own only those inside the
// subnets of its targets) and which serial devices get a read.
TDoctorPlan MakePlan(const std::vector<TNetInterface>& interfaces,
                     const std::vector<TSerialDevice>& serial, const TDoctorOptions& options);

// The findings from the facts and what answered.
std::vector<TFinding> Diagnose(const std::vector<TNetInterface>& interfaces,
                               const std::vector<TSerialDevice>& serial,
                               const std::vector<std::string>& filterRules, const TDoctorPlan& plan,
                               const TDoctorResults& results);

// The whole run on a probe.
TDoctorReport RunDoctor(IDoctorProbe& probe, const TDoctorOptions& options);

// The filter rules that drop or reject traffic to one of the ports, as they
// stand.
std::vector<std::string> DroppingRules(const std::vector<std::string>& rules,
                                       const std::vector<std::uint16_t>& ports);

// "a.b.c.d" -> four numbers; nullopt for anything else.
std::optional<std::array<int, 4>> ParseIpv4(std::string_view text);
bool InSubnet(const std::array<int, 4>& address, const std::array<int, 4>& network,
              int prefixLength);
// The interface settings reply "C" + DHCP digit + 16 three-digit numbers:
// DHCP, IP address and net mask; nullopt when it is not one.
struct TCReply {
    bool Dhcp = false;
    std::array<int, 4> Ip{}, NetMask{};
};
std::optional<TCReply> ParseSettingsReply(std::string_view payload);

// A finding's text and fix in the translator's language, arguments filled in.
std::string FindingText(const ITranslator& tr, const TFinding& f);
std::string FindingFix(const ITranslator& tr, const TFinding& f);
// "%1 ... %2" with the arguments in place.
std::string FillArgs(std::string text, const std::vector<std::string>& args);

// What was looked at, a line each: the interfaces with their addresses and
// broadcast addresses, the serial devices with COM number, driver and USB
// ids, where the discovery went. Headings end with ':'; the lines under them
// are indented.
std::vector<std::string> DoctorInventory(const ITranslator& tr, const TDoctorReport& report);

// The report in words, one paragraph per finding, the level first, then
// what was looked at.
std::string DoctorWords(const ITranslator& tr, const TDoctorReport& report);

} // namespace klv
