/*
 * Moves the two remembered paths between a TRegistryStore and a TRememberedPaths. The Read and
 * Write pair work on a store already loaded, while Load and Save open the registry file
 * themselves, Save through the locked load-change-save of ModifyRegistry.
 */
#include "browser/remembered_paths.h"

#include "browser/com_util.h"

namespace rt417 {

namespace {

// Leaves `path` as it is when the value is missing or too long, so the empty default stands.
void ReadPath(const TRegistryStore& store, const char* name, std::string& path) {
    auto value = store.Value(kRememberedPathsKey, name);
    if (!value)
        return;
    // Read as into a zero-filled buffer: the text ends at the first zero.
    if (const auto zero = value->find('\0'); zero != std::string::npos)
        value->resize(zero);
    // The length is measured through Utf16Of, not in bytes. With kMaxPathChars 260, a path of 259
    // units fits beside the terminating zero and a path of 260 does not.
    if (Utf16Of(*value).size() >= kMaxPathChars)
        return;
    path = std::move(*value);
}

} // namespace

TRememberedPaths ReadRememberedPaths(const TRegistryStore& store) {
    TRememberedPaths paths;
    ReadPath(store, kApplicationPathValue, paths.ApplicationPath);
    ReadPath(store, kFirmwarePathValue, paths.FirmwarePath);
    return paths;
}

void WriteRememberedPaths(TRegistryStore& store, const TRememberedPaths& paths) {
    store.SetValue(kRememberedPathsKey, kApplicationPathValue, paths.ApplicationPath);
    store.SetValue(kRememberedPathsKey, kFirmwarePathValue, paths.FirmwarePath);
}

TRememberedPaths LoadRememberedPaths(const std::filesystem::path& file) {
    TRegistryStore store;
    // A failed load gives both paths empty rather than a partial result.
    if (store.Load(file) != TRegistryOutcome::Ok)
        return {};
    return ReadRememberedPaths(store);
}

void SaveRememberedPaths(const std::filesystem::path& file, const TRememberedPaths& paths) {
    // The outcome is dropped. Other keys in the file survive because the change only sets these
    // two values.
    ModifyRegistry(file, [&](TRegistryStore& store) {
        WriteRememberedPaths(store, paths);
        return true;
    });
}

} // namespace rt417
