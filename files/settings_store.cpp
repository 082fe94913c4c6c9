#include "files/settings_store.h"

#include "files/ini_file.h"

namespace klv {

std::int32_t LoadLangIndex(IFileSystem& fs, const std::string& programDir,
                           std::int32_t sysfileLangIndex, std::string* error) {
    if (error)
        error->clear();
    const std::string path = PathJoin(programDir, kSettingsFileName);
    if (fs.Exists(path)) {
        const auto text = fs.ReadAll(path);
        if (!text) {
            if (error)
                *error = UnreadAtStartMessage(path);
            return sysfileLangIndex;
        }
        return IniFile::Parse(*text).ReadInteger(kSettingsSectionCreate, kKeyLangIndex, 0);
    }
    IniFile ini;
    ini.WriteInteger(kSettingsSectionCreate, kKeyLangIndex, sysfileLangIndex);
    const std::string written = fs.WriteAtomic(path, ini.Serialize());
    if (error)
        *error = written;
    return sysfileLangIndex;
}

const char* LangIdFor(std::int32_t langIndex) {
    return langIndex == 1 ? "de" : "en";
}

std::string SaveLanguageAtClose(IFileSystem& fs, const std::string& programDir,
                                std::int32_t langIndex) {
    const std::string path = PathJoin(programDir, kSettingsFileName);
    if (!fs.Exists(path))
        return {};
    const auto text = fs.ReadAll(path);
    if (!text) // writing now would lose the keys of the firmware loader
        return UnreadAtCloseMessage(path);
    IniFile ini = IniFile::Parse(*text);
    ini.WriteInteger(kSettingsSectionClose, kKeyLangIndex, langIndex);
    ini.WriteString(kSettingsSectionClose, kKeyLangId, LangIdFor(langIndex));
    return fs.WriteAtomic(path, ini.Serialize());
}

TLoaderKeys ReadLoaderKeys(IFileSystem& fs, const std::string& programDir,
                           const std::string& firmwareDir) {
    TLoaderKeys keys;
    const std::string path = PathJoin(programDir, kSettingsFileName);
    if (!fs.Exists(path)) {
        keys.File = PathJoin(firmwareDir, "");
        return keys;
    }
    const IniFile ini = IniFile::Parse(fs.ReadAll(path).value_or(Bytes{}));
    keys.File = ini.ReadString(kSettingsSectionLoader, kKeyLoaderFile, "");
    keys.Eeprom = ini.ReadInteger(kSettingsSectionLoader, kKeyLoaderEeprom, 0);
    return keys;
}

std::string WriteLoaderKeys(IFileSystem& fs, const std::string& programDir,
                            const TLoaderKeys& keys) {
    const std::string path = PathJoin(programDir, kSettingsFileName);
    IniFile ini;
    if (fs.Exists(path)) {
        const auto text = fs.ReadAll(path);
        if (!text) // writing now would lose the language and any other key
            return UnreadAtCloseMessage(path);
        ini = IniFile::Parse(*text);
    }
    ini.WriteString(kSettingsSectionLoader, kKeyLoaderFile, keys.File);
    ini.WriteInteger(kSettingsSectionLoader, kKeyLoaderEeprom, keys.Eeprom);
    return fs.WriteAtomic(path, ini.Serialize());
}

} // namespace klv
