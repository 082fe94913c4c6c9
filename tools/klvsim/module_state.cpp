/*
 * Reads and writes a simulated module's state as "key = value" text, and supplies the model-code,
 * MAC and default-module helpers the header declares. ParseState splits the text into lines and
 * hands each key and value to ApplyKey. ApplyKey checks the value with the small parse helpers and
 * writes it into a working copy; the caller's state is replaced only when every line and the final
 * model check pass. FormatState writes every key in a fixed order, in the forms the matching
 * parsers read. LoadStateFile and SaveStateFile wrap these two around a file, and a save goes
 * through a temporary file and a rename.
 */
#include "tools/klvsim/module_state.h"

#include "tools/klvsim/escape.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace klvsim {

namespace {

// Upper-case digits, so every hex byte this file writes is upper case.
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string HexByte(std::uint8_t b) {
    // The high nibble picks the first digit and the low nibble the second: for 0x4D, 0x4D >> 4 = 4
    // and 0x4D & 0x0F = 13, which gives "4D".
    return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
}

// Strips spaces and tabs at both ends, and a carriage return at the end only, so a CRLF line
// ending leaves no '\r' on a key or value.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits on single spaces only, so a run of spaces produces no empty parts: " 00  4D" gives {"00",
// "4D"}. A tab stays inside its part and makes that part fail the later checks.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ')
            ++i;
        if (i > start)
            parts.push_back(s.substr(start, i - start));
    }
    return parts;
}

// "00 4D 3C": blank-separated two-digit hex bytes.
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>& out) {
    // The output is cleared first. An empty or all-blank string succeeds with zero bytes, so each
    // caller checks the byte count itself. Each part must be exactly two hex digits: "4" and "004"
    // are both refused.
    out.clear();
    for (auto part : SplitBlanks(s)) {
        if (part.size() != 2 || HexValue(part[0]) < 0 || HexValue(part[1]) < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(HexValue(part[0]) * 16 + HexValue(part[1])));
    }
    return true;
}

// Bytes are joined by single spaces with no trailing blank; n = 0 yields an empty string.
std::string FormatHexBytes(const std::uint8_t* data, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            out.push_back(' ');
        out += HexByte(data[i]);
    }
    return out;
}

// Takes one to three digits with no sign, then checks the range; value is written only on success.
// "256" fails the range 0..255, and "0255" fails the length test even though it means 255.
bool ParseDecimal(std::string_view s, int lo, int hi, int& value) {
    if (s.empty() || s.size() > 3)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// Each of the first three parts must end at a dot, and the fourth part takes all that is left. So
// "127.0.0.1.5" fails because "1.5" is not all digits, and "1..2.3" fails on the empty part. out
// is assigned only after all four parts pass.
bool ParseAddress(std::string_view s, std::array<int, 4>& out) {
    std::array<int, 4> v{};
    for (int k = 0; k < 4; ++k) {
        const auto dot = s.find('.');
        const auto part = k < 3 ? s.substr(0, dot) : s;
        if ((k < 3 && dot == std::string_view::npos) || !ParseDecimal(part, 0, 255, v[k]))
            return false;
        if (k < 3)
            s.remove_prefix(dot + 1);
    }
    out = v;
    return true;
}

// Writes no zero padding, which gives the same dotted form ParseAddress reads.
std::string FormatAddress(const std::array<int, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

// Only the exact texts "0" and "1" are taken; "true", " 1" and "01" are refused.
bool ParseFlag(std::string_view s, bool& flag) {
    if (s == "0" || s == "1") {
        flag = s == "1";
        return true;
    }
    return false;
}

// Exactly one two-digit byte: "00 01" and an empty value are both refused.
bool ParseHexByte(std::string_view s, std::uint8_t& b) {
    std::vector<std::uint8_t> v;
    if (!ParseHexBytes(s, v) || v.size() != 1)
        return false;
    b = v[0];
    return true;
}

// Applies one key; returns an error text, empty when the value was taken.
std::string ApplyKey(std::string_view key, std::string_view value, ModuleState& s) {
    // The bytes of the channel, telegram and serial branches; each of those calls ParseHexBytes,
    // which clears it first.
    std::vector<std::uint8_t> bytes;
    // Unescapes the value and counts the limit in unescaped bytes. On an error the target keeps
    // its old value. An empty return means the value was stored.
    auto text = [&](std::size_t maxLen, std::string& target) -> std::string {
        auto v = UnescapeBytes(value);
        if (!v)
            return "bad escape";
        if (v->size() > maxLen)
            return "longer than " + std::to_string(maxLen) + " characters";
        target = *v;
        return {};
    };
    // Matches the prefix plus one digit 0..7: "channel3" gives idx 3. "channel8" and "channel10"
    // do not match, and they fall through to "unknown key".
    auto indexed = [&](std::string_view prefix, int& idx) {
        if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix)
            return false;
        const char c = key.back();
        if (c < '0' || c > '7')
            return false;
        idx = c - '0';
        return true;
    };

    // Each branch below returns, so only the first matching key is applied; the order matters only
    // where a prefix test could also match an exact key.
    int idx = 0;
    if (key == "model") {
        // Whether a code outside the seven is one the variant key formed is
        // checked once the whole file is read.
        if (!SetModelCode(s, value))
            return std::string(value) + " is not a model code; one of " + BuiltModelCodesText();
        return {};
    }
    if (key == "firmware") {
        // The V reply is sent as this text; a reply without its letter would
        // not be taken as a firmware version.
        std::string v;
        // The text is read into a local first, so a value that is too long or lacks the V leaves
        // the state's firmware unchanged.
        if (auto err = text(kFirmwareTextMax, v); !err.empty())
            return err;
        if (v.empty() || v[0] != 'V')
            return "needs the V reply text, starting with V (e.g. V2.17)";
        s.firmware = v;
        return {};
    }
    if (key == "name")
        return text(klv::kModuleNameMaxSent, s.name);
    if (indexed("channel", idx)) {
        // The byte count must equal kChannelRecSize exactly; a short record is refused and not
        // padded.
        if (!ParseHexBytes(value, bytes) || bytes.size() != klv::kChannelRecSize)
            return "needs 8 hex bytes";
        std::copy(bytes.begin(), bytes.end(), s.channels[idx].b.begin());
        return {};
    }
    if (key == "watchdog_time") {
        int v = 0;
        // Decimal, so "watchdog_time = 10" stores 10, unlike the hex watchdog_outputs byte.
        if (!ParseDecimal(value, 0, 255, v))
            return "needs 0..255";
        s.watchdog.WatchdogTime = static_cast<std::uint8_t>(v);
        return {};
    }
    if (key == "watchdog_outputs")
        return ParseHexByte(value, s.watchdog.WatchdogOutputs) ? std::string{}
                                                               : "needs one hex byte";
    if (key == "watchdog_ping")
        return ParseFlag(value, s.watchdog.WatchdogPing) ? std::string{} : "needs 0 or 1";
    if (key == "variant_key")
        return text(kVariantKeyLength, s.variantKey);
    if (indexed("telegram", idx)) {
        // The error text states 18; it matches only while klv::kTelegramDataSize is 18.
        if (!ParseHexBytes(value, bytes) || bytes.size() > klv::kTelegramDataSize)
            return "needs at most 18 hex bytes";
        auto& rec = s.telegrams[idx];
        // The record is cleared first, so bytes left from a longer earlier telegram do not
        // survive. An empty value gives TelegramCount 0.
        rec = {};
        rec.TelegramCount = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), rec.TelegramData.begin());
        return {};
    }
    if (key == "serial") {
        // The length comes from the array, so the check follows the size of serial.
        if (!ParseHexBytes(value, bytes) || bytes.size() != s.serial.size())
            return "needs 8 hex bytes";
        std::copy(bytes.begin(), bytes.end(), s.serial.begin());
        return {};
    }
    if (key == "mac")
        return ParseMac(value, s.mac) ? std::string{} : "not a MAC address";
    if (key == "dhcp")
        return ParseFlag(value, s.ethernet.Dhcp) ? std::string{} : "needs 0 or 1";
    if (key == "ip")
        return ParseAddress(value, s.ethernet.Ip) ? std::string{} : "not an address";
    if (key == "netmask")
        return ParseAddress(value, s.ethernet.NetMask) ? std::string{} : "not an address";
    if (key == "gateway")
        return ParseAddress(value, s.ethernet.Gateway) ? std::string{} : "not an address";
    if (key == "target")
        return ParseAddress(value, s.ethernet.TargetIp) ? std::string{} : "not an address";
    if (key == "user")
        return text(kInterfaceTextMax, s.ethernet.User);
    if (key == "password")
        return text(kInterfaceTextMax, s.ethernet.Password);
    if (key == "interface_version") {
        std::string v;
        // text() caps the value at five bytes, and the size test below also rejects shorter ones,
        // so exactly five are stored.
        if (auto err = text(kInterfaceVersionLength, v); !err.empty())
            return err;
        if (v.size() != kInterfaceVersionLength)
            return "needs exactly 5 characters";
        s.interfaceVersion = v;
        return {};
    }
    if (key == "inputs")
        return ParseHexByte(value, s.inputs) ? std::string{} : "needs one hex byte";
    if (key == "outputs")
        return ParseHexByte(value, s.outputs) ? std::string{} : "needs one hex byte";
    // An unknown key fails the whole load and is not skipped, so a misspelt key is reported with
    // its line.
    return "unknown key";
}

} // namespace

klv::TEthernetSettings ModuleState::DefaultEthernet() {
    klv::TEthernetSettings e;
    e.Dhcp = false;
    e.Ip = {127, 0, 0, 1};
    e.NetMask = {255, 0, 0, 0};
    e.Gateway = {127, 0, 0, 1};
    e.TargetIp = {127, 0, 0, 2};
    e.User = "tulpe";
    e.Password = "tulpe";
    return e;
}

bool IsModelCode(std::string_view code) {
    // Positions are fixed: "KS-20L" passes on 'K', an interface letter InterfaceKindOf knows, '-',
    // '2', any digit, and an output letter OutputKindOf knows. A Letter of 0 marks an unknown
    // letter.
    return code.size() == kModelCodeLength && code[0] == 'K' &&
           klv::InterfaceKindOf(code[1]).Letter != 0 && code[2] == '-' && code[3] == '2' &&
           code[4] >= '0' && code[4] <= '9' && klv::OutputKindOf(code[5]).Letter != 0;
}

bool IsBuiltModelCode(std::string_view code) {
    return klv::FindModuleAttr(code) != nullptr;
}

// The names are joined with ", " in the order of ModuleAttrList; these are the codes
// IsBuiltModelCode accepts.
std::string BuiltModelCodesText() {
    std::string out;
    for (const auto& m : klv::ModuleAttrList()) {
        if (!out.empty())
            out += ", ";
        out += m.ModelName;
    }
    return out;
}

bool IsModelCodeOfKey(std::string_view code, std::string_view key) {
    // Key character 0 is the interface letter, character 1 the output letter, and either may be
    // 'A' for any. Character 2 must equal the housing digit. Key "AR1" accepts "KE-21R" and
    // "KS-21R" but not "KE-20R".
    if (!IsModelCode(code) || key.size() != kVariantKeyLength)
        return false;
    return code[4] == key[2] && (key[0] == 'A' || code[1] == key[0]) &&
           (key[1] == 'A' || code[5] == key[1]);
}

// Refused codes leave s untouched. "KE-20L" becomes modelText "KE-20" and outputKind 'L', and
// modelCode() joins them back.
bool SetModelCode(ModuleState& s, std::string_view code) {
    if (!IsModelCode(code))
        return false;
    s.modelText = std::string(code.substr(0, kModelCodeLength - 1));
    s.outputKind = code.back();
    return true;
}

std::string MacText(const std::array<std::uint8_t, 6>& mac) {
    // Six three-digit fields plus five dots make 23 characters and the terminator, well inside 32.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03u.%03u.%03u.%03u.%03u.%03u", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return buf;
}

// Dropping the five dots from MacText leaves 18 digits: for example "002075076000000001".
std::string MacPrefix(const std::array<std::uint8_t, 6>& mac) {
    std::string t = MacText(mac);
    std::string out;
    for (char c : t)
        if (c != '.')
            out.push_back(c);
    return out;
}

// Upper-case hex pairs joined by '-', one of the forms ParseMac reads in hex mode.
std::string MacMenuText(const std::array<std::uint8_t, 6>& mac) {
    std::string out;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i)
            out.push_back('-');
        out += HexByte(mac[i]);
    }
    return out;
}

bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>& mac) {
    text = Trim(text);
    std::array<std::uint8_t, 6> v{};
    // One dot anywhere puts the whole text in decimal mode. Decimal groups have up to three digits
    // and must be split by dots. Hex groups have one or two digits and may be split by '-' or ':',
    // mixed freely: "02:4B-4C:00-00-01" is accepted.
    const bool decimal = text.find('.') != std::string_view::npos;
    for (int k = 0; k < 6; ++k) {
        std::size_t n = 0;
        int value = 0;
        while (n < text.size() && text[n] != '.' && text[n] != '-' && text[n] != ':') {
            const char c = text[n];
            const int d = decimal ? (c >= '0' && c <= '9' ? c - '0' : -1) : HexValue(c);
            // The n >= 3 test stops a fourth digit in either mode. A '-' or ':' also ends a
            // decimal group, but the separator test below then refuses it.
            if (d < 0 || n >= 3)
                return false;
            value = value * (decimal ? 10 : 16) + d;
            ++n;
        }
        // A decimal group such as "300" fails on value; a hex group of three digits was already
        // stopped above.
        if (n == 0 || value > 255 || (!decimal && n > 2))
            return false;
        v[k] = static_cast<std::uint8_t>(value);
        text.remove_prefix(n);
        if (k < 5) {
            if (text.empty() || (decimal && text[0] != '.') || (!decimal && text[0] == '.'))
                return false;
            text.remove_prefix(1);
        }
    }
    // Trailing text after the sixth group is refused, and mac is written only after the whole text
    // passes.
    if (!text.empty())
        return false;
    mac = v;
    return true;
}

ModuleState DefaultSerialModule() {
    ModuleState s;
    SetModelCode(s, "KS-20L");
    s.name = "KLV Sim";
    // Module number 00001A2B3C4D (bytes 6..1).
    s.serial = {0x00, 0x4D, 0x3C, 0x2B, 0x1A, 0x00, 0x00, 0x00};
    s.mac = {0x02, 0x4B, 0x4C, 0x53, 0x00, 0x00};
    return s;
}

ModuleState DefaultNetModule(int index) {
    ModuleState s;
    SetModelCode(s, "KE-20L");
    // The network module numbers start at 1. Index 299 gives n = 300, split into hi 0x01 and lo
    // 0x2C. That module gets a MAC ending 01-2C and IP 127.0.1.44.
    const int n = index + 1;
    s.name = "KLV Net " + std::to_string(n);
    const auto lo = static_cast<std::uint8_t>(n & 0xFF);
    const auto hi = static_cast<std::uint8_t>((n >> 8) & 0xFF);
    // Locally administered MAC 02-4B-4C-00-hi-lo; the module number mirrors it.
    s.mac = {0x02, 0x4B, 0x4C, 0x00, hi, lo};
    s.serial = {0x00, lo, hi, 0x00, 0x4C, 0x4B, 0x00, 0x00};
    // Each module has an address of its own on loopback, 127.0.hi.lo, as a
    // network of real modules would.
    s.ethernet.Ip = {127, 0, hi, lo};
    return s;
}

StateLoadResult ParseState(std::string_view text, ModuleState& s) {
    // Parsing works on a copy that starts as s. Keys absent from the text keep s's values, and a
    // failing line leaves s exactly as it was.
    ModuleState work = s;
    int lineNo = 0;
    int modelLine = 0;
    while (!text.empty()) {
        ++lineNo;
        // The last line needs no newline: npos takes the rest of the text, and the prefix removal
        // below empties it.
        const auto nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // A line counts as a comment only when '#' is its first non-blank character; a '#' after a
        // value is part of the value.
        if (line.empty() || line[0] == '#')
            continue;
        // The split is at the first '=', so a text value may itself contain '='.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            return {false, lineNo, "missing '='"};
        const auto key = Trim(line.substr(0, eq));
        const auto value = Trim(line.substr(eq + 1));
        if (auto err = ApplyKey(key, value, work); !err.empty())
            return {false, lineNo, std::string(key) + ": " + err};
        // The line of the last model key is remembered so the deferred check can report it. 0
        // means the file did not set the model.
        if (key == "model")
            modelLine = lineNo;
    }
    // A user picks one of the seven codes; other codes only come back from a
    // file the simulator wrote after a k command, together with that key.
    if (modelLine != 0 && !IsBuiltModelCode(work.modelCode()) &&
        !IsModelCodeOfKey(work.modelCode(), work.variantKey))
        return {false, modelLine,
                "model: " + work.modelCode() + " is not one of " + BuiltModelCodesText() +
                    (work.variantKey.empty()
                         ? std::string()
                         : " nor formed by variant_key " + EscapeBytes(work.variantKey))};
    // This is reached only when every line parsed and any model code passed the deferred check.
    s = work;
    return {true, 0, {}};
}

std::string FormatState(const ModuleState& s) {
    std::ostringstream o;
    // The leading comment line is skipped by ParseState when the file is read back.
    o << "# klvsim module state\n";
    o << "model = " << s.modelCode() << "\n";
    // Text values go through EscapeBytes, so control and non-ASCII bytes survive the round trip
    // through UnescapeBytes.
    o << "firmware = " << EscapeBytes(s.firmware) << "\n";
    o << "name = " << EscapeBytes(s.name) << "\n";
    // One line per channel record, named channel0 up to the last channel index.
    for (int i = 0; i < klv::kChannelCount; ++i)
        o << "channel" << i << " = " << FormatHexBytes(s.channels[i].b.data(), klv::kChannelRecSize)
          << "\n";
    o << "watchdog_time = " << int(s.watchdog.WatchdogTime) << "\n";
    o << "watchdog_outputs = " << HexByte(s.watchdog.WatchdogOutputs) << "\n";
    o << "watchdog_ping = " << (s.watchdog.WatchdogPing ? 1 : 0) << "\n";
    o << "variant_key = " << EscapeBytes(s.variantKey) << "\n";
    for (int k = 0; k < klv::kTelegramCount; ++k) {
        const auto& rec = s.telegrams[k];
        // The count is clamped to the data size, so an oversized TelegramCount never reads past
        // TelegramData.
        const std::size_t n = std::min<std::size_t>(rec.TelegramCount, klv::kTelegramDataSize);
        o << "telegram" << k << " = " << FormatHexBytes(rec.TelegramData.data(), n) << "\n";
    }
    o << "serial = " << FormatHexBytes(s.serial.data(), s.serial.size()) << "\n";
    // The MAC is written in the dash hex form, which ParseMac reads back.
    o << "mac = " << MacMenuText(s.mac) << "\n";
    o << "dhcp = " << (s.ethernet.Dhcp ? 1 : 0) << "\n";
    o << "ip = " << FormatAddress(s.ethernet.Ip) << "\n";
    o << "netmask = " << FormatAddress(s.ethernet.NetMask) << "\n";
    o << "gateway = " << FormatAddress(s.ethernet.Gateway) << "\n";
    o << "target = " << FormatAddress(s.ethernet.TargetIp) << "\n";
    o << "user = " << EscapeBytes(s.ethernet.User) << "\n";
    o << "password = " << EscapeBytes(s.ethernet.Password) << "\n";
    o << "interface_version = " << EscapeBytes(s.interfaceVersion) << "\n";
    o << "inputs = " << HexByte(s.inputs) << "\n";
    o << "outputs = " << HexByte(s.outputs) << "\n";
    return o.str();
}

StateLoadResult LoadStateFile(const std::string& path, ModuleState& s) {
    // Binary mode passes the bytes unchanged; ParseState's Trim drops a trailing CR itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {false, 0, "cannot open " + path};
    std::ostringstream buf;
    buf << in.rdbuf();
    return ParseState(buf.str(), s);
}

bool SaveStateFile(const std::string& path, const ModuleState& s, std::string* error) {
    // The temporary file sits beside the target, so the rename stays in the same directory.
    const std::string tmp = path + ".tmp";
    {
        // The stream lives in its own block, so it is closed before the rename below touches the
        // file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << FormatState(s);
        out.flush();
        if (!out) {
            if (error)
                *error = "cannot write " + tmp;
            // A failed write removes the partial temporary file and leaves the target as it was.
            std::remove(tmp.c_str());
            return false;
        }
    }
    // If the rename fails, the temporary file is removed and the target keeps its previous
    // content.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error)
            *error = "cannot replace " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// The key list here mirrors ApplyKey and FormatState; a key added there belongs in this text too.
const char* const kStateFileHelp =
    R"(State file (--state, --net-state): plain text, one "key = value" per line,
'#' starts a comment line; keys left out keep the module's default. Text
values use escapes (\\ \r \n \t \xNN). Written back after every command that
changes the module, through a temporary file and a rename.
  model = KS-20L              one of the codes of --model; another code only
                              beside the variant_key whose k command formed it
  firmware = V2.17            V reply text, starting with V
  name = KLV Sim              at most 20 characters
  channel0 = 00 00 00 01 00 01 00 00    ... channel7: 8 hex bytes each
                              (function, inputs, T1, T1 base, T2, T2 base,
                               extra, negate)
  watchdog_time = 0           tenths of a second, 0 = off
  watchdog_outputs = 00       hex byte, bit i = output i
  watchdog_ping = 0           0 or 1
  variant_key =               3 characters as written by the k command
  telegram0 = 41 42 0D        ... telegram7: at most 18 hex bytes each
  serial = 00 4D 3C 2B 1A 00 00 00      8 hex bytes (S reply)
  mac = 02-4B-4C-00-00-01     also 002.075.076.000.000.001
  dhcp = 0                    interface module settings (C reply)
  ip = 127.0.0.1
  netmask = 255.0.0.0
  gateway = 127.0.0.1
  target = 127.0.0.2
  user = tulpe                at most 16 characters
  password = tulpe            at most 16 characters
  interface_version = V1.05   exactly 5 characters (F reply)
  inputs = 00                 live input states, bit i = input Ei
  outputs = 00                live output states, bit i = output Ai
)";

} // namespace klvsim
