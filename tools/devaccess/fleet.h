// The simulated devices behind the stand-in device-access components: a fleet
// read from a text file (RT417_FLEET), one device per line, and the scripted
// outcomes of connecting, loading and commands. Plain logic, no I/O besides
// reading the file and checking that a file to load exists.
//
//   # VexOS devices, fixed-firmware device servers and serial loaders
//   vexos  mac=00-50-C2-00-00-01 ip=127.0.0.11 version="VexOS 2.3" comment="Bench" appstate=2
//   server mac=00-50-C2-00-01-01 ip=127.0.0.21 version="1.07" text1=RT417 text2="Port 1"
//          direct=1 password=secret reply=D
//   serial port=COM3 load=1223
//
// Keys besides the data: connect=0|5|fail (forced connect result), load=0|1223|fail,
// progress=0,50,100 (load progress steps), refuse=bin,vpc (file extensions
// LoadFile refuses), reply=A|D|... (first reply character to every command),
// from=N and until=N (the refresh passes in which the device is present:
// it appears at pass N, vanishes after pass N).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devaccess {

enum class TKind { VexOS, Server, Serial };

struct TDevice {
    TKind Kind = TKind::VexOS;
    int Id = 0; // per kind, from 1 in file order
    std::string Mac, Ip, Version, Comment, Text1, Text2, Password, Port;
    int AppState = 0;
    bool Direct = true;
    int From = 1, Until = 0; // Until 0: never vanishes
    std::optional<int> Connect, Load;
    std::vector<int> Progress = {0, 25, 50, 75, 100};
    std::vector<std::string> Refuse;
    std::string Reply;
    std::string NewMac; // set by "H", taken as the MAC at the next reboot

    bool PresentInPass(int pass) const { return pass >= From && (Until == 0 || pass <= Until); }
};

struct TOutcome {
    int Code = 0;
    std::string Text;
};

struct TReply {
    int Code = 0;
    std::string Status;
    std::string Reply;
};

// Connect failure codes of the stand-ins (any code but 0 and 5 is a failure).
inline constexpr int kConnectNoDevice = 10060;
inline constexpr int kConnectRefused = 10061;
inline constexpr int kLoadFailed = 31;
inline constexpr int kCommandFailed = 1;

class TFleet {
  public:
    // Parses a fleet; on a malformed line `error` names it and the fleet is empty.
    static TFleet Parse(std::string_view text, std::string* error = nullptr);
    // The fleet of the file named by RT417_FLEET (empty without one), read once
    // per process and shared by every component.
    static TFleet& Shared();

    std::vector<std::shared_ptr<TDevice>> Devices;

    std::shared_ptr<TDevice> Find(TKind kind, int id) const;
    // The device a target text addresses ("MAC", "IP", "password@address",
    // "COM3"), among the kinds a component talks to.
    std::shared_ptr<TDevice> ByTarget(std::string_view target, bool serial) const;

    // Connecting to a target: 0, 5 (password missing or wrong), or a failure.
    TOutcome ConnectTo(std::string_view target, bool serial) const;
    // A command text sent to the connected device (nullptr: broadcast target).
    TReply Command(const std::shared_ptr<TDevice>& device, std::string_view command);
    // LoadFile: false when the file is refused (missing, or its extension refused).
    static bool Accepts(const TDevice& device, std::string_view path, int kind);
    static TOutcome LoadResult(const TDevice& device);
};

// "secret@127.0.0.21" -> ("secret", "127.0.0.21"); no at sign: no password.
std::pair<std::optional<std::string>, std::string> SplitTarget(std::string_view target);

} // namespace devaccess
