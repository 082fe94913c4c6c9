/*
 * Compares what a module reports against a target built from a configuration file and puts each
 * differing field into words. TargetFromFile builds the target from the file record, the chosen
 * name and any watchdog setting. ConfigDifferences then walks the name, each channel's fields and
 * the watchdog, and yields TFieldDiff records holding the module's and the file's values as text.
 * The remaining functions only read that list: they print it as lines, as a JSON array or as a
 * field list, and ChannelsDiffer reports whether any entry belongs to a channel.
 */
#include "ctl/config_diff.h"

#include "core/ansi_text.h"
#include "core/text.h"
#include "ctl/module_words.h"

namespace klv::ctl {

namespace {

std::string OnOff(bool b) {
    return b ? "yes" : "no";
}

// Each set bit i becomes "Ei", comma-joined from bit 0 up; for example mask 0x05 gives "E0,E2",
// and mask 0 gives "none".
std::string InputWords(std::uint8_t mask) {
    std::string out;
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i))
            out += (out.empty() ? "E" : ",E") + std::to_string(i);
    return out.empty() ? "none" : out;
}

std::string ModeWords(std::uint8_t mode) {
    switch (mode) {
    case amStandard:
        return "standard";
    case amAllOff:
        return "all off";
    case amTelegram:
        return "data telegram";
    case amOutputsOff:
        return "outputs off";
    default:
        // A byte outside the four known modes is shown with its number rather than refused, since
        // it is what the module reported.
        return "invalid(" + std::to_string(mode) + ")";
    }
}

std::string IntervalWords(std::uint8_t index) {
    if (index < kAutoMsgIntervals.size())
        return std::string(kAutoMsgIntervals[index]);
    return "invalid(" + std::to_string(index) + ")";
}

// A name as the module shows it: up to its first NUL, without trailing
// blanks (the IP link clears a name with one blank).
std::string NameKey(std::string_view name) {
    // With no NUL, find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(name);
}

// Equal when the times match and, if the watchdog is on, the outputs match too; the ping flag
// counts only on a network link.
bool SameWatchdog(const TWatchdogSetting& held, const TWatchdogSetting& want, bool network) {
    if (held.WatchdogTime != want.WatchdogTime)
        return false;
    // The times are equal here, so zero means both sides are off and their outputs and ping do not
    // matter.
    if (want.WatchdogTime == 0)
        return true;
    return held.WatchdogOutputs == want.WatchdogOutputs &&
           (!network || held.WatchdogPing == want.WatchdogPing);
}

} // namespace

TConfigTarget TargetFromFile(const TConfigFileRec& rec, const std::string& nameUtf8,
                             std::optional<TWatchdogSetting> watchdog) {
    TConfigTarget t;
    // The name is cut to kModuleNameMaxSent characters while still UTF-8, so a multi-byte
    // character is never split before conversion.
    t.Name = Utf8ToAnsi(Utf8Left(nameUtf8, kModuleNameMaxSent));
    t.Channels = rec.Channels;
    if (t.Channels[0].Extra() >= kAutoMsgModeCount)
        t.Channels[0].Extra() = amStandard;
    // Taken from the file's byte before NormaliseChannelRec runs on the channels.
    t.IntervalGiven = t.Channels[1].Extra() < kAutoMsgIntervals.size();
    for (int i = 0; i < kChannelCount; ++i)
        NormaliseChannelRec(t.Channels[static_cast<std::size_t>(i)], i);
    t.Watchdog = watchdog;
    return t;
}

std::vector<TFieldDiff> ConfigDifferences(const TModuleConfig& held, const TConfigTarget& want,
                                          bool network) {
    std::vector<TFieldDiff> out;
    // Both names go through NameKey, so NUL padding or trailing blanks on either side are no
    // difference.
    const std::string heldName = NameKey(held.Identity.ModuleName);
    const std::string wantName = NameKey(want.Name);
    if (heldName != wantName)
        out.push_back({"name", -1, AnsiToUtf8(heldName), AnsiToUtf8(wantName)});
    for (int i = 0; i < kChannelCount; ++i) {
        const TChannelRec& h = held.ModuleChannels[static_cast<std::size_t>(i)];
        const TChannelRec& w = want.Channels[static_cast<std::size_t>(i)];
        // The field prefix, "A2 " for channel 2.
        const std::string a = "A" + std::to_string(i) + " ";
        auto add = [&](const std::string& field, std::string m, std::string f) {
            out.push_back({a + field, i, std::move(m), std::move(f)});
        };
        if (h.Func() != w.Func())
            add("function", FunctionWord(h.Func()), FunctionWord(w.Func()));
        if (h.InputMask() != w.InputMask())
            add("inputs", InputWords(h.InputMask()), InputWords(w.InputMask()));
        if (h.Negate() != w.Negate())
            add("negated", OnOff(h.Negate() != 0), OnOff(w.Negate() != 0));
        if (h.T1Value() != w.T1Value() || h.T1Base() != w.T1Base())
            add("T1", TimeWords(h.T1Value(), h.T1Base()), TimeWords(w.T1Value(), w.T1Base()));
        if (h.T2Value() != w.T2Value() || h.T2Base() != w.T2Base())
            add("T2", TimeWords(h.T2Value(), h.T2Base()), TimeWords(w.T2Value(), w.T2Base()));
        // The extra byte means something else per channel: channel 0's mode, channel 1's interval
        // (skipped when the file gave none in the list), a plain number for the rest.
        if (h.Extra() == w.Extra())
            continue;
        if (i == 0)
            out.push_back(
                {"automatic message mode", 0, ModeWords(h.Extra()), ModeWords(w.Extra())});
        else if (i == 1 && want.IntervalGiven)
            out.push_back({"automatic message interval", 1, IntervalWords(h.Extra()),
                           IntervalWords(w.Extra())});
        else if (i > 1)
            add("extra byte", std::to_string(h.Extra()), std::to_string(w.Extra()));
    }
    if (want.Watchdog) {
        // A module without the watchdog feature shows as a difference, with its firmware number in
        // the module's column.
        if (!held.Features.ffWatchdog)
            out.push_back(
                {"watchdog", -1,
                 "not supported (firmware " + std::to_string(held.Identity.FirmwareNumber) + ")",
                 WatchdogWords(*want.Watchdog)});
        else if (!SameWatchdog(held.Watchdog, *want.Watchdog, network))
            out.push_back(
                {"watchdog", -1, WatchdogWords(held.Watchdog), WatchdogWords(*want.Watchdog)});
    }
    return out;
}

bool ChannelsDiffer(const std::vector<TFieldDiff>& diffs) {
    // Channel entries carry their channel number; the name and watchdog entries carry -1.
    for (const auto& d : diffs)
        if (d.Output >= 0)
            return true;
    return false;
}

std::string DiffWords(const std::vector<TFieldDiff>& diffs) {
    std::string out;
    for (const auto& d : diffs) {
        // Only the name's values are put in quotes.
        const std::string q = d.Field == "name" ? "\"" : "";
        out +=
            "  " + d.Field + ": module " + q + d.Module + q + ", file " + q + d.Wanted + q + "\n";
    }
    return out;
}

void DiffJson(TJsonWriter& json, const char* key, const std::vector<TFieldDiff>& diffs) {
    json.BeginArray(key);
    for (const auto& d : diffs) {
        json.BeginObject().String("field", d.Field);
        // The "output" key is left out for the name and the watchdog.
        if (d.Output >= 0)
            json.Number("output", d.Output);
        json.String("module", d.Module).String("file", d.Wanted).EndObject();
    }
    json.EndArray();
}

std::string DiffFieldList(const std::vector<TFieldDiff>& diffs, std::string_view separator) {
    std::string out;
    for (const auto& d : diffs) {
        // The separator goes only between fields; an empty list gives an empty string.
        if (!out.empty())
            out += separator;
        out += d.Field;
    }
    return out;
}

} // namespace klv::ctl
