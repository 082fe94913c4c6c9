// sysfile.cfg: the last working settings.
//
// One TSysFileRec of kSysFileSize bytes, little-endian, no gaps:
//
//   offset  size  field
//        0     4  LangIndex    int32
//        4     4  LastComPort  int32
//        8     2  SysFlags     uint16, bit 0 = UseUserLabels
//       10    64  Channels     TChannelBlock
//       74   828  SavedLabels  36 x (length byte 0..22, 22 bytes of 8-bit text)
//
// The file is recognised by its exact length only.
#pragma once

#include "core/model.h"
#include "files/store_outcome.h"
#include "ports/file_system.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klv {

inline constexpr int kSysFileSize = 902;
inline constexpr int kSysLangIndexOffset = 0;
inline constexpr int kSysLastComPortOffset = 4;
inline constexpr int kSysFlagsOffset = 8;
inline constexpr int kSysChannelsOffset = 10;
inline constexpr int kSysLabelsOffset = 74;
inline constexpr int kSavedLabelCapacity = 22;                       // bytes after the length byte
inline constexpr int kSavedLabelEntrySize = 1 + kSavedLabelCapacity; // 23
inline constexpr std::uint16_t kSysFlagUseUserLabels = 0x0001;
inline constexpr char kSysFileName[] = "sysfile.cfg";

static_assert(kSysLabelsOffset == kSysChannelsOffset + kChannelBlockSize);
static_assert(kSysFileSize == kSysLabelsOffset + kWireLabelCount * kSavedLabelEntrySize);

struct TSysFileRec {
    std::int32_t LangIndex = 0;
    std::int32_t LastComPort = 0;
    std::uint16_t SysFlags = 0;
    TChannelBlock Channels{};
    // 8-bit text, at most kSavedLabelCapacity bytes each (longer is cut on
    // encoding). Conversion from and to display text is the caller's.
    std::array<std::string, kWireLabelCount> SavedLabels;

    friend bool operator==(const TSysFileRec&, const TSysFileRec&) = default;
};

// LangIndex 1, LastComPort 1, SysFlags 0, the default channel block, empty labels.
TSysFileRec DefaultSysFileRec();

// Exactly kSysFileSize bytes; label bytes beyond a label's length are 0.
Bytes EncodeSysFile(const TSysFileRec& rec);
// nullopt unless the input is exactly kSysFileSize bytes. A length byte above
// kSavedLabelCapacity is taken as kSavedLabelCapacity; bytes beyond a label's
// length are dropped; all SysFlags bits are kept as read.
std::optional<TSysFileRec> DecodeSysFile(std::string_view bytes);

// The automatic message mode (Extra of channel 0) above the last mode becomes
// amStandard; every other byte stays. True when it changed something.
// Applied wherever a block is taken over.
bool FixChannel0Mode(TChannelBlock& block);

// At start-up: the model takes the record's channel
// block (with the channel-0 mode fix), its labels and UseUserLabels.
void TakeOverSysFile(const TSysFileRec& rec, TModuleConfig& model);

// At close: Channels into the record; each label (8-bit text of
// column 1 of the wiring grid) cut to kWireLabelMaxLen; UseUserLabels set.
void StoreIntoSysFile(TSysFileRec& rec, const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels);

// Start-up: the record of sysfile.cfg in programDir when that file is exactly
// kSysFileSize bytes; otherwise the default record, also written as a new
// sysfile.cfg (WriteFailed when that fails). A file of the right size that
// cannot be read is not replaced: the default record is used without writing
// it and the outcome is UnreadKept, so that the close leaves the file alone
// too. The record is usable whatever the outcome.
TStoreLoad<TSysFileRec> LoadSysFileStore(IFileSystem& fs, const std::string& programDir);
// Close: sysfile.cfg written anew.
TStoreOutcome SaveSysFileStore(IFileSystem& fs, const std::string& programDir,
                               const TSysFileRec& rec);

} // namespace klv
