// Which module the configurator talks to and how: the link kind and the
// addresses that frame every command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model.h"

namespace klv {

// Where the network links send. The defaults are the product's; tests and the
// demo override them so that nothing leaves the loopback network.
struct TNetConfig {
    std::string BroadcastAddress = "255.255.255.255";
    std::uint16_t MacPort = 65300;
    std::uint16_t IpPort = 65100;
    std::uint16_t DiscoveryPort = 65535;
};

// Which link to open: a COM port, a module by its MAC (the discovery's MacText
// "002.000.000.001.002.003") or a module at an IP address. The link menus
// carry one per entry; klvctl makes one from its LINK argument.
struct TLinkTarget {
    TLinkKind Kind = lkNone;
    int ComPort = 0;     // lkSerial: 1..128
    std::string MacText; // lkMac
    std::string Ip;      // lkIp: "192.168.0.20"
    static TLinkTarget Serial(int comPort) { return {lkSerial, comPort, {}, {}}; }
    static TLinkTarget Mac(std::string macText) { return {lkMac, 0, std::move(macText), {}}; }
    static TLinkTarget IpAddress(std::string ip) { return {lkIp, 0, {}, std::move(ip)}; }
    bool operator==(const TLinkTarget&) const = default;
};

// One answer to the MAC discovery: the responder's MacText and the address
// the answer came from. The answer carries nothing more; the module's name
// and model are known only once a link to it is opened.
struct TDiscoveredModule {
    std::string MacText;
    std::string AnsweredFrom;
    bool operator==(const TDiscoveredModule&) const = default;
};

// The discovery list's line for an answer, "MAC;IP"; the list is kept in
// the order of these lines.
std::string DiscoveryLine(const TDiscoveredModule& m);

struct TLinkState {
    TLinkKind LinkKind = lkNone;
    int ComPortNumber = 0;
    std::string ComPortName; // "\\.\COM3"
    std::string MacText;     // "002.000.000.001.002.003"
    std::string MacPrefix;   // "002000000001002003"
    std::string PeerIp;
    std::uint16_t PeerPort = 65100;
    bool IpReplySeen = false;
    bool MacScanActive = false;
    bool LoaderIpFallback = false;
    std::string MenuMacText; // menu form of the last converted MAC text
    // The COM ports the last link scan found, in the order of their numbers.
    std::vector<int> ComPorts;
    // The answers of the last MAC discovery, in the order of DiscoveryLine.
    std::vector<TDiscoveredModule> Discovered;
};

inline constexpr std::size_t kMacPrefixLength = 18;

// "\\.\COM3" -> "COM3": the device name without its leading four characters.
std::string ComPortShortName(std::string_view deviceName);
// "\\.\COM" + n
std::string ComPortName(int n);

// MacText with every '.' removed.
std::string MacTextToPrefix(std::string_view macText);

// "002.000.000.001.002.003" -> "02-00-00-01-02-03". nullopt when one of the
// first six parts is not a decimal number (the conversion error).
std::optional<std::string> MacToMenuText(std::string_view macText);
// "02-00-00-01-02-03" -> "002.000.000.001.002.003"; nullopt when a part is not
// hexadecimal.
std::optional<std::string> MenuTextToMac(std::string_view menuText);

} // namespace klv
