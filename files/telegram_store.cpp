#include "files/telegram_store.h"

#include <cstddef>
#include <cstdint>

namespace klv {

Bytes EncodeTelegramTable(const TTelegramTable& table) {
    Bytes out;
    out.reserve(kTelegramTableSize);
    for (const TTelegramRec& rec : table) {
        out.push_back(static_cast<char>(rec.TelegramCount));
        for (std::uint8_t byte : rec.TelegramData)
            out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::optional<TTelegramTable> DecodeTelegramTable(std::string_view in) {
    if (in.size() != static_cast<std::size_t>(kTelegramTableSize))
        return std::nullopt;
    TTelegramTable table{};
    std::size_t at = 0;
    for (TTelegramRec& rec : table) {
        rec.TelegramCount = static_cast<std::uint8_t>(in[at++]);
        for (std::uint8_t& byte : rec.TelegramData)
            byte = static_cast<std::uint8_t>(in[at++]);
    }
    return table;
}

TTelegramTable LoadTelegramStore(IFileSystem& fs, const std::string& programDir, std::string* error,
                                 bool* unread) {
    if (error)
        error->clear();
    if (unread)
        *unread = false;
    const std::string path = PathJoin(programDir, kTelegramStoreName);
    if (fs.Exists(path) && fs.Size(path) == kTelegramTableSize) {
        const auto bytes = fs.ReadAll(path);
        if (!bytes) {
            // The user's telegrams may be in there: zeros over them would
            // lose them for good.
            if (error)
                *error = UnreadAtStartMessage(path);
            if (unread)
                *unread = true;
            return TTelegramTable{};
        }
        if (auto table = DecodeTelegramTable(*bytes))
            return *table;
    }
    const TTelegramTable table{};
    const std::string written = fs.WriteAtomic(path, EncodeTelegramTable(table));
    if (error)
        *error = written;
    return table;
}

std::string SaveTelegramStore(IFileSystem& fs, const std::string& programDir,
                              const TTelegramTable& table) {
    return fs.WriteAtomic(PathJoin(programDir, kTelegramStoreName), EncodeTelegramTable(table));
}

} // namespace klv
