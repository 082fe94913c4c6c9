// MemoryFileSystem: an in-memory IFileSystem for store tests.
//
// Files are a map from path to bytes. Writes can be made to fail (all of
// them, or only those to one path) to prove that a failed save keeps the
// old content; every successful write is counted per path.
#pragma once

#include "ports/file_system.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace klv::test {

class MemoryFileSystem : public IFileSystem {
  public:
    std::map<std::string, Bytes> files;
    std::set<std::string> dirs;
    std::set<std::string> unreadable;   // ReadAll fails for these (they still exist)
    bool failWrites = false;            // every WriteAtomic fails
    std::set<std::string> failWritesTo; // WriteAtomic to these paths fails
    std::map<std::string, int> writeCount;

    std::optional<Bytes> ReadAll(const std::string& path) override {
        if (unreadable.count(path))
            return std::nullopt;
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    bool Exists(const std::string& path) override {
        return files.count(path) != 0 || dirs.count(path) != 0;
    }
    std::optional<std::int64_t> Size(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return static_cast<std::int64_t>(it->second.size());
    }
    std::string WriteAtomic(const std::string& path, std::string_view bytes) override {
        if (failWrites || failWritesTo.count(path))
            return "simulated write failure";
        files[path] = Bytes(bytes);
        ++writeCount[path];
        return {};
    }
    bool MakePath(const std::string& dir) override {
        dirs.insert(dir);
        return true;
    }

    int WritesTo(const std::string& path) const {
        auto it = writeCount.find(path);
        return it == writeCount.end() ? 0 : it->second;
    }
};

} // namespace klv::test
