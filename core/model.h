// The module configuration model: the one record that replies fill, the panels
// edit, the sequences send, the files store and the report prints.
//
// Plain data. The byte layouts of TChannelRec and TTelegramRec are the wire and
// file layouts, so they are kept as arrays of bytes with named accessors rather
// than as structs whose padding the compiler may choose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/module_attr.h"

namespace klv {

using Bytes = std::string; // wire and file text: one byte per character

enum TChannelFunc : std::uint8_t {
    cfNone = 0,
    cfDirect = 1,
    cfOnDelay = 2,
    cfOffDelay = 3,
    cfPulsePause = 4,
    cfPulsePeriod = 5,
    cfOnWiper = 6,
    cfOffWiper = 7,
    cfRemote = 8,
};
inline constexpr int kChannelFuncCount = 9;

enum TTimeBase : std::uint8_t { tb100ms = 0, tbSec = 1, tbMin = 2, tbHour = 3 };
inline constexpr int kTimeBaseCount = 4;

enum TAutoMsgMode : std::uint8_t {
    amStandard = 0,
    amAllOff = 1,
    amTelegram = 2,
    amOutputsOff = 3,
};
inline constexpr int kAutoMsgModeCount = 4;

// The automatic-message interval list, in list order (not sorted by duration).
inline constexpr std::array<std::string_view, 9> kAutoMsgIntervals = {
    "100ms", "200ms", "500ms", "1sec", "2sec", "5sec", "20ms", "30ms", "50ms"};

inline constexpr int kChannelCount = 8;
inline constexpr int kChannelRecSize = 8;
inline constexpr int kChannelBlockSize = kChannelCount * kChannelRecSize; // 64
inline constexpr int kTelegramDataSize = 18;
inline constexpr int kTelegramHalfSize = 9;
inline constexpr int kTelegramRecSize = 1 + kTelegramDataSize; // 19
inline constexpr int kTelegramCount = 8;
inline constexpr int kTelegramTableSize = kTelegramCount * kTelegramRecSize; // 152
inline constexpr int kWireLabelCount = 36;
inline constexpr int kWireLabelMaxLen = 20;
inline constexpr int kModuleNameMaxSent = 20;
inline constexpr int kModuleNameMaxHeld = 32;
inline constexpr int kModelTextMaxLen = 16;

// One output channel, exactly 8 bytes in wire order.
struct TChannelRec {
    std::array<std::uint8_t, kChannelRecSize> b{};

    std::uint8_t& Func() { return b[0]; }
    std::uint8_t& InputMask() { return b[1]; }
    std::uint8_t& T1Value() { return b[2]; }
    std::uint8_t& T1Base() { return b[3]; }
    std::uint8_t& T2Value() { return b[4]; }
    std::uint8_t& T2Base() { return b[5]; }
    std::uint8_t& Extra() { return b[6]; }
    std::uint8_t& Negate() { return b[7]; }
    std::uint8_t Func() const { return b[0]; }
    std::uint8_t InputMask() const { return b[1]; }
    std::uint8_t T1Value() const { return b[2]; }
    std::uint8_t T1Base() const { return b[3]; }
    std::uint8_t T2Value() const { return b[4]; }
    std::uint8_t T2Base() const { return b[5]; }
    std::uint8_t Extra() const { return b[6]; }
    std::uint8_t Negate() const { return b[7]; }

    friend bool operator==(const TChannelRec&, const TChannelRec&) = default;
};

// 00 00 00 01 00 01 00 00: no function, both times in seconds.
TChannelRec DefaultChannelRec();

using TChannelBlock = std::array<TChannelRec, kChannelCount>;
TChannelBlock DefaultChannelBlock();
Bytes BlockToBytes(const TChannelBlock& block);         // 64 bytes
TChannelBlock BlockFromBytes(std::string_view bytes64); // needs exactly 64

struct TTelegramRec {
    std::uint8_t TelegramCount = 0;
    std::array<std::uint8_t, kTelegramDataSize> TelegramData{};
    friend bool operator==(const TTelegramRec&, const TTelegramRec&) = default;
};
using TTelegramTable = std::array<TTelegramRec, kTelegramCount>;

struct TWatchdogSetting {
    std::uint8_t WatchdogTime = 0; // tenths of a second, 0 = off
    std::uint8_t WatchdogOutputs = 0;
    bool WatchdogPing = false;
    friend bool operator==(const TWatchdogSetting&, const TWatchdogSetting&) = default;
};

struct TEthernetSettings {
    bool Dhcp = false;
    std::array<int, 4> Ip{};
    std::array<int, 4> NetMask{};
    std::array<int, 4> Gateway{};
    std::array<int, 4> TargetIp{};
    std::string User;     // at most 16 characters
    std::string Password; // at most 16 characters
};

struct TFeatureFlags {
    bool ffWatchdog = false;
    bool ffTelegrams = false;
};

struct TModuleIdentity {
    std::string ModuleName = "Name ?";
    std::string ModelText;
    char OutputKind = ' ';
    char InterfaceKind = ' ';
    std::string FirmwareText;
    std::int32_t FirmwareNumber = 0;
    std::string InterfaceVersionText;
    std::array<std::uint8_t, 8> SerialBytes{};
};

// Twelve upper-case hex digits of serial bytes 6, 5, 4, 3, 2, 1.
std::string ModuleNumber(const TModuleIdentity& id);

struct TModuleConfig {
    TModuleIdentity Identity;
    TChannelBlock Channels = DefaultChannelBlock();
    TChannelBlock ModuleChannels = DefaultChannelBlock();
    TWatchdogSetting Watchdog;
    TTelegramTable Telegrams{};
    std::array<std::string, kWireLabelCount> WireLabels;
    bool UseUserLabels = false;
    std::string Description;
    TEthernetSettings Ethernet;
    TFeatureFlags Features;

    // Channels = default block; names, model, kinds cleared (link list rebuilt).
    void ResetToDefaults();
    // Applies the input-mask rules of the channel's function.
    void NormaliseChannel(int i);
    void CommitBaseline() { ModuleChannels = Channels; }
    bool ChannelChanged(int i) const { return Channels[i] != ModuleChannels[i]; }
    bool AnyChannelChanged() const;
};

// What the connected module supports.
inline bool WatchdogSupported(std::int32_t firmwareNumber) {
    return static_cast<std::uint32_t>(firmwareNumber) >= 110u;
}
inline bool TelegramsSupported(char interfaceKind) {
    return InterfaceKindOf(interfaceKind).Telegrams;
}

// Applies NormaliseChannel's rules to a record as channel i.
void NormaliseChannelRec(TChannelRec& rec, int i);
// Click on a channel's input label.
void ToggleNegation(TChannelRec& rec);

std::uint8_t TimeToByte(int base, int editorValue);
int ByteToTime(int base, std::uint8_t value);

// Each byte as two characters, 0x40 + high nibble then 0x40 + low nibble.
Bytes EncodeNibbles(std::string_view bytes);
Bytes EncodeNibbles(const TChannelRec& rec);
// Only the low four bits of each character count.
std::uint8_t DecodeNibblePair(char c1, char c2);

// Run-time flags shared by the protocol operations; single-threaded.
struct TRunFlags {
    bool LinkOpen = false;
    bool ModuleIdentified = false;
    bool AliveSeen = false;
    bool TelegramReceived = false;
    int WatchHoldOff = 0;
    bool LoaderActive = false;
    bool ServiceLog = false;
};

enum TLinkKind : int { lkNone = 0, lkSerial = 1, lkMac = 2, lkIp = 3 };

// Guards: each operation that talks to a module refuses silently without them.
inline bool CanWriteModule(const TRunFlags& f) {
    return f.LinkOpen && f.ModuleIdentified;
}
inline bool CanSetWatchdog(const TRunFlags& f) {
    return f.ServiceLog || CanWriteModule(f);
}
inline bool CanSendTelegrams(const TRunFlags& f) {
    return f.LinkOpen;
}
inline bool CanReadTelegrams(TLinkKind kind) {
    return kind != lkNone;
}

} // namespace klv
