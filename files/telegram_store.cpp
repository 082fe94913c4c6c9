/*
 * Serialises the eight-record telegram table of emsg.bin as flat bytes, each record a count byte
 * followed by its data bytes. It loads and saves the table through the shared store-file rules.
 * The zero table serves as both the start value and the default file content.
 */
#include "files/telegram_store.h"

#include "files/store_file.h"

#include <cstddef>
#include <cstdint>

namespace klv {

Bytes EncodeTelegramTable(const TTelegramTable& table) {
    Bytes out;
    // Reserve only avoids reallocation; the length follows from the records themselves.
    out.reserve(kTelegramTableSize);
    for (const TTelegramRec& rec : table) {
        out.push_back(static_cast<char>(rec.TelegramCount));
        for (std::uint8_t byte : rec.TelegramData)
            out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::optional<TTelegramTable> DecodeTelegramTable(std::string_view in) {
    // The exact-size check keeps every in[at++] below inside the input.
    if (in.size() != static_cast<std::size_t>(kTelegramTableSize))
        return std::nullopt;
    TTelegramTable table{};
    std::size_t at = 0;
    for (TTelegramRec& rec : table) {
        // Copied raw, even above kTelegramDataSize.
        rec.TelegramCount = static_cast<std::uint8_t>(in[at++]);
        for (std::uint8_t& byte : rec.TelegramData)
            byte = static_cast<std::uint8_t>(in[at++]);
    }
    return table;
}

TStoreLoad<TTelegramTable> LoadTelegramStore(IFileSystem& fs, const std::string& programDir) {
    TStoreLoad<TTelegramTable> load{TTelegramTable{}, {}};
    // The default content is the encoded zero table.
    const TStoreFileRules rules{kTelegramTableSize, EncodeTelegramTable(load.Value)};
    load.Outcome = LoadStoreFile(fs, PathJoin(programDir, kTelegramStoreName), rules,
                                 [&load](std::string_view content) {
                                     const auto table = DecodeTelegramTable(content);
                                     // Value changes only when decoding succeeds; otherwise the
                                     // zero table stays and the default file is written.
                                     if (table)
                                         load.Value = *table;
                                     return table.has_value();
                                 });
    return load;
}

TStoreOutcome SaveTelegramStore(IFileSystem& fs, const std::string& programDir,
                                const TTelegramTable& table) {
    return WriteStoreFile(fs, PathJoin(programDir, kTelegramStoreName), EncodeTelegramTable(table));
}

} // namespace klv
