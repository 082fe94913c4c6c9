// The link options every program of the set takes: the broadcast address and
// the UDP ports of the network links, and the COM map. Both klvset and klvctl
// read them here, from the environment first and then from the command line,
// which wins.
//
//   --broadcast ADDR          broadcast address of the MAC link and the discovery
//   --mac-port N, --ip-port N, --discovery-port N
//   --com N=DEVICE[,...]      COM port n is the device (repeatable)
//   KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT, KLV_COM_MAP
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/link_state.h"

namespace klv {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

struct TLinkOptions {
    TNetConfig Net;
    std::string ComMap; // user COM entries "N=DEVICE,..."
};

// "a.b.c.d" with four decimal parts of 0..255.
bool IsIpv4Address(const std::string& text);
// A decimal port number 1..65535.
std::optional<std::uint16_t> ParsePort(const std::string& text);

// "--name=value" or "--name" (the value then follows as the next argument).
bool OptionMatches(const std::string& arg, const std::string& name);
// The value of the option at args[i], advancing i past a separate value; an
// error is added when the value is missing.
std::optional<std::string> TakeOptionValue(const std::vector<std::string>& args, std::size_t& i,
                                           const std::string& name,
                                           std::vector<std::string>& errors);

// The environment's link values into out; a value that cannot be read is an
// error naming the variable and leaves the default.
void ReadLinkEnvironment(const EnvLookup& env, TLinkOptions& out, std::vector<std::string>& errors);
// When args[i] is a link option, takes it (and its value) and returns true.
bool TakeLinkOption(const std::vector<std::string>& args, std::size_t& i, TLinkOptions& out,
                    std::vector<std::string>& errors);

// The lines of a usage text that describe the link options.
std::string LinkOptionsUsage();

} // namespace klv
