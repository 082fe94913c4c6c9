/*
 * Encodes and decodes the fixed 902-byte record of sysfile.cfg and connects it to the model and to
 * the store-file rules. PutLe and GetLe move little-endian integers of 2 or 4 bytes at fixed
 * offsets, and labels sit in length-prefixed slots of 23 bytes each. LoadSysFileStore decodes the
 * file through LoadStoreFile and falls back to the encoded default record. At start-up
 * TakeOverSysFile copies the record into the model. At close StoreIntoSysFile fills the record and
 * SaveSysFileStore writes it.
 */
#include "files/sysfile.h"

#include "files/store_file.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace klv {
namespace {

// Writes the low size bytes of value, least significant first; out must already hold at+size
// bytes. Example: 0x0102 with size 2 stores 0x02, then 0x01.
void PutLe(Bytes& out, std::size_t at, std::uint32_t value, int size) {
    for (int k = 0; k < size; ++k)
        out[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFFu);
}

// Each char goes through uint8_t before widening, so a byte such as 0xFF adds 255 and cannot
// sign-extend into the higher bits.
std::uint32_t GetLe(std::string_view in, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int k = 0; k < size; ++k)
        value |= static_cast<std::uint32_t>(
                     static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(k)]))
                 << (8 * k);
    return value;
}

// Slot i starts at 74 + 23*i; slot 35, the last, spans 879..901 and ends exactly at the file size.
std::size_t LabelOffset(int i) {
    return static_cast<std::size_t>(kSysLabelsOffset + i * kSavedLabelEntrySize);
}

} // namespace

TSysFileRec DefaultSysFileRec() {
    TSysFileRec rec;
    rec.LangIndex = 1;
    rec.LastComPort = 1;
    rec.SysFlags = 0;
    rec.Channels = DefaultChannelBlock();
    return rec;
}

Bytes EncodeSysFile(const TSysFileRec& rec) {
    // Zero-filled, so label bytes past each length stay 0 as the header promises.
    Bytes out(static_cast<std::size_t>(kSysFileSize), '\0');
    PutLe(out, kSysLangIndexOffset, static_cast<std::uint32_t>(rec.LangIndex), 4);
    PutLe(out, kSysLastComPortOffset, static_cast<std::uint32_t>(rec.LastComPort), 4);
    PutLe(out, kSysFlagsOffset, rec.SysFlags, 2);
    // An equal-length replace overwrites in place; the size stays 902 only while BlockToBytes
    // yields kChannelBlockSize bytes.
    out.replace(kSysChannelsOffset, kChannelBlockSize, BlockToBytes(rec.Channels));
    for (int i = 0; i < kWireLabelCount; ++i) {
        const std::string& label = rec.SavedLabels[static_cast<std::size_t>(i)];
        // A 30-byte label gives length byte 22 and keeps only its first 22 bytes.
        const std::size_t len =
            std::min(label.size(), static_cast<std::size_t>(kSavedLabelCapacity));
        const std::size_t at = LabelOffset(i);
        out[at] = static_cast<char>(len);
        out.replace(at + 1, len, label, 0, len);
    }
    return out;
}

std::optional<TSysFileRec> DecodeSysFile(std::string_view in) {
    if (in.size() != static_cast<std::size_t>(kSysFileSize))
        return std::nullopt;
    TSysFileRec rec;
    // Read as uint32 and cast back, so a stored 0xFFFFFFFF comes back as -1, matching what the
    // encoder wrote.
    rec.LangIndex = static_cast<std::int32_t>(GetLe(in, kSysLangIndexOffset, 4));
    rec.LastComPort = static_cast<std::int32_t>(GetLe(in, kSysLastComPortOffset, 4));
    rec.SysFlags = static_cast<std::uint16_t>(GetLe(in, kSysFlagsOffset, 2));
    rec.Channels = BlockFromBytes(in.substr(kSysChannelsOffset, kChannelBlockSize));
    for (int i = 0; i < kWireLabelCount; ++i) {
        const std::size_t at = LabelOffset(i);
        // A length byte beyond the capacity must not reach into the next entry.
        const std::size_t len = std::min<std::size_t>(
            static_cast<std::uint8_t>(in[at]), static_cast<std::size_t>(kSavedLabelCapacity));
        // The bytes are copied as they are, including zero bytes within the length.
        rec.SavedLabels[static_cast<std::size_t>(i)] = std::string(in.substr(at + 1, len));
    }
    return rec;
}

bool FixChannel0Mode(TChannelBlock& block) {
    // Only channel 0's Extra is checked; values from kAutoMsgModeCount upward are replaced.
    if (block[0].Extra() < kAutoMsgModeCount)
        return false;
    block[0].Extra() = amStandard;
    return true;
}

void TakeOverSysFile(const TSysFileRec& rec, TModuleConfig& model) {
    model.Channels = rec.Channels;
    // The fix applies to the model's copy only; rec keeps the raw byte.
    FixChannel0Mode(model.Channels);
    model.WireLabels = rec.SavedLabels;
    model.UseUserLabels = (rec.SysFlags & kSysFlagUseUserLabels) != 0;
}

void StoreIntoSysFile(TSysFileRec& rec, const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels) {
    rec.Channels = channels;
    for (std::size_t i = 0; i < gridLabels.size(); ++i)
        rec.SavedLabels[i] = gridLabels[i].substr(0, kWireLabelMaxLen);
    // Other flag bits are kept; this bit is set and never cleared here.
    rec.SysFlags = static_cast<std::uint16_t>(rec.SysFlags | kSysFlagUseUserLabels);
}

TStoreLoad<TSysFileRec> LoadSysFileStore(IFileSystem& fs, const std::string& programDir) {
    TStoreLoad<TSysFileRec> load{DefaultSysFileRec(), {}};
    // A missing, wrongly sized or refused file is replaced by the encoded default record.
    const TStoreFileRules rules{kSysFileSize, EncodeSysFile(load.Value)};
    load.Outcome = LoadStoreFile(fs, PathJoin(programDir, kSysFileName), rules,
                                 [&load](std::string_view content) {
                                     auto rec = DecodeSysFile(content);
                                     // Value changes only on a successful decode; a refusal keeps
                                     // the default, and LoadStoreFile then writes it.
                                     if (rec)
                                         load.Value = std::move(*rec);
                                     return rec.has_value();
                                 });
    return load;
}

TStoreOutcome SaveSysFileStore(IFileSystem& fs, const std::string& programDir,
                               const TSysFileRec& rec) {
    return WriteStoreFile(fs, PathJoin(programDir, kSysFileName), EncodeSysFile(rec));
}

} // namespace klv
