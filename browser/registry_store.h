// The per-user registry of the component layer: a text file of keys, each
// with an optional default value and named text values, in the form of a
// registry export:
//
//   [HKEY_CLASSES_ROOT\CLSID\{44679E5D-...}\InprocServer32]
//   @="/usr/lib/librt417ui.so"
//   "ThreadingModel"="Apartment"
//
// Key and value names compare without regard to letter case and keep the case
// they were written with. Two roots are used: HKEY_CLASSES_ROOT (the classes:
// ProgIDs, CLSIDs, type libraries) and HKEY_CURRENT_USER (the plug-in's
// remembered paths).
//
// The file's place: the environment variable RT417_REGISTRY, else
// $XDG_CONFIG_HOME/rt417/registry.reg (~/.config when unset). Tests and the
// demo always set the variable.
//
// Every change is a transaction: read the file, change the keys in memory,
// write a new file and rename it over the old one. A change that fails half
// way leaves the file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt417 {

inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";
inline constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
inline constexpr const char* kRegistryEnv = "RT417_REGISTRY";

enum class TRegistryOutcome { Ok, Unreadable, Malformed, WriteFailed };

class TRegistryStore {
  public:
    // The file named by RT417_REGISTRY, else the per-user default.
    static std::filesystem::path DefaultPath();

    // Reads the file; a missing file is an empty registry. On failure the
    // store stays empty.
    TRegistryOutcome Load(const std::filesystem::path& file);
    // Writes all keys to a new file beside `file`, then renames it over it.
    TRegistryOutcome Save(const std::filesystem::path& file) const;

    bool KeyExists(std::string_view key) const;
    // Creates the key and every missing parent.
    void CreateKey(std::string_view key);
    // Sets a value, creating the key; name "" is the key's default value.
    void SetValue(std::string_view key, std::string_view name, std::string_view value);
    std::optional<std::string> Value(std::string_view key, std::string_view name = {}) const;
    // Removes the key with all subkeys; the parent stays.
    void DeleteTree(std::string_view key);
    // Direct subkeys by their name as written.
    std::vector<std::string> SubKeys(std::string_view key) const;

    std::string Serialize() const;
    TRegistryOutcome Parse(std::string_view text);

  private:
    struct TValue {
        std::string Name; // as written; "" the default value
        std::string Data;
    };
    struct TKey {
        std::string Path;                     // as written
        std::map<std::string, TValue> Values; // by lower-case name
    };
    std::map<std::string, TKey> m_keys; // by lower-case path
};

// Load, change, save under a lock on the file, so that two programs that
// register at once do not lose each other's entries. The change returns false
// to leave the file untouched.
TRegistryOutcome ModifyRegistry(const std::filesystem::path& file,
                                const std::function<bool(TRegistryStore&)>& change);

} // namespace rt417
