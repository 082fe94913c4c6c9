// The label register: the line format, the duplicate questions, emptying.
#include <gtest/gtest.h>

#include "files/label_register.h"
#include "tests/support/memory_fs.h"
#include "tests/support/scripted_dialogs.h"

using namespace klv;
using klv::test::MemoryFileSystem;
using klv::test::ScriptedDialogs;

namespace {

// The four text arguments, in index order 0 to 3, that a format can refer to.
const TRegisterArgs kArgs = {"20250324", "KS-20R", "00001A2B3C4D", "02-00-00-01-02-03"};

// RegisterDate(2025, 3, 24) must be written as "20250324", the same text as kArgs[0].
TRegisterEntry Entry() {
    return {RegisterDate(2025, 3, 24), "KS-20R", "00001A2B3C4D", "02-00-00-01-02-03"};
}

class Register : public ::testing::Test {
  protected:
    Register() { reg.FileName = "/r/labels.csv"; }
    const std::string& File() { return fs.files["/r/labels.csv"]; }

    MemoryFileSystem fs;
    ScriptedDialogs dialogs;
    IdentityTranslator tr;
    TLabelRegister reg{fs, dialogs, tr};
};

} // namespace

// Only %s conversions are accepted, with an optional index, flags, width and precision. An index
// above 3, a fifth argument, any other conversion, a dangling '%', an empty precision or an
// overflowing width gives no line.
TEST(RegisterFormat, TakesOnlyTextArguments) {
    struct Row {
        const char* format;
        const char* expected; // nullptr: refused
    };
    const Row rows[] = {
        {"%s;KLV-Modul;%s-%s;%s", "20250324;KLV-Modul;KS-20R-00001A2B3C4D;02-00-00-01-02-03"},
        {"%2:s/%0:s", "00001A2B3C4D/20250324"},
        {"[%-8.4s][%8s]", "[2025    ][  KS-20R]"},
        {"100%% %s", "100% 20250324"},
        {"no arguments", "no arguments"},
        {"%d", nullptr},
        {"%s%s%s%s%s", nullptr}, // a fifth argument
        {"%4:s", nullptr},
        {"%n", nullptr},
        {"%s %", nullptr},
        {"%.s", nullptr},
        {"%99999999999999999999s", nullptr},
    };
    for (const Row& row : rows) {
        const auto line = FormatRegisterLine(row.format, kArgs);
        if (row.expected)
            EXPECT_EQ(line, std::string(row.expected)) << row.format;
        else
            EXPECT_FALSE(line) << row.format;
    }
}

// A file that does not exist yet gets the header line first; Lines then holds the header and the
// entry.
TEST_F(Register, ANewFileGetsTheHeaderAndTheEntry) {
    reg.btnWriteCSVClick(Entry());
    EXPECT_EQ(File(), "Date;Name;ID;MAC\r\n"
                      "20250324;KLV-Modul;KS-20R-00001A2B3C4D;02-00-00-01-02-03\r\n");
    EXPECT_EQ(reg.Lines.size(), 2u);
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(Register, DuplicatesAreAskedAboutPerLine) {
    struct Row {
        const char* name;
        int earlierLines;          // lines with the number already in the file
        std::vector<bool> answers; // yes/no in the order asked
        std::size_t questions;
        bool appended;
    };
    const Row rows[] = {
        {"no", 1, {false}, 1, false},
        {"yes", 1, {true, false}, 2, true},
        {"twice", 2, {true, true, true, false}, 4, true},
        {"yes then no", 2, {true, false, false}, 3, false},
    };
    for (const Row& row : rows) {
        fs.files.clear();
        dialogs.questions.clear();
        dialogs.answers.assign(row.answers.begin(), row.answers.end());
        std::string content = "Date;Name;ID;MAC\r\n";
        for (int i = 0; i < row.earlierLines; ++i)
            content += "2024010" + std::to_string(i + 1) + ";KLV-Modul;KS-20R-00001A2B3C4D;\r\n";
        fs.files["/r/labels.csv"] = content;
        reg.btnWriteCSVClick(Entry());
        EXPECT_EQ(dialogs.questions.size(), row.questions) << row.name;
        EXPECT_EQ(dialogs.questions[0],
                  "Serien-Nummer: 00001A2B3C4D|Bereits vorhanden, erneut eintragen?")
            << row.name;
        if (row.questions > 1) {
            EXPECT_EQ(dialogs.questions[1], "Serien-Nummer: 00001A2B3C4D|Ueberschreiben?");
        }
        const std::string added = "20250324;KLV-Modul;KS-20R-00001A2B3C4D;02-00-00-01-02-03\r\n";
        EXPECT_EQ(File(), row.appended ? content + added : content) << row.name;
    }
}

// A refused format sets FormatRefused and writes nothing; with an empty FileName even the default
// format writes nothing.
TEST_F(Register, ARefusedFormatWritesNothing) {
    reg.FormatString = "%s;%d";
    reg.btnWriteCSVClick(Entry());
    EXPECT_TRUE(reg.FormatRefused);
    EXPECT_TRUE(fs.files.empty());
    reg.FileName.clear(); // no file: nothing at all
    reg.FormatString = kDefaultRegisterFormat;
    reg.btnWriteCSVClick(Entry());
    EXPECT_TRUE(fs.files.empty());
}

// The double click loads the file into Lines (header plus 49 = 50 lines); emptying keeps only the
// header, in the file and in Lines.
TEST_F(Register, EmptyingFiftyLinesLeavesTheHeader) {
    std::string content = "Date;Name;ID;MAC\r\n";
    for (int i = 1; i < 50; ++i)
        content += "line " + std::to_string(i) + "\r\n";
    fs.files["/r/labels.csv"] = content;
    reg.edLabelFileDblClick();
    EXPECT_EQ(reg.Lines.size(), 50u);
    reg.btnCsvFileClearClick();
    EXPECT_EQ(File(), "Date;Name;ID;MAC\r\n");
    EXPECT_EQ(reg.Lines, std::vector<std::string>{"Date;Name;ID;MAC"});
}

// A failed write leaves the file unchanged, and the returned report names the register's path.
TEST_F(Register, AFailedWriteIsReportedAndKeepsTheFile) {
    fs.files["/r/labels.csv"] = "Date;Name;ID;MAC\r\n";
    fs.failWrites = true;
    const TFileReport report = reg.btnWriteCSVClick(Entry());
    EXPECT_EQ(File(), "Date;Name;ID;MAC\r\n");
    ASSERT_EQ(report.Failures.size(), 1u);
    EXPECT_EQ(report.Failures[0].Path, "/r/labels.csv");
}
