/*
 * Decodes each reply line from a module by its first letter and writes the result into the
 * configurator's model, flags and window state. DispatchReply lights the receive LED and logs the
 * raw line when the service log is on. It then strips the CR and hands the line to one handler per
 * letter. HandleNetworkReply sends C and F replies to their own handlers and passes everything
 * else through DispatchReply. Each handler checks the length it needs before indexing, so a short
 * reply is dropped or only partly applied.
 */
#include "protocol/dispatcher.h"

#include <cstdio>
#include <limits>
#include <optional>

#include "core/ansi_text.h"
#include "core/text.h"
#include "protocol/telegrams.h"
#include "protocol/watchdog.h"

namespace klv {

namespace {

// These are the minimum lengths the handlers check before indexing. S needs 1 + 8 * 2 = 17
// characters for eight hex pairs. C needs 2 + 16 * 3 = 50 characters for the DHCP character and
// sixteen three-digit fields.
constexpr std::size_t kZReplyLength = 18;
constexpr std::size_t kSReplyLength = 17;
constexpr std::size_t kCReplyLength = 50;
constexpr std::size_t kDShort = 3;
constexpr std::size_t kDWithMask = 5;
constexpr std::size_t kDWithPing = 6;
// These are exclusive end positions passed to Slice, counted from the start of the line.
constexpr std::size_t kNameEnd = 1 + kModuleNameMaxHeld;
constexpr std::size_t kModelEnd = 2 + kModelTextMaxLen;
constexpr std::size_t kInterfaceVersionLength = 5;

// The character at pos, or 0 when the line is shorter.
char At(std::string_view s, std::size_t pos) {
    return pos < s.size() ? s[pos] : '\0';
}

// Returns the characters from `from` up to `to`, clipped to the line. When `from` is at or past
// the end it returns an empty view, so callers can slice short replies unchecked. For example,
// Slice("N12", 1, 21) gives "12".
std::string_view Slice(std::string_view s, std::size_t from, std::size_t to) {
    if (from >= s.size())
        return {};
    return s.substr(from, std::min(to, s.size()) - from);
}

// Decimal digits only, at least one, no overflow; anything else is the
// conversion error.
std::optional<std::int32_t> ParseDecimal(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
        // The value is checked after every digit in 64-bit arithmetic, so it cannot wrap before
        // the int32 limit is seen. For example, "2147483648" fails on its last digit.
        if (v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

// Fills the identity from a U reply: output kind at position 1, interface kind at 3, and model
// text from position 2. Missing positions read as 0 or empty. Watchdog time is reset, and telegram
// support is recomputed from the interface kind before the feature flags are applied.
void OnU(TConfigurator& c, std::string_view line) {
    auto& id = c.EditModel().Identity;
    c.EditModel().Watchdog.WatchdogTime = 0;
    id.OutputKind = At(line, 1);
    id.InterfaceKind = At(line, 3);
    c.EditModel().Features.ffTelegrams = TelegramsSupported(id.InterfaceKind);
    ApplyFeatureFlags(c);
    id.ModelText = std::string(Slice(line, 2, kModelEnd));
    c.View.StatusPanels[0] = {"  " + ModelAndKindText(id), TColor::Green};
    ShowModuleType(c);

    // The caption names the current link. A MAC link shows the menu form when the MAC text
    // converts, otherwise the raw MAC text.
    const std::string title = c.T("KLV Konfigurator");
    const std::string with = c.T("verbunden mit");
    switch (c.Link.LinkKind) {
    case lkSerial:
        c.View.Caption = title + " " + with + " COM" + std::to_string(c.Link.ComPortNumber);
        break;
    case lkMac: {
        const auto menu = MacToMenuText(c.Link.MacText);
        if (menu)
            c.EditLink().MenuMacText = *menu;
        c.View.Caption = title + " " + with + " MAC: " + menu.value_or(c.Link.MacText);
        break;
    }
    case lkIp:
        c.View.Caption = title + " " + with + " IP: " + c.Link.PeerIp;
        // Marks that a reply arrived on the IP link; ConnectByIp waits on this flag.
        c.EditLink().IpReplySeen = true;
        break;
    case lkNone:
        break;
    }
}

void OnV(TConfigurator& c, std::string_view line) {
    auto& id = c.EditModel().Identity;
    // Only the first "V" is widened; the reply letter is that first V.
    std::string text(line);
    const auto v = text.find('V');
    if (v != std::string::npos)
        text.replace(v, 1, "V ");
    id.FirmwareText = text;

    // The firmware number is major * 100 + minor, with the minor taken from at most three
    // characters after the dot. For example, "V1.23" gives 100 + 23 = 123. Without a dot the
    // number is 0.
    const auto dot = line.find('.');
    std::int32_t number = 0;
    if (dot != std::string_view::npos) {
        const auto major = ParseDecimal(Slice(line, 1, dot));
        const auto minor = ParseDecimal(Slice(line, dot + 1, dot + 4));
        // The bound keeps major * 100 + 999 within int32. A version that is unreadable or too
        // large only logs a service line and leaves FirmwareNumber and the watchdog feature as
        // they were.
        if (!major || !minor || *major > (std::numeric_limits<std::int32_t>::max() - 999) / 100) {
            c.ServiceLine(c.T("Firmware-Version nicht lesbar") + ": " + AnsiToUtf8(line));
            return;
        }
        number = *major * 100 + *minor;
    }
    id.FirmwareNumber = number;
    c.EditModel().Features.ffWatchdog = WatchdogSupported(number);
    ApplyFeatureFlags(c);
}

// The name is the text after the letter up to kNameEnd. The label combines model, kind and the
// name converted to UTF-8.
void OnN(TConfigurator& c, std::string_view line) {
    auto& id = c.EditModel().Identity;
    id.ModuleName = std::string(Slice(line, 1, kNameEnd));
    c.View.edModulCustomID = AnsiToUtf8(id.ModuleName);
    c.View.lblModulID = c.T("Modul") + ": " + ModelAndKindText(id) + " - " + c.View.edModulCustomID;
}

// Two nibble characters give one byte, and bit i drives LED i, so bit 0 is the first LED.
void OnLeds(std::string_view line, std::array<bool, 8>& leds) {
    if (line.size() < 3)
        return;
    const std::uint8_t value = DecodeNibblePair(line[1], line[2]);
    for (int i = 0; i < 8; ++i)
        leds[i] = (value >> i) & 1;
}

// An S reply completes identification: it decodes eight serial bytes, marks the module identified,
// enables saving, loads module-side files, clears the third status panel and stops the retry
// timer.
void OnS(TConfigurator& c, std::string_view line) {
    if (line.size() < kSReplyLength)
        return;
    auto& id = c.EditModel().Identity;
    for (int k = 0; k < 8; ++k)
        id.SerialBytes[k] = DecodeNibblePair(line[1 + 2 * k], line[2 + 2 * k]);
    c.View.lblModulSerial = c.T("Modul Nummer") + ": " + FormatModuleNumber(c);
    // Firmware text joins the status panel only when a V reply has already filled it.
    if (!id.FirmwareText.empty())
        c.View.StatusPanels[0].Text =
            "  " + ModelAndKindText(id) + " (" + AnsiToUtf8(id.FirmwareText) + ")";
    c.EditFlags().ModuleIdentified = true;
    c.View.mnCfgSaveEnabled = true;
    c.Hooks->LoadModuleSideFiles(c);
    c.View.StatusPanels[2].Text.clear();
    c.Hooks->StopRetryTimer(c);
}

void OnZ(TConfigurator& c, std::string_view line) {
    // Any Z reply counts as a sign of life, even one too short to carry a channel.
    c.EditFlags().AliveSeen = true;
    if (line.size() < kZReplyLength)
        return;
    TChannelRec rec;
    for (int k = 0; k < kChannelRecSize; ++k)
        rec.b[k] = DecodeNibblePair(line[2 + 2 * k], line[3 + 2 * k]);
    // The low three bits of the channel character pick the channel, so any character lands in
    // 0..7; for example, '0'..'7' map to 0..7.
    const int i = static_cast<std::uint8_t>(line[1]) & 7;
    auto& m = c.EditModel();
    m.Channels[i] = rec;
    NormaliseAndRefreshChannel(c, i);
    // The module-side copy is taken after normalisation, so it matches the record shown.
    m.ModuleChannels[i] = m.Channels[i];
    if (i == 0) {
        // Channel 0's Extra chooses the auto-message mode. Values past the mode count fall back to
        // amStandard for the choice only.
        int mode = m.Channels[0].Extra();
        if (mode >= kAutoMsgModeCount)
            mode = amStandard; // the baseline keeps the received value
        ChooseAutoMsgMode(m, c.View, mode);
    }
    // Channel 1's Extra sets the interval index only when it indexes kAutoMsgIntervals.
    if (i == 1 && m.Channels[1].Extra() < kAutoMsgIntervals.size())
        c.View.lbAMIntervallIndex = m.Channels[1].Extra();
    UpdateChangedState(c);
}

void OnD(TConfigurator& c, std::string_view line) {
    // Accepts exactly 3 characters (time, outputs cleared) or 5 and more (time and output mask).
    // Ping is set only for exactly 6 characters ending in 'P'.
    if (line.size() != kDShort && line.size() < kDWithMask)
        return;
    auto& wd = c.EditModel().Watchdog;
    wd.WatchdogTime = DecodeNibblePair(line[1], line[2]);
    wd.WatchdogPing = false;
    if (line.size() == kDShort) {
        wd.WatchdogOutputs = 0;
    } else {
        wd.WatchdogOutputs = DecodeNibblePair(line[3], line[4]);
        wd.WatchdogPing = line.size() == kDWithPing && line[5] == 'P';
    }
    WatchdogSettingChanged(c);
}

void OnT(TConfigurator& c, std::string_view line) {
    c.EditFlags().AliveSeen = true;
    // TelegramReceived is raised only when StoreTelegramReply accepts the line; the alive mark is
    // set regardless.
    if (StoreTelegramReply(c.EditModel().Telegrams, line))
        c.EditFlags().TelegramReceived = true;
}

void OnC(TConfigurator& c, std::string_view line) {
    if (line.size() < kCReplyLength)
        return;
    std::array<int, 16> fields{};
    // Field k starts at 2 + 3k, so the sixteenth ends at position 49. All fields are parsed before
    // anything is written, so one bad field leaves the settings untouched.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const auto v = ReadDecimalField(line, 2 + 3 * k, 3);
        if (!v)
            return;
        fields[k] = *v;
    }
    auto& eth = c.EditModel().Ethernet;
    eth.Dhcp = line[1] != '0';
    // Fields 0-3 are the IP, 4-7 the netmask, 8-11 the gateway and 12-15 the target IP.
    for (int k = 0; k < 4; ++k) {
        eth.Ip[k] = fields[k];
        eth.NetMask[k] = fields[4 + k];
        eth.Gateway[k] = fields[8 + k];
        eth.TargetIp[k] = fields[12 + k];
    }
    c.Hooks->EnableInterfaceSettings(c, true);
}

void OnF(TConfigurator& c, std::string_view line) {
    // An IP-link datagram may end with CR; it is not part of the version.
    const std::string version = RemoveCR(Slice(line, 1, 1 + kInterfaceVersionLength));
    c.EditModel().Identity.InterfaceVersionText =
        c.T("Ethernet Interface") + ": " + AnsiToUtf8(version);
    c.View.lblIFVersion = c.Model.Identity.InterfaceVersionText;
}

} // namespace

void DispatchReply(TConfigurator& c, std::string_view received) {
    if (received.empty())
        return;
    // The LED and the service log see the raw text, CR included. A reply that was only a CR stops
    // after logging.
    c.View.ledUb = true;
    if (c.Flags.ServiceLog)
        c.ServiceLine(AnsiToUtf8(received));
    const std::string line = RemoveCR(received);
    if (line.empty())
        return;
    // C and F are not handled here; they reach their handlers only through HandleNetworkReply.
    // Unknown letters are ignored.
    switch (line[0]) {
    case '>':
        c.EditFlags().AliveSeen = true;
        break;
    case 'U':
        OnU(c, line);
        break;
    case 'V':
        OnV(c, line);
        break;
    case 'N':
        OnN(c, line);
        break;
    case 'I':
        OnLeds(line, c.View.ledI);
        break;
    case 'O':
        OnLeds(line, c.View.ledO);
        break;
    case 'S':
        OnS(c, line);
        break;
    case 'T':
        OnT(c, line);
        break;
    case 'Z':
        OnZ(c, line);
        break;
    case 'D':
        OnD(c, line);
        break;
    default:
        break;
    }
}

void HandleNetworkReply(TConfigurator& c, std::string_view line) {
    // C and F replies skip the LED and service log that DispatchReply applies to every other line.
    if (!line.empty() && line[0] == 'C') {
        OnC(c, line);
        return;
    }
    if (!line.empty() && line[0] == 'F') {
        OnF(c, line);
        return;
    }
    DispatchReply(c, line);
}

void lblModulSerialClick(TConfigurator& c) {
    // The caption changes only when the current MAC text converts to menu form.
    if (const auto menu = MacToMenuText(c.Link.MacText))
        c.View.Caption = *menu;
}

} // namespace klv
