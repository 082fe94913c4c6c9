/*
 * Builds and changes the channel model: default records and blocks, the 64-byte block form, the
 * module number from the serial bytes, the input-mask and negation rules, the time conversions and
 * the nibble encoding of bytes. Blocks go to and from bytes channel by channel, each channel's
 * eight bytes in the record's own order.
 */
#include "core/model.h"

#include <algorithm>

namespace klv {

TChannelRec DefaultChannelRec() {
    TChannelRec r;
    r.T1Base() = tbSec;
    r.T2Base() = tbSec;
    return r;
}

TChannelBlock DefaultChannelBlock() {
    TChannelBlock block;
    block.fill(DefaultChannelRec());
    return block;
}

Bytes BlockToBytes(const TChannelBlock& block) {
    Bytes out;
    out.reserve(kChannelBlockSize);
    for (const auto& rec : block)
        for (auto byte : rec.b)
            out.push_back(static_cast<char>(byte));
    return out;
}

TChannelBlock BlockFromBytes(std::string_view bytes) {
    TChannelBlock block = DefaultChannelBlock();
    // Any other length returns the default block unchanged, with no error reported.
    if (bytes.size() != static_cast<std::size_t>(kChannelBlockSize))
        return block;
    for (int i = 0; i < kChannelCount; ++i)
        for (int k = 0; k < kChannelRecSize; ++k)
            block[i].b[k] = static_cast<std::uint8_t>(bytes[i * kChannelRecSize + k]);
    return block;
}

std::string ModuleNumber(const TModuleIdentity& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Only bytes 6 down to 1 are used, so bytes 0 and 7 never appear. A SerialBytes[6] of 0x1A
    // starts the text with "1A".
    for (int k = 6; k >= 1; --k) {
        out.push_back(kHex[id.SerialBytes[k] >> 4]);
        out.push_back(kHex[id.SerialBytes[k] & 0x0F]);
    }
    return out;
}

void NormaliseChannelRec(TChannelRec& rec, int i) {
    // This is the channel's own input bit: channel 3 gives 0x08.
    const std::uint8_t own = static_cast<std::uint8_t>(1u << (i & 7));
    switch (rec.Func()) {
    case cfNone:
        rec.InputMask() = 0;
        break;
    case cfDirect:
    case cfOnDelay:
    case cfOffDelay:
    case cfOnWiper:
    case cfOffWiper:
        // A delay, wiper or direct function with no input chosen takes its own input; a mask that
        // is already set is kept.
        if (rec.InputMask() == 0)
            rec.InputMask() = own;
        break;
    case cfPulsePause:
    case cfPulsePeriod:
        break;
    case cfRemote:
        // Remote always forces the channel's own input, replacing any mask.
        rec.InputMask() = own;
        break;
    default: // above 8: kept as received, shown as faulty data
        break;
    }
}

void ToggleNegation(TChannelRec& rec) {
    // Functions without an input never carry negation. Otherwise 0 and 255 swap, and any other
    // non-zero value becomes 0.
    if (rec.Func() == cfNone || rec.Func() == cfRemote)
        rec.Negate() = 0;
    else
        rec.Negate() = rec.Negate() == 0 ? 255 : 0;
}

void TModuleConfig::ResetToDefaults() {
    Channels = DefaultChannelBlock();
    Identity.ModelText.clear();
    Identity.ModuleName.clear();
    Identity.OutputKind = 0;
    Identity.InterfaceKind = 0;
}

void TModuleConfig::NormaliseChannel(int i) {
    // The index is masked to 0..7, so 9 acts on channel 1.
    NormaliseChannelRec(Channels[i & 7], i & 7);
}

bool TModuleConfig::AnyChannelChanged() const {
    for (int i = 0; i < kChannelCount; ++i)
        if (ChannelChanged(i))
            return true;
    return false;
}

std::uint8_t TimeToByte(int base, int editorValue) {
    // In the 100 ms base the editor value is in milliseconds and is truncated: 1250 gives 12,
    // which ByteToTime turns back into 1200. Other bases store the value as it is, and every
    // result is clamped to 0..255.
    const int v = base == tb100ms ? editorValue / 100 : editorValue;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

int ByteToTime(int base, std::uint8_t value) {
    return base == tb100ms ? value * 100 : value;
}

Bytes EncodeNibbles(std::string_view bytes) {
    Bytes out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // For example, 0xA7 becomes 'J' (0x4A) then 'G' (0x47), and DecodeNibblePair('J', 'G')
        // gives 0xA7 back.
        out.push_back(static_cast<char>(0x40 + (byte >> 4)));
        out.push_back(static_cast<char>(0x40 + (byte & 0x0F)));
    }
    return out;
}

Bytes EncodeNibbles(const TChannelRec& rec) {
    return EncodeNibbles(
        std::string_view(reinterpret_cast<const char*>(rec.b.data()), rec.b.size()));
}

std::uint8_t DecodeNibblePair(char c1, char c2) {
    return static_cast<std::uint8_t>(((static_cast<std::uint8_t>(c1) & 0x0F) << 4) |
                                     (static_cast<std::uint8_t>(c2) & 0x0F));
}

} // namespace klv
