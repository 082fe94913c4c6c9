/*
 * Reads and writes settings.ini through the shared store-file rules. At start-up it takes the
 * language index; the close and the firmware loader later update their own keys in place. Each
 * update reads the whole file with ReadStoreForUpdate, parses it into an IniFile, changes only its
 * own keys and writes the serialised result back with WriteStoreFile, so the other keys survive. A
 * file that exists but cannot be read stops both updates before anything is written.
 */
#include "files/settings_store.h"

#include "files/ini_file.h"
#include "files/store_file.h"

namespace klv {

// The default content is a fresh IniFile holding only langndx = sysfileLangIndex. There is no
// ExactSize and the take lambda always returns true, so a settings.ini that exists and reads is
// never replaced. Example: sysfileLangIndex 1 and no settings.ini gives Value 1 and a new file
// with that key.
TStoreLoad<std::int32_t> LoadLangIndex(IFileSystem& fs, const std::string& programDir,
                                       std::int32_t sysfileLangIndex) {
    TStoreLoad<std::int32_t> load{sysfileLangIndex, {}};
    IniFile created;
    created.WriteInteger(kSettingsSectionCreate, kKeyLangIndex, sysfileLangIndex);
    // Any size is settings.ini, and any text is taken: the key may be absent.
    const TStoreFileRules rules{std::nullopt, created.Serialize()};
    load.Outcome = LoadStoreFile(
        fs, PathJoin(programDir, kSettingsFileName), rules, [&load](std::string_view text) {
            // Replaces the sysfile value even when the key is missing; ReadInteger then yields its
            // default 0.
            load.Value = IniFile::Parse(text).ReadInteger(kSettingsSectionCreate, kKeyLangIndex, 0);
            return true;
        });
    return load;
}

const char* LangIdFor(std::int32_t langIndex) {
    return langIndex == 1 ? "de" : "en";
}

TStoreOutcome SaveLanguageAtClose(IFileSystem& fs, const std::string& programDir,
                                  std::int32_t langIndex) {
    const std::string path = PathJoin(programDir, kSettingsFileName);
    const TStoreUpdateRead stored = ReadStoreForUpdate(fs, path);
    if (stored.Outcome.Failed()) // writing now would lose the keys of the firmware loader
        return stored.Outcome;
    // Here stored.Outcome is None, so a missing settings.ini is reported as no failure.
    if (!stored.Content) // only an existing settings.ini takes the language
        return {};
    IniFile ini = IniFile::Parse(*stored.Content);
    ini.WriteInteger(kSettingsSectionClose, kKeyLangIndex, langIndex);
    ini.WriteString(kSettingsSectionClose, kKeyLangId, LangIdFor(langIndex));
    return WriteStoreFile(fs, path, ini.Serialize());
}

TLoaderKeys ReadLoaderKeys(IFileSystem& fs, const std::string& programDir,
                           const std::string& firmwareDir) {
    TLoaderKeys keys;
    const std::string path = PathJoin(programDir, kSettingsFileName);
    if (!fs.Exists(path)) {
        // Without a file the default points the loader at the firmware directory.
        keys.File = PathJoin(firmwareDir, "");
        return keys;
    }
    // An existing file that fails to read parses as empty, giving File "" and Eeprom 0 rather than
    // the firmware-directory default.
    const IniFile ini = IniFile::Parse(fs.ReadAll(path).value_or(Bytes{}));
    keys.File = ini.ReadString(kSettingsSectionLoader, kKeyLoaderFile, "");
    keys.Eeprom = ini.ReadInteger(kSettingsSectionLoader, kKeyLoaderEeprom, 0);
    return keys;
}

TStoreOutcome WriteLoaderKeys(IFileSystem& fs, const std::string& programDir,
                              const TLoaderKeys& keys) {
    const std::string path = PathJoin(programDir, kSettingsFileName);
    const TStoreUpdateRead stored = ReadStoreForUpdate(fs, path);
    if (stored.Outcome.Failed()) // writing now would lose the language and any other key
        return stored.Outcome;
    // When the file is missing, starting from an empty IniFile makes the write create settings.ini
    // with only the loader keys.
    IniFile ini;
    if (stored.Content)
        ini = IniFile::Parse(*stored.Content);
    ini.WriteString(kSettingsSectionLoader, kKeyLoaderFile, keys.File);
    ini.WriteInteger(kSettingsSectionLoader, kKeyLoaderEeprom, keys.Eeprom);
    return WriteStoreFile(fs, path, ini.Serialize());
}

} // namespace klv
