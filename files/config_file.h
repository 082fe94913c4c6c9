// The configuration file (".cfg"): one record of exactly kConfigFileSize
// bytes, no header, recognised by its length alone. Little-endian, no gaps:
//
//   offset size  field
//        0   65  file name     length byte + 64 characters (written, never read)
//       65    8  model text    NUL-terminated, at most 7 characters
//       73   20  module name   NUL-terminated, at most 19 characters
//       93   64  channels      the channel block, channel 0 first
//      157  828  labels        36 x (length byte + 22 characters), at most 20 used
//
// Texts in the record are single-byte characters as the model holds them;
// bytes after a text's end are written as zeros and ignored when reading.
// The description of a configuration is a plain-text file beside it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model.h"

namespace klv {

inline constexpr int kConfigFileSize = 985;
inline constexpr int kConfigFileNameCapacity = 64;
inline constexpr int kConfigModelTextField = 8;
inline constexpr int kConfigModuleNameField = 20;
inline constexpr int kConfigLabelCapacity = 22;
inline constexpr int kConfigLabelMaxLen = kWireLabelMaxLen; // 20

inline constexpr int kConfigModelTextOffset = 1 + kConfigFileNameCapacity;                     // 65
inline constexpr int kConfigModuleNameOffset = kConfigModelTextOffset + kConfigModelTextField; // 73
inline constexpr int kConfigChannelsOffset = kConfigModuleNameOffset + kConfigModuleNameField; // 93
inline constexpr int kConfigLabelsOffset = kConfigChannelsOffset + kChannelBlockSize; // 157

struct TConfigFileRec {
    std::string FileName;   // the file's own name when it was saved
    std::string ModelText;  // single-byte text
    std::string ModuleName; // single-byte text
    TChannelBlock Channels = DefaultChannelBlock();
    std::array<std::string, kWireLabelCount> Labels{}; // single-byte texts

    friend bool operator==(const TConfigFileRec&, const TConfigFileRec&) = default;
};

// The record of an empty configuration: empty texts, default channels.
TConfigFileRec DefaultConfigFileRec();

// Exactly kConfigFileSize bytes. Texts longer than their field are cut.
Bytes EncodeConfigFile(const TConfigFileRec& rec);

// The record of a file of exactly kConfigFileSize bytes; nullopt otherwise.
std::optional<TConfigFileRec> DecodeConfigFile(std::string_view bytes);
// The first record of a file at least kConfigFileSize bytes long (the
// per-module file); nullopt when it is shorter.
std::optional<TConfigFileRec> DecodeConfigFilePrefix(std::string_view bytes);

// "a/b/plant.cfg" -> "a/b/plant.txt": the extension of the last path element
// replaced (or added when it has none).
std::string DescriptionFilePath(std::string_view configPath);
// The last element of a path.
std::string FileNameOf(std::string_view path);

// The description (UTF-8, lines separated by '\n') as file bytes:
// Windows-1252, every line ended by CR LF. lost as Utf8ToAnsi sets it.
Bytes EncodeDescription(std::string_view utf8, bool* lost = nullptr);
// File bytes as the description: CR LF, CR or LF end a line; the last line
// end is dropped, so that a save and a load give back the same text.
std::string DecodeDescription(std::string_view bytes);

} // namespace klv
