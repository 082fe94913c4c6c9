// settings.ini: the language at start-up and at close, and the
// firmware loader's keys. One section; its name is "Setup" when
// the main window creates the file and "SETUP" when the language is written
// at close, and both name the same section.
#pragma once

#include "files/store_outcome.h"
#include "ports/file_system.h"

#include <cstdint>
#include <string>

namespace klv {

inline constexpr char kSettingsFileName[] = "settings.ini";
inline constexpr char kSettingsSectionCreate[] = "Setup";
inline constexpr char kSettingsSectionClose[] = "SETUP";
inline constexpr char kSettingsSectionLoader[] = "Setup";
inline constexpr char kKeyLangIndex[] = "langndx";
inline constexpr char kKeyLangId[] = "lang_ID";
inline constexpr char kKeyLoaderFile[] = "File";
inline constexpr char kKeyLoaderEeprom[] = "Eeprom";

// At start-up. When settings.ini exists its "langndx" is the
// language (0 when the key is absent or not a number), replacing the value
// of sysfile.cfg. Otherwise settings.ini is created with section "Setup" and
// "langndx" = sysfileLangIndex, which stays the language (WriteFailed when
// the file cannot be created). A settings.ini that exists but cannot be read
// keeps sysfileLangIndex (UnreadKept); the close reads it again anyway.
TStoreLoad<std::int32_t> LoadLangIndex(IFileSystem& fs, const std::string& programDir,
                                       std::int32_t sysfileLangIndex);

// "de" for 1 (German), otherwise "en".
const char* LangIdFor(std::int32_t langIndex);

// At close: only when settings.ini exists at this moment,
// "langndx" and "lang_ID" are written into section "SETUP"; all other
// sections and keys stay. A settings.ini that exists but cannot be read is
// not written (NotSavedUnread): that would lose the firmware loader's keys.
// No failure when there is no settings.ini.
TStoreOutcome SaveLanguageAtClose(IFileSystem& fs, const std::string& programDir,
                                  std::int32_t langIndex);

// The firmware loader's settings.
struct TLoaderKeys {
    std::string File;
    std::int32_t Eeprom = 0;
    friend bool operator==(const TLoaderKeys&, const TLoaderKeys&) = default;
};

// When settings.ini exists: "File" (empty when absent) and "Eeprom" (0 when
// absent or not a decimal number) of section "Setup". Otherwise File is
// firmwareDir followed by the separator, and Eeprom 0.
TLoaderKeys ReadLoaderKeys(IFileSystem& fs, const std::string& programDir,
                           const std::string& firmwareDir);
// Writes both keys into section "Setup", keeping everything else; creates
// settings.ini when it is missing (as a profile write does). A settings.ini
// that exists but cannot be read is not written (NotSavedUnread): that would
// lose the language and any other key.
TStoreOutcome WriteLoaderKeys(IFileSystem& fs, const std::string& programDir,
                              const TLoaderKeys& keys);

} // namespace klv
