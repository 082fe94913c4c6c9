// KnownIpList and iplist.txt.
#include "files/ip_list_store.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <string>
#include <vector>

namespace klv {
namespace {

using test::MemoryFileSystem;
using Items = std::vector<std::string>;

// Items are ordered as text: after the common "192.168.0." the next characters are compared, so
// '1' < '2' < '3' puts .100 before .20 before .3.
TEST(KnownIpList, SortsAsTextNotNumerically) {
    KnownIpList list;
    EXPECT_TRUE(list.Add("192.168.0.3"));
    EXPECT_TRUE(list.Add("192.168.0.20"));
    EXPECT_EQ(list.Items(), (Items{"192.168.0.20", "192.168.0.3"}));
    EXPECT_TRUE(list.Add("10.0.0.1"));
    EXPECT_TRUE(list.Add("192.168.0.100"));
    EXPECT_EQ(list.Items(), (Items{"10.0.0.1", "192.168.0.100", "192.168.0.20", "192.168.0.3"}));
}

// Order, duplicates, Contains and Remove all ignore case. The first spelling added is kept, and
// Add and Remove return whether the list changed.
TEST(KnownIpList, OrderAndDuplicatesIgnoreCase) {
    KnownIpList list;
    EXPECT_TRUE(list.Add("beta.local"));
    EXPECT_TRUE(list.Add("Alpha.local"));
    EXPECT_TRUE(list.Add("gamma"));
    EXPECT_FALSE(list.Add("ALPHA.LOCAL"));
    EXPECT_FALSE(list.Add("beta.local"));
    EXPECT_EQ(list.Items(), (Items{"Alpha.local", "beta.local", "gamma"}));
    EXPECT_TRUE(list.Contains("BETA.local"));
    EXPECT_TRUE(list.Remove("GAMMA"));
    EXPECT_FALSE(list.Remove("gamma"));
    EXPECT_FALSE(list.Contains("gamma"));
    EXPECT_EQ(list.Items(), (Items{"Alpha.local", "beta.local"}));
}

// Add trims blanks and refuses empty text and anything with a line break, so every item can be
// written as one line and read back as the same item.
TEST(KnownIpList, AddTakesNothingThatTheFileCouldNotGiveBack) {
    KnownIpList list;
    EXPECT_TRUE(list.Add("  10.0.0.9\t"));
    EXPECT_FALSE(list.Add("10.0.0.9"));
    EXPECT_FALSE(list.Add(""));
    EXPECT_FALSE(list.Add("   "));
    EXPECT_FALSE(list.Add("1.2.3.4\r\n5.6.7.8"));
    EXPECT_EQ(list.Items(), (Items{"10.0.0.9"}));
}

struct ParseCase {
    const char* name;
    std::string text;
    Items expected;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class IpListParse : public ::testing::TestWithParam<ParseCase> {};

// Parsing trims each line, skips empty lines, drops duplicates that differ only in case, and
// sorts.
TEST_P(IpListParse, ReadsOneAddressPerLineSorted) {
    EXPECT_EQ(ParseIpList(GetParam().text).Items(), GetParam().expected);
}

// In the DuplicatesOnce row the first spelling "A.b" wins, and the Binary row is built with an
// explicit length so that its zero byte stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, IpListParse,
    ::testing::Values(
        ParseCase{"Empty", "", {}},
        ParseCase{"CrLf", "192.168.0.3\r\n192.168.0.20\r\n", {"192.168.0.20", "192.168.0.3"}},
        ParseCase{"Lf", "192.168.0.3\n192.168.0.20\n", {"192.168.0.20", "192.168.0.3"}},
        ParseCase{"NoTrailingLineEnd", "10.0.0.2\r\n10.0.0.1", {"10.0.0.1", "10.0.0.2"}},
        ParseCase{"EmptyLinesSkipped", "\r\n\r\n10.0.0.1\r\n\n \t \r\n", {"10.0.0.1"}},
        ParseCase{"BlanksTrimmed", "  10.0.0.1 \t\r\n\t10.0.0.2\n", {"10.0.0.1", "10.0.0.2"}},
        ParseCase{"DuplicatesOnce", "1.1.1.1\r\n1.1.1.1\r\nA.b\r\na.B\r\n", {"1.1.1.1", "A.b"}},
        ParseCase{
            "Binary", std::string("\x00\x01\r\n\xFF\n", 6), {std::string("\x00\x01", 2), "\xFF"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Every line, the last included, ends with CRLF; an empty list gives empty text, and parsing the
// output gives back an equal list.
TEST(KnownIpList, SerialiseEndsEveryLineWithCrLf) {
    KnownIpList list;
    list.Add("192.168.0.3");
    list.Add("192.168.0.20");
    EXPECT_EQ(SerializeIpList(list), "192.168.0.20\r\n192.168.0.3\r\n");
    EXPECT_EQ(SerializeIpList(KnownIpList{}), "");
    EXPECT_EQ(ParseIpList(SerializeIpList(list)), list);
}

// An absent file is not an error: the list is empty, the outcome is the default, and no file is
// created.
TEST(IpListStore, AbsentFileGivesAnEmptyListWithoutWriting) {
    MemoryFileSystem fs;
    const auto load = LoadIpListStore(fs, "/prog");
    EXPECT_TRUE(load.Value.Empty());
    EXPECT_EQ(load.Outcome, TStoreOutcome{});
    EXPECT_TRUE(fs.files.empty());
}

// Load sorts again whatever order the file has; Save writes CRLF, and an empty list is saved as an
// empty file.
TEST(IpListStore, LoadSortsAgainAndSaveWritesCrLfAlsoWhenEmpty) {
    MemoryFileSystem fs;
    fs.files["/prog/iplist.txt"] = "192.168.0.3\n192.168.0.20\n";
    KnownIpList list = LoadIpListStore(fs, "/prog").Value;
    EXPECT_EQ(list.Items(), (Items{"192.168.0.20", "192.168.0.3"}));
    EXPECT_EQ(SaveIpListStore(fs, "/prog", list), TStoreOutcome{});
    EXPECT_EQ(fs.files["/prog/iplist.txt"], "192.168.0.20\r\n192.168.0.3\r\n");

    EXPECT_EQ(SaveIpListStore(fs, "/prog", KnownIpList{}), TStoreOutcome{});
    EXPECT_EQ(fs.files["/prog/iplist.txt"], "");
}

// An unreadable file gives an empty list marked Unread with outcome UnreadKept, and nothing is
// written over it. Once the file is absent, the same call gives a plain empty result.
TEST(IpListStore, UnreadableFileGivesAnEmptyListReportedAndMarked) {
    MemoryFileSystem fs;
    fs.files["/prog/iplist.txt"] = "10.0.0.1\r\n";
    fs.unreadable.insert("/prog/iplist.txt");
    auto load = LoadIpListStore(fs, "/prog");
    EXPECT_TRUE(load.Value.Empty());
    EXPECT_TRUE(load.Unread());
    EXPECT_EQ(load.Outcome, (TStoreOutcome{TStoreOutcomeKind::UnreadKept, "/prog/iplist.txt", ""}));
    EXPECT_EQ(fs.WritesTo("/prog/iplist.txt"), 0);

    fs.files.clear(); // an absent file is no error
    load = LoadIpListStore(fs, "/prog");
    EXPECT_TRUE(load.Value.Empty());
    EXPECT_FALSE(load.Unread());
    EXPECT_EQ(load.Outcome, TStoreOutcome{});
}

// The close after an unreadable start: the file's addresses are never lost.
TEST(IpListStore, MergeKeepsTheFilesAddressesOrLeavesTheFileAlone) {
    struct Case {
        const char* name;
        std::optional<std::string> stored; // nullopt: gone by now
        bool unreadable;
        std::optional<std::string> after; // nullopt: not written
    };
    // The merge reads the file again. If it is still unreadable, nothing is written and
    // NotSavedUnread is returned. If it is readable, the file's spelling "B.local" wins over the
    // run's "b.LOCAL" and the union is saved sorted. If it is gone, the run's list alone is
    // written.
    const Case cases[] = {
        {"still unreadable", "10.0.0.1\r\n", true, std::nullopt},
        {"readable now", "192.168.0.3\r\nB.local\r\n", false,
         "127.0.0.9\r\n192.168.0.3\r\nB.local\r\n"},
        {"gone", std::nullopt, false, "127.0.0.9\r\nb.LOCAL\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MemoryFileSystem fs;
        const std::string path = "/prog/iplist.txt";
        if (k.stored)
            fs.files[path] = *k.stored;
        if (k.unreadable)
            fs.unreadable.insert(path);
        KnownIpList run;
        run.Add("b.LOCAL"); // the same address as the file's, in other case
        run.Add("127.0.0.9");
        const TStoreOutcome outcome = MergeIntoIpListStore(fs, "/prog", run);
        if (k.after) {
            EXPECT_EQ(outcome, TStoreOutcome{});
            EXPECT_EQ(fs.files.at(path), *k.after);
        } else {
            EXPECT_EQ(outcome, (TStoreOutcome{TStoreOutcomeKind::NotSavedUnread, path, ""}));
            EXPECT_EQ(fs.WritesTo(path), 0);
            EXPECT_EQ(fs.files.at(path), *k.stored);
        }
    }
}

// A failed write returns WriteFailed with the file system's reason and leaves the old content in
// place.
TEST(IpListStore, FailedSaveKeepsTheOldFile) {
    MemoryFileSystem fs;
    fs.files["/prog/iplist.txt"] = "10.0.0.1\r\n";
    fs.failWrites = true;
    EXPECT_EQ(SaveIpListStore(fs, "/prog", KnownIpList{}),
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, "/prog/iplist.txt",
                             "simulated write failure"}));
    EXPECT_EQ(fs.files["/prog/iplist.txt"], "10.0.0.1\r\n");
    // A merge that fails in the write reports the write.
    EXPECT_EQ(MergeIntoIpListStore(fs, "/prog", KnownIpList{}).Kind,
              TStoreOutcomeKind::WriteFailed);
    EXPECT_EQ(fs.files["/prog/iplist.txt"], "10.0.0.1\r\n");
}

} // namespace
} // namespace klv
