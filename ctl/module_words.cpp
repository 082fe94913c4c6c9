/*
 * Turns a module's configuration into text for people and JSON for scripts, covering the identity,
 * the watchdog, the channel records, scan results and telegram tables. Small helpers render one
 * value each: a function name, a time, a bit list or record bytes in hex. The word functions join
 * them into lines, and the JSON functions write the same fields through a TJsonWriter that the
 * caller owns. No state is kept between calls.
 */
#include "ctl/module_words.h"

#include <array>
#include <cstdio>

#include "core/ansi_text.h"
#include "core/text.h"
#include "protocol/configurator.h"

namespace klv::ctl {

namespace {

// Indexed by function code. FunctionWord checks the bound first, so a code past the table prints
// as invalid and never reads outside the array.
constexpr std::array<const char*, kChannelFuncCount> kFunctionWords = {
    "none",         "direct",   "on-delay",  "off-delay", "pulse-pause",
    "pulse-period", "on-wiper", "off-wiper", "remote"};

std::string Hex2(unsigned v) {
    char buf[4];
    // The value is masked to its low byte so it always gives two digits. For example, 0x1A5
    // becomes "A5".
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

// Lists the set bits from low to high, comma separated, each number after the prefix. Mask 0x05
// with prefix "E" gives "E0,E2", and an empty mask gives an empty string.
std::string OutputList(std::uint8_t mask, const char* prefix) {
    std::string out;
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i)) {
            if (!out.empty())
                out += ",";
            out += prefix + std::to_string(i);
        }
    return out;
}

// JSON form of OutputList: mask 0x81 gives [0,7]. An empty mask still writes an empty array under
// the key.
void BitsJson(TJsonWriter& json, const char* key, std::uint8_t mask) {
    json.BeginArray(key);
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i))
            json.Number({}, i);
    json.EndArray();
}

// True for the codes from on-delay through off-wiper, which carry a T1 time. This relies on those
// codes being contiguous.
bool UsesTimes(std::uint8_t func) {
    return func >= cfOnDelay && func <= cfOffWiper;
}

} // namespace

std::string FunctionWord(std::uint8_t func) {
    if (func < kFunctionWords.size())
        return kFunctionWords[func];
    // An out-of-table code such as 12 reads "invalid(12)", so a damaged record still prints.
    return "invalid(" + std::to_string(func) + ")";
}

std::string TimeWords(std::uint8_t value, std::uint8_t base) {
    switch (base) {
    case tb100ms:
        // Base 100 ms counts tenths. Value 25 prints "2.5 s" and value 7 prints "0.7 s".
        return std::to_string(value / 10) + "." + std::to_string(value % 10) + " s";
    case tbSec:
        return std::to_string(value) + " s";
    case tbMin:
        return std::to_string(value) + " min";
    case tbHour:
        return std::to_string(value) + " h";
    default:
        return std::to_string(value) + " (base " + std::to_string(base) + "?)";
    }
}

std::string WatchdogWords(const TWatchdogSetting& wd) {
    // A time of zero means the watchdog is off, whatever outputs or ping are set.
    if (wd.WatchdogTime == 0)
        return "off";
    // The time counts tenths of a second. Time 25 with output mask 0x81 and ping reads "2.5 s,
    // outputs 0,7, ping".
    std::string out =
        std::to_string(wd.WatchdogTime / 10) + "." + std::to_string(wd.WatchdogTime % 10) + " s";
    if (wd.WatchdogOutputs != 0)
        out += ", outputs " + OutputList(wd.WatchdogOutputs, "");
    if (wd.WatchdogPing)
        out += ", ping";
    return out;
}

std::string RecordHex(const TChannelRec& rec) {
    std::string out;
    for (auto b : rec.b)
        out += Hex2(b);
    return out;
}

std::string ChannelWords(const TChannelBlock& channels) {
    std::string out;
    for (int i = 0; i < kChannelCount; ++i) {
        const TChannelRec& r = channels[static_cast<std::size_t>(i)];
        std::string line = "  A" + std::to_string(i) + ": " + FunctionWord(r.Func());
        if (r.InputMask() != 0)
            line += ", inputs " + OutputList(r.InputMask(), "E");
        if (UsesTimes(r.Func())) {
            line += ", T1 " + TimeWords(r.T1Value(), r.T1Base());
            // Only the two pulse functions use a second time; the other timed functions show T1
            // alone.
            if (r.Func() == cfPulsePause || r.Func() == cfPulsePeriod)
                line += ", T2 " + TimeWords(r.T2Value(), r.T2Base());
        }
        if (r.Negate() != 0)
            line += ", negated";
        // The raw record ends every line in brackets, so fields this line leaves out, such as the
        // extra byte, can still be read.
        out += line + "  [" + RecordHex(r) + "]\n";
    }
    return out;
}

std::string ModuleWords(const std::string& linkName, const TModuleConfig& model) {
    const TModuleIdentity& id = model.Identity;
    std::string out;
    out += "Link:           " + linkName + "\n";
    out += "Module:         " + ModelAndKindText(id) + "\n";
    out += "Name:           " + AnsiToUtf8(id.ModuleName) + "\n";
    out += "Module number:  " + ModuleNumber(id) + "\n";
    out += "Firmware:       " + AnsiToUtf8(id.FirmwareText) + " (" +
           std::to_string(id.FirmwareNumber) + ")\n";
    if (!id.InterfaceVersionText.empty())
        out += "Interface:      " + id.InterfaceVersionText + "\n";
    out += "Watchdog:       " + WatchdogWords(model.Watchdog) + "\n";
    out += "Channels:\n" + ChannelWords(model.ModuleChannels);
    return out;
}

// Unlike ChannelWords, this writes every field for every channel, including both times and the
// extra byte, whether or not the function uses them. Scripts therefore see a fixed shape.
void ChannelsJson(TJsonWriter& json, const char* key, const TChannelBlock& channels) {
    json.BeginArray(key);
    for (int i = 0; i < kChannelCount; ++i) {
        const TChannelRec& r = channels[static_cast<std::size_t>(i)];
        json.BeginObject()
            .Number("output", i)
            .String("function", FunctionWord(r.Func()))
            .Number("function_code", r.Func());
        BitsJson(json, "inputs", r.InputMask());
        json.Number("t1_value", r.T1Value())
            .Number("t1_base", r.T1Base())
            .Number("t2_value", r.T2Value())
            .Number("t2_base", r.T2Base())
            .Number("extra", r.Extra())
            .Bool("negated", r.Negate() != 0)
            .String("record", RecordHex(r))
            .EndObject();
    }
    json.EndArray();
}

// Writes its keys into the object the caller already has open rather than opening one, so the
// caller can add its own keys beside them.
void ModuleJson(TJsonWriter& json, const std::string& linkName, const TModuleConfig& model) {
    const TModuleIdentity& id = model.Identity;
    json.String("link", linkName)
        .String("model", ModelAndKindText(id))
        .String("output_kind", AnsiToUtf8(std::string(1, id.OutputKind)))
        .String("interface_kind", AnsiToUtf8(std::string(1, id.InterfaceKind)))
        .String("name", AnsiToUtf8(id.ModuleName))
        .String("module_number", ModuleNumber(id))
        .String("firmware", AnsiToUtf8(id.FirmwareText))
        .Number("firmware_number", id.FirmwareNumber);
    if (!id.InterfaceVersionText.empty())
        json.String("interface_version", id.InterfaceVersionText);
    // The same tenths count is written twice: through Decimal as time_s, and raw as time_tenths.
    json.BeginObject("watchdog")
        .Decimal("time_s", model.Watchdog.WatchdogTime)
        .Number("time_tenths", model.Watchdog.WatchdogTime);
    BitsJson(json, "outputs", model.Watchdog.WatchdogOutputs);
    json.Bool("ping", model.Watchdog.WatchdogPing).EndObject();
    ChannelsJson(json, "channels", model.ModuleChannels);
}

std::vector<std::string> ChannelDifferences(const TChannelBlock& expected,
                                            const TChannelBlock& held) {
    std::vector<std::string> out;
    for (int i = 0; i < kChannelCount; ++i) {
        const auto& e = expected[static_cast<std::size_t>(i)];
        const auto& h = held[static_cast<std::size_t>(i)];
        if (e == h)
            continue;
        // Equal records are skipped, so an empty result means the module holds what the file has.
        // Each entry names the module's record before the file's, both in hex, so the differing
        // byte can be found.
        out.push_back("A" + std::to_string(i) + ": module holds " + FunctionWord(h.Func()) + " [" +
                      RecordHex(h) + "], file has " + FunctionWord(e.Func()) + " [" + RecordHex(e) +
                      "]");
    }
    return out;
}

std::string ScanWords(const std::vector<TScanEntry>& com, const std::vector<TScanEntry>& mac) {
    std::string out = "COM ports:\n";
    if (com.empty())
        out += "  (none)\n";
    for (const auto& e : com)
        out += "  " + e.Link + "  " + e.Detail + "\n";
    out += "MAC discovery:\n";
    if (mac.empty())
        out += "  (no answer)\n";
    for (const auto& e : mac)
        out += "  " + e.Link + "  from " + e.Detail + "\n";
    return out;
}

void ScanJson(TJsonWriter& json, const std::vector<TScanEntry>& com,
              const std::vector<TScanEntry>& mac) {
    // A COM entry's detail goes under "device" and a MAC entry's under "from", matching the words
    // ScanWords prints.
    json.BeginArray("com");
    for (const auto& e : com)
        json.BeginObject().String("link", e.Link).String("device", e.Detail).EndObject();
    json.EndArray().BeginArray("mac");
    for (const auto& e : mac)
        json.BeginObject().String("link", e.Link).String("from", e.Detail).EndObject();
    json.EndArray();
}

std::string TelegramWords(const TTelegramTable& table) {
    std::string out;
    for (int k = 0; k < kTelegramCount; ++k) {
        const auto& t = table[static_cast<std::size_t>(k)];
        out += "  E" + std::to_string(k) + ":";
        // The stored count is clamped to the data buffer, so a larger count prints only the
        // buffer's bytes. A count of zero prints "(empty)".
        const int n = std::min<int>(t.TelegramCount, kTelegramDataSize);
        for (int i = 0; i < n; ++i)
            out += " " + Hex2(t.TelegramData[static_cast<std::size_t>(i)]);
        if (n == 0)
            out += " (empty)";
        out += "\n";
    }
    return out;
}

void TelegramsJson(TJsonWriter& json, const TTelegramTable& table) {
    json.BeginArray("telegrams");
    for (int k = 0; k < kTelegramCount; ++k) {
        const auto& t = table[static_cast<std::size_t>(k)];
        const int n = std::min<int>(t.TelegramCount, kTelegramDataSize);
        json.BeginObject().Number("telegram", k).BeginArray("bytes");
        for (int i = 0; i < n; ++i)
            json.Number({}, t.TelegramData[static_cast<std::size_t>(i)]);
        json.EndArray().EndObject();
    }
    json.EndArray();
}

} // namespace klv::ctl
