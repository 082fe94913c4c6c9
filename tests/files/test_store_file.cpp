// The rules the store files share (files/store_file.h), one row per decision.
#include "files/store_file.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace klv {
namespace {

using test::MemoryFileSystem;

// kSize equals the length of kDefault, so the default written for a sized store has the right size
// itself.
const std::string kPath = "/prog/store.bin";
const Bytes kDefault = "DDDD";
constexpr std::int64_t kSize = 4;

// This is the state of kPath before loading; Folder puts a directory at that path.
enum class Before { Missing, Readable, Unreadable, Folder };

struct LoadCase {
    const char* name;
    // An empty value means the store takes content of any size.
    std::optional<std::int64_t> exactSize; // the rules
    bool hasDefault;
    Before before; // the file system before
    Bytes stored;
    // This is the decoder's answer; false means the decoder refused the content.
    bool takes;      // what the store's decoder answers
    bool writeFails; // every write fails
    bool asked;      // expected: the content was read and handed to the decoder
    bool written;    // expected: the default was written
    TStoreOutcomeKind kind;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

using K = TStoreOutcomeKind;
// kNone is a short name that keeps the table's kind column narrow. The rows show three things.
// Content of the wrong size is replaced without being read. An unreadable sized file is kept only
// when its size is right. A folder is replaced by the default in a sized store but reported as
// unreadable in a store of any size.
constexpr auto kNone = K::None;

// clang-format off
const LoadCase kLoadCases[] = {
    // name                               size     dflt   before              stored  takes  wfail  asked  written kind
    // a store of fixed size (sysfile.cfg, emsg.bin)
    {"SizedMissingWritesDefault",         kSize,   true,  Before::Missing,    "",     true,  false, false, true,   kNone},
    {"SizedRightSizeIsTaken",             kSize,   true,  Before::Readable,   "abcd", true,  false, true,  false,  kNone},
    {"SizedShortIsReplacedWithoutReading",kSize,   true,  Before::Readable,   "abc",  true,  false, false, true,   kNone},
    {"SizedLongIsReplacedWithoutReading", kSize,   true,  Before::Readable,   "abcde",true,  false, false, true,   kNone},
    {"SizedEmptyIsReplaced",              kSize,   true,  Before::Readable,   "",     true,  false, false, true,   kNone},
    {"SizedRefusedContentIsReplaced",     kSize,   true,  Before::Readable,   "abcd", false, false, true,  true,   kNone},
    {"SizedUnreadableIsKept",             kSize,   true,  Before::Unreadable, "abcd", true,  false, false, false,  K::UnreadKept},
    {"SizedUnreadableWrongSizeReplaced",  kSize,   true,  Before::Unreadable, "abc",  true,  false, false, true,   kNone},
    {"SizedFolderIsNoStore",              kSize,   true,  Before::Folder,     "",     true,  false, false, true,   kNone},
    {"SizedMissingWriteFails",            kSize,   true,  Before::Missing,    "",     true,  true,  false, false,  K::WriteFailed},
    {"SizedWrongSizeWriteFails",          kSize,   true,  Before::Readable,   "abc",  true,  true,  false, false,  K::WriteFailed},
    // a store of any size with a default (settings.ini)
    {"AnyMissingWritesDefault",           {},      true,  Before::Missing,    "",     true,  false, false, true,   kNone},
    {"AnyEmptyIsTaken",                   {},      true,  Before::Readable,   "",     true,  false, true,  false,  kNone},
    {"AnyOddSizeIsTaken",                 {},      true,  Before::Readable,   "abc",  true,  false, true,  false,  kNone},
    {"AnyUnreadableIsKept",               {},      true,  Before::Unreadable, "abc",  true,  false, false, false,  K::UnreadKept},
    {"AnyFolderIsUnreadable",             {},      true,  Before::Folder,     "",     true,  false, false, false,  K::UnreadKept},
    {"AnyMissingWriteFails",              {},      true,  Before::Missing,    "",     true,  true,  false, false,  K::WriteFailed},
    // an optional store (iplist.txt, memotxt.txt)
    {"OptionalMissingIsNotCreated",       {},      false, Before::Missing,    "",     true,  false, false, false,  kNone},
    {"OptionalIsTaken",                   {},      false, Before::Readable,   "abc",  true,  false, true,  false,  kNone},
    {"OptionalUnreadableIsKept",          {},      false, Before::Unreadable, "abc",  true,  false, false, false,  K::UnreadKept},
    {"OptionalRefusedIsLeftAlone",        {},      false, Before::Readable,   "abc",  false, false, true,  false,  kNone},
};
// clang-format on

class StoreFileLoad : public ::testing::TestWithParam<LoadCase> {};

// Each row sets up the file system, runs LoadStoreFile with a decoder that counts its calls, and
// then checks whether the decoder was asked, what was written, what the file holds now and the
// outcome.
TEST_P(StoreFileLoad, DecidesAsTheStoresDefine) {
    const LoadCase& k = GetParam();
    MemoryFileSystem fs;
    switch (k.before) {
    case Before::Missing:
        break;
    case Before::Readable:
        fs.files[kPath] = k.stored;
        break;
    case Before::Unreadable:
        fs.files[kPath] = k.stored;
        fs.unreadable.insert(kPath);
        break;
    case Before::Folder:
        fs.dirs.insert(kPath);
        break;
    }
    // When set, this makes every write fail, including the write of the default.
    fs.failWrites = k.writeFails;

    int calls = 0;
    std::string handed;
    // A default exists only for rows with hasDefault; without one, the store is optional and is
    // never created.
    const TStoreFileRules rules{k.exactSize,
                                k.hasDefault ? std::optional<Bytes>(kDefault) : std::nullopt};
    const TStoreOutcome outcome = LoadStoreFile(fs, kPath, rules, [&](std::string_view content) {
        ++calls;
        handed = std::string(content);
        return k.takes;
    });

    EXPECT_EQ(calls, k.asked ? 1 : 0);
    if (k.asked) {
        EXPECT_EQ(handed, k.stored);
    }
    // WritesTo counts the writes to the path; a row marked written expects exactly one write, and
    // it must hold the default bytes.
    EXPECT_EQ(fs.WritesTo(kPath), k.written ? 1 : 0);
    if (k.written) {
        EXPECT_EQ(fs.files.at(kPath), kDefault);
    } else if (k.before == Before::Readable || k.before == Before::Unreadable) {
        EXPECT_EQ(fs.files.at(kPath), k.stored); // left exactly as it was
    } else if (k.before == Before::Missing) {
        EXPECT_FALSE(fs.Exists(kPath));
    }

    EXPECT_EQ(outcome.Kind, k.kind);
    // Path is filled only when there is a failure, and Reason only for WriteFailed, where it
    // carries the memory system's simulated message.
    EXPECT_EQ(outcome.Path, k.kind == kNone ? "" : kPath);
    EXPECT_EQ(outcome.Reason, k.kind == K::WriteFailed ? "simulated write failure" : "");
}

// The name lambda uses each row's name for the instantiated test name.
INSTANTIATE_TEST_SUITE_P(Files, StoreFileLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& row) { return std::string(row.param.name); });

// failWritesTo makes only writes to this path fail; the failed write leaves "abc" from the first
// write in place.
TEST(StoreFileWrite, ReportsTheSystemsReasonWithThePath) {
    MemoryFileSystem fs;
    EXPECT_EQ(WriteStoreFile(fs, kPath, "abc"), TStoreOutcome{});
    EXPECT_EQ(fs.files.at(kPath), "abc");
    fs.failWritesTo.insert(kPath);
    EXPECT_EQ(WriteStoreFile(fs, kPath, "xyz"),
              (TStoreOutcome{K::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files.at(kPath), "abc");
}

// A missing file gives no content and no failure, so the caller may create it. An unreadable file
// or a folder gives no content and NotSavedUnread. An empty writeCount shows that reading for
// update never writes.
TEST(StoreFileUpdate, MissingGivesNoContentUnreadableRefusesReadableGivesIt) {
    struct Case {
        const char* name;
        Before before;
        std::optional<Bytes> content;
        TStoreOutcome outcome;
    };
    const Case cases[] = {
        {"missing", Before::Missing, std::nullopt, {}},
        {"readable", Before::Readable, Bytes("abc"), {}},
        {"unreadable", Before::Unreadable, std::nullopt, {K::NotSavedUnread, kPath, ""}},
        {"folder", Before::Folder, std::nullopt, {K::NotSavedUnread, kPath, ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MemoryFileSystem fs;
        if (k.before == Before::Readable || k.before == Before::Unreadable)
            fs.files[kPath] = "abc";
        if (k.before == Before::Unreadable)
            fs.unreadable.insert(kPath);
        if (k.before == Before::Folder)
            fs.dirs.insert(kPath);
        const TStoreUpdateRead read = ReadStoreForUpdate(fs, kPath);
        EXPECT_EQ(read.Content, k.content);
        EXPECT_EQ(read.Outcome, k.outcome);
        EXPECT_TRUE(fs.writeCount.empty());
    }
}

// CollectFailure appends only outcomes whose kind is not None, and NotSavedBecauseUnread builds
// the NotSavedUnread outcome for a path with an empty reason.
TEST(StoreOutcome, OnlyFailuresAreCollected) {
    std::vector<TStoreOutcome> outcomes;
    CollectFailure(outcomes, {});
    CollectFailure(outcomes, NotSavedBecauseUnread(kPath));
    CollectFailure(outcomes, {K::WriteFailed, kPath, "disk full"});
    EXPECT_EQ(outcomes, (std::vector<TStoreOutcome>{{K::NotSavedUnread, kPath, ""},
                                                    {K::WriteFailed, kPath, "disk full"}}));
}

} // namespace
} // namespace klv
