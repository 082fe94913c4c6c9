// emsg.bin: the telegram store.
//
// The eight TTelegramRec of the TTelegramTable, telegram 0 first, each
// kTelegramRecSize bytes (the count byte, then kTelegramDataSize data bytes),
// kTelegramTableSize bytes in all. Recognised by its exact length only.
#pragma once

#include "core/model.h"
#include "files/store_outcome.h"
#include "ports/file_system.h"

#include <optional>
#include <string>
#include <string_view>

namespace klv {

inline constexpr char kTelegramStoreName[] = "emsg.bin";

// Exactly kTelegramTableSize bytes.
Bytes EncodeTelegramTable(const TTelegramTable& table);
// nullopt unless exactly kTelegramTableSize bytes. Counts above
// kTelegramDataSize are kept as read: TableToGrid limits them later.
std::optional<TTelegramTable> DecodeTelegramTable(std::string_view bytes);

// Start-up: the table of emsg.bin in programDir when that file is exactly
// kTelegramTableSize bytes; otherwise the zero table, also written as a new
// emsg.bin (WriteFailed when that fails). A file of the right size that
// cannot be read is not replaced: the zero table is used without writing it
// and the outcome is UnreadKept, so that the close leaves the file alone too.
TStoreLoad<TTelegramTable> LoadTelegramStore(IFileSystem& fs, const std::string& programDir);
// Close: emsg.bin written anew.
TStoreOutcome SaveTelegramStore(IFileSystem& fs, const std::string& programDir,
                                const TTelegramTable& table);

} // namespace klv
