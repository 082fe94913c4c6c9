// The file port: the little the stores need from a file system.
//
// The stores (sysfile.cfg, settings.ini, emsg.bin, iplist.txt) are written
// against this interface so that their rules run in tests on an in-memory
// double and in the program on the Qt adapter (files/qt_file_system.h).
// Paths are UTF-8 text with '/' as the separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klv {

using Bytes = std::string; // as in protocol/model.h: one byte per character

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;

    // The whole content of a file; nullopt when it is missing or unreadable.
    virtual std::optional<Bytes> ReadAll(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Size in bytes of a regular file; nullopt when there is none.
    virtual std::optional<std::int64_t> Size(const std::string& path) = 0;
    // Replaces the file's content as a whole. Returns an empty text on
    // success, otherwise the system's reason (never empty; untranslated data,
    // not a sentence naming the file: the caller knows the path). On failure
    // the old file (if any) is left exactly as it was.
    virtual std::string WriteAtomic(const std::string& path, std::string_view bytes) = 0;
    // Creates the folder with any missing parents; true when it exists after.
    virtual bool MakePath(const std::string& dir) = 0;
};

// dir + '/' + name, without doubling a separator that dir already ends with.
inline std::string PathJoin(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

} // namespace klv
