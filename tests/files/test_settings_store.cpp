// settings.ini as a store (language and the firmware loader's keys).
#include "files/settings_store.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

#include <ostream>

namespace klv {
namespace {

using test::MemoryFileSystem;

// LoadLangIndex, SaveLanguageAtClose and the loader functions all take the folder, and every test
// expects them to read and write only the settings.ini inside it.
const std::string kDir = "/prog";
const std::string kPath = "/prog/settings.ini";

// For each index, a missing file is created with just the Setup section and that index, using CRLF
// line endings, and the given index comes back with no failure; index 2, for example, gives
// "[Setup]\r\nlangndx=2\r\n".
TEST(SettingsStartUp, MissingFileIsCreatedWithSetupAndTheSysfileLanguage) {
    for (std::int32_t lang : {1, 2}) {
        MemoryFileSystem fs;
        const auto load = LoadLangIndex(fs, kDir, lang);
        EXPECT_EQ(load.Value, lang);
        EXPECT_EQ(load.Outcome, TStoreOutcome{});
        EXPECT_EQ(fs.files[kPath], "[Setup]\r\nlangndx=" + std::to_string(lang) + "\r\n");
    }
}

// Each row is named file content plus the index LoadLangIndex must return when the sysfile
// language passed in is 1.
struct LangCase {
    const char* name;
    std::string content;
    std::int32_t expected; // sysfile.cfg says 1
    // PrintTo makes gtest print the row name in failure messages instead of dumping the content
    // bytes.
    friend void PrintTo(const LangCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsLang : public ::testing::TestWithParam<LangCase> {};

// An existing readable file decides the language by itself, and loading never rewrites it: the
// write count stays 0 and the bytes stay as stored.
TEST_P(SettingsLang, ExistingFileReplacesTheSysfileLanguage) {
    MemoryFileSystem fs;
    fs.files[kPath] = GetParam().content;
    const auto load = LoadLangIndex(fs, kDir, 1);
    EXPECT_EQ(load.Value, GetParam().expected);
    EXPECT_EQ(load.Outcome, TStoreOutcome{});
    EXPECT_EQ(fs.WritesTo(kPath), 0);
    EXPECT_EQ(fs.files[kPath], GetParam().content);
}

// The rows show that section and key names are matched without regard to case. A missing key, an
// empty file, a value that is not a number and binary content each give 0, not the sysfile's 1.
// Any number, such as 7, is taken unchecked.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLang,
    ::testing::Values(LangCase{"English", "[Setup]\r\nlangndx=2\r\n", 2},
                      LangCase{"UpperSection", "[SETUP]\r\nLANGNDX=1\r\nlang_ID=de\r\n", 1},
                      LangCase{"MissingKeyGivesZero", "[Setup]\r\nFile=/x.hex\r\n", 0},
                      LangCase{"EmptyFileGivesZero", "", 0},
                      LangCase{"NotANumberGivesZero", "[Setup]\r\nlangndx=de\r\n", 0},
                      LangCase{"OtherValueKept", "[Setup]\r\nlangndx=7\r\n", 7},
                      LangCase{"BinaryGivesZero", std::string("\x00\xFF\r\n\x01", 5), 0}),
    [](const auto& row) { return std::string(row.param.name); });

// An unreadable file falls back to the language passed in and reports UnreadKept with the path and
// an empty reason, without writing.
TEST(SettingsStartUp, UnreadableFileKeepsTheSysfileLanguageAndReports) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[Setup]\r\nlangndx=2\r\n";
    fs.unreadable.insert(kPath);
    const auto load = LoadLangIndex(fs, kDir, 1);
    EXPECT_EQ(load.Value, 1);
    EXPECT_EQ(load.Outcome, (TStoreOutcome{TStoreOutcomeKind::UnreadKept, kPath, ""}));
    EXPECT_EQ(fs.WritesTo(kPath), 0);
}

// At close, an absent file stays absent: the outcome is empty and no write is made.
TEST(SettingsClose, AbsentFileIsNotWritten) {
    MemoryFileSystem fs;
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 1), TStoreOutcome{});
    EXPECT_FALSE(fs.Exists(kPath));
    EXPECT_EQ(fs.WritesTo(kPath), 0);
}

// The expected text shows that langndx is replaced in place and lang_ID is added at the end of the
// Setup keys, before the blank line that comes ahead of [Other]; the other keys, the header and
// other sections are untouched.
TEST(SettingsClose, WritesIntoSetupKeepingHeaderAndOtherKeys) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[Setup]\r\nlangndx=1\r\nFile=/prog/firmware/ke20.hex\r\nEeprom=1\r\n"
                      "\r\n[Other]\r\nk=v\r\n";
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 2), TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath],
              "[Setup]\r\nlangndx=2\r\nFile=/prog/firmware/ke20.hex\r\nEeprom=1\r\n"
              "lang_ID=en\r\n\r\n[Other]\r\nk=v\r\n");
}

// An existing lang_ID line is overwritten in place, so the file never holds two of them.
TEST(SettingsClose, LangIdIsDeOnlyForOne) {
    EXPECT_STREQ(LangIdFor(1), "de");
    EXPECT_STREQ(LangIdFor(2), "en");
    EXPECT_STREQ(LangIdFor(0), "en");
    EXPECT_STREQ(LangIdFor(-1), "en");

    MemoryFileSystem fs;
    fs.files[kPath] = "[Setup]\r\nlangndx=2\r\nlang_ID=en\r\n";
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 1), TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath], "[Setup]\r\nlangndx=1\r\nlang_ID=de\r\n");
}

// An empty file gets the section spelled "[SETUP]", unlike the "[Setup]" that LoadLangIndex and
// WriteLoaderKeys write when they create a file.
TEST(SettingsClose, FileWithoutTheSectionGetsSetupInCapitals) {
    MemoryFileSystem fs;
    fs.files[kPath] = "";
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 0), TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath], "[SETUP]\r\nlangndx=0\r\nlang_ID=en\r\n");
}

// failWrites makes every write on the memory file system fail with the reason "simulated write
// failure", which the outcome carries unchanged.
TEST(SettingsClose, FailedWriteKeepsTheOldContent) {
    MemoryFileSystem fs;
    const std::string old = "[Setup]\r\nlangndx=1\r\nFile=/a.hex\r\n";
    fs.files[kPath] = old;
    fs.failWrites = true;
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 2),
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files[kPath], old);
}

// Here the kind is NotSavedUnread rather than UnreadKept: contents that could not be read are
// never replaced.
TEST(SettingsClose, UnreadableFileIsNotOverwritten) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[Setup]\r\nFile=/a.hex\r\n";
    fs.unreadable.insert(kPath);
    EXPECT_EQ(SaveLanguageAtClose(fs, kDir, 2),
              (TStoreOutcome{TStoreOutcomeKind::NotSavedUnread, kPath, ""}));
    EXPECT_EQ(fs.WritesTo(kPath), 0);
}

// With no file, File is the firmware folder with a trailing slash added, Eeprom is 0, and reading
// does not create the file.
TEST(SettingsLoader, MissingFileGivesTheFirmwareFolderAndZero) {
    MemoryFileSystem fs;
    const TLoaderKeys keys = ReadLoaderKeys(fs, kDir, "/prog/firmware");
    EXPECT_EQ(keys.File, "/prog/firmware/");
    EXPECT_EQ(keys.Eeprom, 0);
    EXPECT_FALSE(fs.Exists(kPath));
}

// The key names "file" and "EEPROM" are found without regard to case.
TEST(SettingsLoader, ReadsFileAndEepromWithoutCase) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[SETUP]\r\nlangndx=1\r\nfile=/prog/firmware/x.hex\r\nEEPROM=1\r\n";
    EXPECT_EQ(ReadLoaderKeys(fs, kDir, "/prog/firmware"), (TLoaderKeys{"/prog/firmware/x.hex", 1}));
}

// An absent File key gives an empty path, and an Eeprom value that is not a number ("yes") gives
// 0.
TEST(SettingsLoader, AbsentKeysGiveEmptyAndZeroUnreadableEepromZero) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[Setup]\r\nlangndx=1\r\nEeprom=yes\r\n";
    EXPECT_EQ(ReadLoaderKeys(fs, kDir, "/prog/firmware"), (TLoaderKeys{"", 0}));
}

// File and Eeprom are appended after the existing keys of [SETUP] in their own spelling, and
// reading them back gives the same pair.
TEST(SettingsLoader, WriteKeepsTheLanguageAndTheHeader) {
    MemoryFileSystem fs;
    fs.files[kPath] = "[SETUP]\r\nlangndx=2\r\nlang_ID=en\r\n";
    EXPECT_EQ(WriteLoaderKeys(fs, kDir, {"/prog/firmware/y.hex", 3}), TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath],
              "[SETUP]\r\nlangndx=2\r\nlang_ID=en\r\nFile=/prog/firmware/y.hex\r\nEeprom=3\r\n");
    EXPECT_EQ(ReadLoaderKeys(fs, kDir, "/prog/firmware"), (TLoaderKeys{"/prog/firmware/y.hex", 3}));
}

// A missing file is created with a "[Setup]" header holding only the two loader keys.
TEST(SettingsLoader, WriteCreatesAMissingFile) {
    MemoryFileSystem fs;
    EXPECT_EQ(WriteLoaderKeys(fs, kDir, {"/f.hex", 0}), TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath], "[Setup]\r\nFile=/f.hex\r\nEeprom=0\r\n");
}

// There are two phases on one file system: first, an unreadable file gets no write; then, once it
// is readable again, a failing write leaves the old bytes in place.
TEST(SettingsLoader, WriteLeavesAnUnreadableFileAloneAndAFailedWriteKeepsIt) {
    MemoryFileSystem fs;
    const std::string old = "[SETUP]\r\nlangndx=2\r\n";
    fs.files[kPath] = old;
    fs.unreadable.insert(kPath);
    EXPECT_EQ(WriteLoaderKeys(fs, kDir, {"/f.hex", 1}),
              (TStoreOutcome{TStoreOutcomeKind::NotSavedUnread, kPath, ""}));
    EXPECT_EQ(fs.WritesTo(kPath), 0);

    fs.unreadable.clear();
    fs.failWrites = true;
    EXPECT_EQ(WriteLoaderKeys(fs, kDir, {"/f.hex", 1}),
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files[kPath], old);
}

// Even when creating the file fails, start-up keeps the language passed in and reports
// WriteFailed, and no file is left behind.
TEST(SettingsStartUp, FailedCreationKeepsTheSysfileLanguageAndReports) {
    MemoryFileSystem fs;
    fs.failWrites = true;
    const auto load = LoadLangIndex(fs, kDir, 2);
    EXPECT_EQ(load.Value, 2);
    EXPECT_EQ(load.Outcome,
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_FALSE(fs.Exists(kPath));
}

} // namespace
} // namespace klv
