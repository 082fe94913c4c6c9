// The working-state stores across a whole run: a store file that exists but
// cannot be read must survive both the start-up and the close untouched,
// while the other stores go on as usual.
#include "files/ip_list_store.h"
#include "files/sysfile.h"
#include "files/telegram_store.h"
#include "shell/working_state.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace klv {
namespace {

using test::MemoryFileSystem;

const std::string kDir = "/data";

std::string At(const std::string& name) {
    return PathJoin(kDir, name);
}

// Stored content that differs from every default, so a default written over
// it would show.
Bytes StoredSysFile() {
    TSysFileRec rec = DefaultSysFileRec();
    rec.LangIndex = 2;
    rec.Channels[4].Func() = cfRemote;
    rec.SavedLabels[7] = "Pumpe Halle 3";
    return EncodeSysFile(rec);
}

Bytes StoredTelegrams() {
    TTelegramTable table{};
    table[2].TelegramCount = 2;
    table[2].TelegramData[0] = 'O';
    table[2].TelegramData[1] = 'K';
    return EncodeTelegramTable(table);
}

struct StoreCase {
    const char* file;
    Bytes stored;
};

std::vector<StoreCase> StoreCases() {
    return {{kSysFileName, StoredSysFile()},
            {kTelegramStoreName, StoredTelegrams()},
            {kIpListFileName, "10.0.0.1\r\n192.168.0.3\r\n"}};
}

// Failures about the file.
int FailuresFor(const std::vector<TStoreOutcome>& outcomes, const std::string& path) {
    return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(),
                                          [&](const auto& o) { return o.Path == path; }));
}

// A run that changes everything the close writes.
void SaveChangedRun(MemoryFileSystem& fs, TConfigurator& c, TWorkingState& ws,
                    std::vector<TStoreOutcome>& outcomes) {
    c.EditIpList().Add("127.0.0.9");
    c.EditModel().Channels[1].Func() = cfRemote;
    c.EditModel().Telegrams[0].TelegramCount = 1;
    std::array<std::string, kWireLabelCount> labels;
    labels[0] = "Tor";
    SaveWorkingState(fs, ws, c.IpList, c.Model.Channels, labels, c.Model.Telegrams, outcomes);
}

TEST(UnreadableStore, IsLeftUnchangedAtStartAndAtCloseAndNamedEachTime) {
    for (const StoreCase& k : StoreCases()) {
        SCOPED_TRACE(k.file);
        const std::string path = At(k.file);
        MemoryFileSystem fs;
        fs.files[path] = k.stored;
        fs.unreadable.insert(path);

        TConfigurator c;
        TWorkingState ws;
        std::vector<TStoreOutcome> outcomes;
        LoadWorkingState(fs, kDir, c, ws, outcomes);
        EXPECT_EQ(fs.WritesTo(path), 0);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], (TStoreOutcome{TStoreOutcomeKind::UnreadKept, path, ""}));
        // The run goes on with the defaults in memory.
        EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
        EXPECT_EQ(c.Model.Telegrams, TTelegramTable{});
        EXPECT_TRUE(c.IpList.Empty());
        EXPECT_EQ(ws.LangIndex(), DefaultSysFileRec().LangIndex);

        outcomes.clear();
        SaveChangedRun(fs, c, ws, outcomes);
        EXPECT_EQ(fs.WritesTo(path), 0);
        EXPECT_EQ(fs.files.at(path), k.stored);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], (TStoreOutcome{TStoreOutcomeKind::NotSavedUnread, path, ""}));
        // The readable stores are saved as usual.
        for (const StoreCase& other : StoreCases()) {
            if (std::string(other.file) != k.file) {
                EXPECT_GT(fs.WritesTo(At(other.file)), 0) << other.file;
            }
        }
    }
}

// When the file can be read by the time of the close, the binary stores are
// still left alone (the run's state grew from defaults, not from their
// content), whereas iplist.txt keeps its addresses and gains the run's.
TEST(UnreadableStore, ReadableAgainByCloseOnlyTheIpListTakesTheRunsAddresses) {
    struct Case {
        const char* file;
        Bytes stored;
        Bytes afterClose;
        bool reported;
    };
    const std::vector<Case> cases = {
        {kSysFileName, StoredSysFile(), StoredSysFile(), true},
        {kTelegramStoreName, StoredTelegrams(), StoredTelegrams(), true},
        {kIpListFileName, "192.168.0.3\r\n10.0.0.1\r\n", "10.0.0.1\r\n127.0.0.9\r\n192.168.0.3\r\n",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = At(k.file);
        MemoryFileSystem fs;
        fs.files[path] = k.stored;
        fs.unreadable.insert(path);
        TConfigurator c;
        TWorkingState ws;
        std::vector<TStoreOutcome> outcomes;
        LoadWorkingState(fs, kDir, c, ws, outcomes);

        fs.unreadable.clear();
        outcomes.clear();
        SaveChangedRun(fs, c, ws, outcomes);
        EXPECT_EQ(fs.files.at(path), k.afterClose);
        EXPECT_EQ(FailuresFor(outcomes, path), k.reported ? 1 : 0);
        if (k.reported) {
            EXPECT_EQ(outcomes.at(0).Kind, TStoreOutcomeKind::NotSavedUnread);
        }
    }
}

// Only a file whose content could be the store is protected: missing files
// and files of the wrong size are replaced at start-up, readable or not, and
// then saved at close without a report.
TEST(UnreadableStore, MissingAndWrongSizedFilesAreStillReplaced) {
    struct Case {
        const char* file;
        std::optional<Bytes> stored; // nullopt: missing
        bool unreadable;
        Bytes atStart;
    };
    const Bytes defaultSys = EncodeSysFile(DefaultSysFileRec());
    const Bytes zeroTelegrams(static_cast<std::size_t>(kTelegramTableSize), '\0');
    const std::vector<Case> cases = {
        {kSysFileName, std::nullopt, false, defaultSys},
        {kSysFileName, Bytes(901, '\x05'), false, defaultSys},
        {kSysFileName, Bytes(903, '\x05'), true, defaultSys},
        {kTelegramStoreName, std::nullopt, false, zeroTelegrams},
        {kTelegramStoreName, Bytes(151, '\x05'), false, zeroTelegrams},
        {kTelegramStoreName, Bytes(153, '\x05'), true, zeroTelegrams},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " " +
                     (k.stored ? std::to_string(k.stored->size()) : "missing") +
                     (k.unreadable ? " unreadable" : ""));
        const std::string path = At(k.file);
        MemoryFileSystem fs;
        if (k.stored)
            fs.files[path] = *k.stored;
        if (k.unreadable)
            fs.unreadable.insert(path);
        TConfigurator c;
        TWorkingState ws;
        std::vector<TStoreOutcome> outcomes;
        LoadWorkingState(fs, kDir, c, ws, outcomes);
        EXPECT_EQ(fs.files.at(path), k.atStart);
        EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});

        fs.unreadable.clear(); // the replacement is an ordinary file
        SaveChangedRun(fs, c, ws, outcomes);
        EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
        EXPECT_EQ(fs.WritesTo(path), 2);
    }
}

// The description is optional: absent it is not created; unreadable it is
// reported, left alone and the run starts with an empty description.
TEST(UnreadableStore, DescriptionIsReportedAndNeverWritten) {
    const std::string path = At(kMemoFileName);
    MemoryFileSystem fs;
    fs.files[path] = "Halle 3";
    fs.unreadable.insert(path);
    TConfigurator c;
    TWorkingState ws;
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(fs, kDir, c, ws, outcomes);
    EXPECT_EQ(outcomes, (std::vector<TStoreOutcome>{{TStoreOutcomeKind::UnreadKept, path, ""}}));
    EXPECT_EQ(c.Model.Description, "");

    outcomes.clear();
    SaveChangedRun(fs, c, ws, outcomes);
    EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
    EXPECT_EQ(fs.WritesTo(path), 0);

    MemoryFileSystem empty;
    LoadWorkingState(empty, kDir, c, ws, outcomes);
    EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
    EXPECT_FALSE(empty.Exists(path));
}

} // namespace
} // namespace klv
