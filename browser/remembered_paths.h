// The two file paths the plug-in remembers between uses, in the per-user
// registry under HKEY_CURRENT_USER\Software\Vexo\Rt417BrowseDlg. Loaded once
// when a dialog object is made, saved once when it ends; choices in between
// change only the object's copy.
#pragma once

#include "browser/registry_store.h"

#include <filesystem>
#include <string>

namespace rt417 {

inline constexpr const char* kRememberedPathsKey =
    "HKEY_CURRENT_USER\\Software\\Vexo\\Rt417BrowseDlg";
inline constexpr const char* kFirmwarePathValue = "firmware_path";
inline constexpr const char* kApplicationPathValue = "application_path";
// The buffer of a path, its terminating zero included.
inline constexpr std::size_t kMaxPathChars = 260;

struct TRememberedPaths {
    std::string FirmwarePath;
    std::string ApplicationPath;
};

// A value ending in a stored zero reads as the same path. A value that does
// not fit the path buffer is not taken: that path stays empty.
TRememberedPaths ReadRememberedPaths(const TRegistryStore& store);
void WriteRememberedPaths(TRegistryStore& store, const TRememberedPaths& paths);

// From and to the registry file; a missing or unreadable file gives empty
// paths, a failed save is not reported (it leaves the file as it was).
TRememberedPaths LoadRememberedPaths(const std::filesystem::path& file);
void SaveRememberedPaths(const std::filesystem::path& file, const TRememberedPaths& paths);

} // namespace rt417
