// What a module holds against a configuration file, field by field: the
// name, each channel's function, inputs, negation, times and bases, the
// automatic message mode and interval, the other channels' extra byte, and
// the communication watchdog when one is asked for.
//
// The wanted state is what a module that took the file reports after a
// write: the channels as the editor normalises them, channel 0's mode
// outside its range sent as "standard", and an interval outside the list
// left as the module holds it (the write sends the module's own then).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "ctl/json_writer.h"
#include "files/config_file.h"

namespace klv::ctl {

struct TConfigTarget {
    std::string Name; // single-byte, as the module holds it (at most 20 characters)
    TChannelBlock Channels = DefaultChannelBlock();
    // Whether the file's interval is one of the list's: a write then sends
    // it; otherwise channel 1's extra byte is not compared.
    bool IntervalGiven = true;
    std::optional<TWatchdogSetting> Watchdog;
};

// nameUtf8: --name or the file's name; watchdog: the options' setting, if any.
TConfigTarget TargetFromFile(const TConfigFileRec& rec, const std::string& nameUtf8,
                             std::optional<TWatchdogSetting> watchdog);

struct TFieldDiff {
    std::string Field;  // "name", "A2 function", "automatic message interval", "watchdog"
    int Output = -1;    // the channel a field belongs to, -1 for none
    std::string Module; // what the module holds, in words
    std::string Wanted; // what the file (and the options) want, in words
};

// Every field that differs, channels in order after the name; the watchdog
// last, and only when the target has one. network: the watchdog's ping flag is
// compared on MAC and IP links only (the serial link keeps the module's).
std::vector<TFieldDiff> ConfigDifferences(const TModuleConfig& held, const TConfigTarget& want,
                                          bool network);

// Whether any difference lies in the channel records (a full write is then
// needed; the name alone has its own short command).
bool ChannelsDiffer(const std::vector<TFieldDiff>& diffs);

// "  A2 function: module none, file on-delay", one line each.
std::string DiffWords(const std::vector<TFieldDiff>& diffs);
// An array of {"field", "output" (channels only), "module", "file"}.
void DiffJson(TJsonWriter& json, const char* key, const std::vector<TFieldDiff>& diffs);
// "name, A2 function": the fields only, with the separator between them.
std::string DiffFieldList(const std::vector<TFieldDiff>& diffs, std::string_view separator = ", ");

} // namespace klv::ctl
