// emsg.bin: the telegram store.
//
// The eight TTelegramRec of the TTelegramTable, telegram 0 first, each
// kTelegramRecSize bytes (the count byte, then kTelegramDataSize data bytes),
// kTelegramTableSize bytes in all. Recognised by its exact length only.
#pragma once

#include "ports/file_system.h"
#include "core/model.h"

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
// emsg.bin. A file of the right size that cannot be read is not replaced: the
// zero table is used without writing it, and *unread (when given) becomes true
// so that the close leaves the file alone too. Read or write failures go to
// *error when given (empty otherwise).
TTelegramTable LoadTelegramStore(IFileSystem& fs, const std::string& programDir,
                                 std::string* error = nullptr, bool* unread = nullptr);
// Close: emsg.bin written anew. Returns the error text, empty on success.
std::string SaveTelegramStore(IFileSystem& fs, const std::string& programDir,
                              const TTelegramTable& table);

} // namespace klv
