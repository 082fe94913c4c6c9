// What klvctl prints about a module: its identity, module number, watchdog
// and the eight channels it holds, in words for a person and as JSON for a
// script; the same for the scan's list of links.
#pragma once

#include <string>
#include <vector>

#include "core/model.h"
#include "ctl/json_writer.h"

namespace klv::ctl {

// English names of the channel functions (index = TChannelFunc).
std::string FunctionWord(std::uint8_t func);
// "2.5 s", "3 min": a time byte in its base.
std::string TimeWords(std::uint8_t value, std::uint8_t base);
// "off" or "2.5 s, outputs 0,7, ping".
std::string WatchdogWords(const TWatchdogSetting& wd);
// Sixteen hexadecimal digits of the record, in wire order.
std::string RecordHex(const TChannelRec& rec);

// The channels a module holds, one line each.
std::string ChannelWords(const TChannelBlock& channels);
std::string ModuleWords(const std::string& linkName, const TModuleConfig& model);
void ModuleJson(TJsonWriter& json, const std::string& linkName, const TModuleConfig& model);
void ChannelsJson(TJsonWriter& json, const char* key, const TChannelBlock& channels);

// Which channels differ, as "channel 2: function on-delay, expected off-delay".
std::vector<std::string> ChannelDifferences(const TChannelBlock& expected,
                                            const TChannelBlock& held);

struct TScanEntry {
    std::string Link;   // as LINK: "COM3", "mac:02-..."
    std::string Detail; // the device of a COM port, the sender address of a MAC answer
};
// `blocked`: COM ports with a device this user cannot use, Detail the reason.
std::string ScanWords(const std::vector<TScanEntry>& com, const std::vector<TScanEntry>& mac,
                      const std::vector<TScanEntry>& blocked = {});
void ScanJson(TJsonWriter& json, const std::vector<TScanEntry>& com,
              const std::vector<TScanEntry>& mac, const std::vector<TScanEntry>& blocked = {});

// The eight telegrams in hexadecimal, one line each.
std::string TelegramWords(const TTelegramTable& table);
void TelegramsJson(TJsonWriter& json, const TTelegramTable& table);

} // namespace klv::ctl
