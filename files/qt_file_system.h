// QtFileSystem: the file port (ports/file_system.h) on QFile, QSaveFile and
// QDir. WriteAtomic writes a temporary file beside the target and renames it
// over the target only when everything was written, so a failed save leaves
// the old file as it was.
#pragma once

#include "ports/file_system.h"

namespace klv {

class QtFileSystem : public IFileSystem {
  public:
    std::optional<Bytes> ReadAll(const std::string& path) override;
    bool Exists(const std::string& path) override;
    std::optional<std::int64_t> Size(const std::string& path) override;
    std::string WriteAtomic(const std::string& path, std::string_view bytes) override;
    bool MakePath(const std::string& dir) override;
};

} // namespace klv
