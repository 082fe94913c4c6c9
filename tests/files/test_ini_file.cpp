// IniFile: the INI rules of settings.ini.
#include "files/ini_file.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace klv {
namespace {

// Section and key names match whatever their case; an absent section gives the default.
TEST(IniFile, SectionAndKeyNamesCompareWithoutCase) {
    const IniFile ini = IniFile::Parse("[SeTuP]\r\nLangNdx=2\r\n");
    EXPECT_EQ(ini.ReadInteger("Setup", "langndx", 0), 2);
    EXPECT_EQ(ini.ReadInteger("SETUP", "LANGNDX", 0), 2);
    EXPECT_EQ(ini.ReadString("setup", "langNDX", "d"), "2");
    EXPECT_TRUE(ini.SectionExists("SETUP"));
    EXPECT_FALSE(ini.ValueExists("Setup", "lang_ID"));
    EXPECT_EQ(ini.ReadString("Other", "langndx", "none"), "none");
}

// The name is used both as the generated test name and by PrintTo.
struct ParseCase {
    const char* name;
    std::string text;
    std::string expected; // value of Setup/langndx, "<none>" when absent
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class IniParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, FindsTheValueWhateverSurroundsIt) {
    const IniFile ini = IniFile::Parse(GetParam().text);
    EXPECT_EQ(ini.ReadString("Setup", "langndx", "<none>"), GetParam().expected);
}

// Reading these rows: for duplicate keys or sections the first one wins, and a lookup stops at the
// first matching section. A lone CR does not end a line, a header missing its closing bracket is
// still a header, quotes around a value are removed, and the binary row is built with an explicit
// length of 26 so that its zero bytes count.
INSTANTIATE_TEST_SUITE_P(
    Inputs, IniParse,
    ::testing::Values(
        ParseCase{"Crlf", "[Setup]\r\nlangndx=1\r\n", "1"},
        ParseCase{"Lf", "[Setup]\nlangndx=1\n", "1"},
        ParseCase{"NoTrailingNewline", "[Setup]\nlangndx=1", "1"}, ParseCase{"Empty", "", "<none>"},
        ParseCase{"OnlyNewlines", "\r\n\n\r\n", "<none>"},
        ParseCase{"BlankLinesAndComments", "\n; comment\n[Setup]\n\n;langndx=9\nlangndx=2\n", "2"},
        ParseCase{"BlanksAroundEverything", "  [ Setup ]  \n  langndx   =   3  \n", "3"},
        ParseCase{"QuotedValue", "[Setup]\nlangndx=\"4\"\n", "4"},
        ParseCase{"JunkLines", "garbage\n[Setup]\nno equals here\nlangndx=5\n]]]\n", "5"},
        ParseCase{"HeaderWithoutBracket", "[Setup\nlangndx=6\n", "6"},
        ParseCase{"KeyBeforeAnySectionIsNotInOne", "langndx=7\n[Setup]\n", "<none>"},
        ParseCase{"DuplicateKeyFirstWins", "[Setup]\nlangndx=1\nLANGNDX=2\n", "1"},
        ParseCase{"DuplicateSectionFirstWins", "[Setup]\nlangndx=1\n[SETUP]\nlangndx=2\n", "1"},
        ParseCase{"KeyOnlyInSecondDuplicateIsNotSeen", "[Setup]\nx=1\n[setup]\nlangndx=2\n",
                  "<none>"},
        ParseCase{"EmptyValue", "[Setup]\nlangndx=\n", ""},
        ParseCase{"ValueWithEquals", "[Setup]\nlangndx=a=b\n", "a=b"},
        ParseCase{"BinaryBytes", std::string("\x00\xFF\x01[\x80]\n[Setup]\nlangndx=\xFE\x00\n", 26),
                  std::string("\xFE\x00", 2)},
        ParseCase{"LoneCarriageReturnsStayInTheLine", "[Setup]\rlangndx=1\n", "<none>"},
        ParseCase{"OtherSectionFirst", "[File]\nlangndx=9\n[Setup]\nlangndx=8\n", "8"}),
    [](const auto& row) { return std::string(row.param.name); });

// Every row is read with default -99, so -99 in expected means that the value was refused.
struct IntCase {
    const char* value;
    std::int32_t expected; // with default -99
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }
};

class IniInteger : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniInteger, SignAndDecimalDigitsOnly) {
    const IniFile ini = IniFile::Parse(std::string("[S]\nk=") + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", -99), GetParam().expected) << GetParam().value;
}

// Only an optional sign and decimal digits, with blanks around them, are taken. Hex forms,
// fractions, inner blanks and double signs give the default, and so does anything past the int32
// range: 2147483647 and -2147483648 pass, one beyond either does not.
INSTANTIATE_TEST_SUITE_P(
    Values, IniInteger,
    ::testing::Values(IntCase{"0", 0}, IntCase{"12", 12}, IntCase{"+7", 7}, IntCase{"-3", -3},
                      IntCase{"007", 7}, IntCase{" 5 ", 5}, IntCase{"", -99}, IntCase{"-", -99},
                      IntCase{"+", -99}, IntCase{"1a", -99}, IntCase{"a1", -99},
                      IntCase{"$1F", -99}, IntCase{"0x10", -99}, IntCase{"1 2", -99},
                      IntCase{"1.0", -99}, IntCase{"--1", -99}, IntCase{"2147483647", 2147483647},
                      IntCase{"2147483648", -99}, IntCase{"-2147483648", INT32_MIN},
                      IntCase{"-2147483649", -99}, IntCase{"99999999999999999999999", -99}));

TEST(IniFile, AbsentKeyGivesTheDefault) {
    const IniFile ini = IniFile::Parse("[Setup]\nlang_ID=de\n");
    EXPECT_EQ(ini.ReadInteger("Setup", "langndx", 0), 0);
    EXPECT_EQ(ini.ReadInteger("Setup", "langndx", 42), 42);
}

// An unchanged file is written back line by line as it was read, junk and blank lines included;
// only the line ends become CRLF, and one CRLF is added after the last line.
TEST(IniFile, UnchangedFileSerialisesLineByLineWithCrLf) {
    const IniFile ini = IniFile::Parse("; head\n[Setup]\n  langndx = 1 \n\njunk\n[File]\nx=y");
    EXPECT_EQ(ini.Serialize(),
              "; head\r\n[Setup]\r\n  langndx = 1 \r\n\r\njunk\r\n[File]\r\nx=y\r\n");
}

// A new section and key keep the spelling of the write call.
TEST(IniFile, WriteIntoNewFileUsesTheNameAsGiven) {
    IniFile ini;
    ini.WriteInteger("Setup", "langndx", 1);
    EXPECT_EQ(ini.Serialize(), "[Setup]\r\nlangndx=1\r\n");
}

// The existing spellings "[Setup]" and "LangNdx" are kept even though the call is spelt
// differently; a new key goes at the end of its section.
TEST(IniFile, WriteKeepsTheExistingHeaderAndKeyNames) {
    IniFile ini = IniFile::Parse("[Setup]\r\nLangNdx=1\r\nFile=/fw/a.hex\r\nEeprom=1\r\n");
    ini.WriteInteger("SETUP", "langndx", 2);
    ini.WriteString("SETUP", "lang_ID", "en");
    EXPECT_EQ(ini.Serialize(),
              "[Setup]\r\nLangNdx=2\r\nFile=/fw/a.hex\r\nEeprom=1\r\nlang_ID=en\r\n");
}

// The new key z lands after x=1 but before the blank line that separates [A] from [B].
TEST(IniFile, NewKeyGoesBeforeTheBlankLinesThatEndItsSection) {
    IniFile ini = IniFile::Parse("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ini.WriteString("a", "z", "3");
    EXPECT_EQ(ini.Serialize(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

// A missing section is appended after the last line, with its name as given.
TEST(IniFile, NewSectionIsAppendedAfterEverything) {
    IniFile ini = IniFile::Parse("; only a comment");
    ini.WriteString("SETUP", "lang_ID", "de");
    EXPECT_EQ(ini.Serialize(), "; only a comment\r\n[SETUP]\r\nlang_ID=de\r\n");
}

// The write changes only the first k of the first matching section, and a read then sees the new
// value.
TEST(IniFile, WriteGoesToTheFirstOfDuplicateSectionsAndKeys) {
    IniFile ini = IniFile::Parse("[S]\nk=1\nk=2\n[s]\nk=3\n");
    ini.WriteString("S", "K", "9");
    EXPECT_EQ(ini.Serialize(), "[S]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n");
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 9);
}

// Everything from the first line break on is dropped, both in memory and when serialised.
TEST(IniFile, ValueIsCutAtItsFirstLineBreak) {
    IniFile ini;
    ini.WriteString("S", "k", "one\r\ntwo");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "one");
    EXPECT_EQ(ini.Serialize(), "[S]\r\nk=one\r\n");
}

// Blanks inside a value and a negative integer survive Serialize followed by Parse.
TEST(IniFile, WrittenValuesReadBackAfterSerialising) {
    IniFile ini = IniFile::Parse("[Setup]\nlangndx=1\n");
    ini.WriteString("Setup", "File", "/home/u/klv firmware/KE-20 V1.10.hex");
    ini.WriteInteger("Setup", "Eeprom", -5);
    const IniFile back = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(back.ReadString("SETUP", "file", ""), "/home/u/klv firmware/KE-20 V1.10.hex");
    EXPECT_EQ(back.ReadInteger("setup", "EEPROM", 0), -5);
    EXPECT_EQ(back.ReadInteger("Setup", "langndx", 0), 1);
}

} // namespace
} // namespace klv
