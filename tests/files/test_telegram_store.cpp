// emsg.bin: the 152-byte telegram table, its codec and its store.
#include "files/telegram_store.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

namespace klv {
namespace {

using test::MemoryFileSystem;

// The store functions are given only this directory; the tests expect them to read and write
// emsg.bin inside it, at kPath.
const std::string kDir = "/prog";
const std::string kPath = "/prog/emsg.bin";

// The table has three non-empty records: record 0 with count 3 and the text "A\r\n", record 3
// filled with all 18 bytes 0xE0 to 0xF1, and record 7 with count 1 but a byte set at index 17.
TTelegramTable GoldenTable() {
    TTelegramTable t{};
    t[0].TelegramCount = 3;
    t[0].TelegramData[0] = 'A';
    t[0].TelegramData[1] = 0x0D;
    t[0].TelegramData[2] = 0x0A;
    t[3].TelegramCount = 18;
    for (int j = 0; j < 18; ++j)
        t[3].TelegramData[j] = static_cast<std::uint8_t>(0xE0 + j);
    t[7].TelegramCount = 1;
    t[7].TelegramData[17] = 0x7F; // beyond the count: stored all the same
    return t;
}

TEST(TelegramCodec, GoldenTableBytesCheckedByHand) {
    const Bytes b = EncodeTelegramTable(GoldenTable());
    ASSERT_EQ(b.size(), 152u);
    // record k at 19 k: count byte, then 18 data bytes
    EXPECT_EQ(b.substr(0, 4), "\x03"
                              "A\r\n");
    EXPECT_EQ(b.substr(4, 15), std::string(15, '\0'));
    EXPECT_EQ(b.substr(19, 19), std::string(19, '\0')); // record 1
    EXPECT_EQ(b[57], '\x12');                           // record 3: count 18
    for (int j = 0; j < 18; ++j)
        EXPECT_EQ(static_cast<unsigned char>(b[58 + j]), 0xE0 + j);
    EXPECT_EQ(b[133], '\x01'); // record 7 at 133
    EXPECT_EQ(b[151], '\x7F'); // its data byte 17 is the last byte of the file
}

TEST(TelegramCodec, DefaultTableIs152ZeroBytes) {
    EXPECT_EQ(EncodeTelegramTable(TTelegramTable{}), std::string(152, '\0'));
}

// Because 73 is odd, i·73 + 11 gives 152 different byte values. A moved or lost byte therefore
// changes the result, and many of the count bytes are above 18.
TEST(TelegramCodec, RoundTripIsExact) {
    std::string bytes;
    for (int i = 0; i < 152; ++i)
        bytes.push_back(static_cast<char>(i * 73 + 11));
    const auto table = DecodeTelegramTable(bytes);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(EncodeTelegramTable(*table), bytes);
    EXPECT_EQ(DecodeTelegramTable(EncodeTelegramTable(GoldenTable())), GoldenTable());
}

// The sizes tried are empty, one byte, exactly one record, one short of a table, one over, and two
// whole tables; only exactly 152 bytes decodes.
TEST(TelegramCodec, WrongSizesAreRejected) {
    for (std::size_t size : {0u, 1u, 19u, 151u, 153u, 304u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(DecodeTelegramTable(std::string(size, '\x05')).has_value());
    }
}

// The decoder keeps a count larger than the 18 data bytes, and encoding writes it back as the same
// byte.
TEST(TelegramCodec, CountAboveEighteenIsKeptAsRead) {
    Bytes b(152, '\0');
    b[3 * 19] = 30;
    const auto table = DecodeTelegramTable(b);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ((*table)[3].TelegramCount, 30);
    EXPECT_EQ(EncodeTelegramTable(*table), b);
}

// A file of the right size is decoded as it is and is never rewritten.
TEST(TelegramStore, FileOfExactSizeIsRead) {
    MemoryFileSystem fs;
    fs.files[kPath] = EncodeTelegramTable(GoldenTable());
    const auto load = LoadTelegramStore(fs, kDir);
    EXPECT_EQ(load.Value, GoldenTable());
    EXPECT_FALSE(load.Outcome.Failed());
    EXPECT_EQ(fs.WritesTo(kPath), 0);
}

// A missing file loads as the zero table with an empty outcome and is created with 152 zero bytes.
TEST(TelegramStore, MissingFileIsWrittenAs152ZeroBytes) {
    MemoryFileSystem fs;
    const auto load = LoadTelegramStore(fs, kDir);
    EXPECT_EQ(load.Value, TTelegramTable{});
    EXPECT_EQ(load.Outcome, TStoreOutcome{});
    EXPECT_EQ(fs.files[kPath], std::string(152, '\0'));
}

// The contents include an empty file and one with a NUL and high bytes. Each is written over
// exactly once with the zero table.
TEST(TelegramStore, WrongSizesGiveTheZeroTableAndAreReplaced) {
    for (const std::string& content : {std::string(), std::string(151, '\x09'),
                                       std::string(153, '\x09'), std::string("\xFF\x00\x80", 3)}) {
        SCOPED_TRACE(content.size());
        MemoryFileSystem fs;
        fs.files[kPath] = content;
        const auto load = LoadTelegramStore(fs, kDir);
        EXPECT_EQ(load.Value, TTelegramTable{});
        EXPECT_FALSE(load.Outcome.Failed()); // a replaced file is no failure
        EXPECT_EQ(fs.files[kPath], std::string(152, '\0'));
        EXPECT_EQ(fs.WritesTo(kPath), 1);
    }
}

// Only a file of the right size may hold the user's telegrams: that one is
// left as it is when it cannot be read; any other size is replaced as usual.
TEST(TelegramStore, UnreadableFileIsKeptOnlyWhenItHasTheRightSize) {
    // kept tells whether the unreadable file must survive untouched and be reported as UnreadKept.
    struct Case {
        std::size_t size;
        bool kept;
    };
    for (const Case& k : {Case{152, true}, Case{153, false}, Case{0, false}}) {
        SCOPED_TRACE(k.size);
        MemoryFileSystem fs;
        const Bytes stored(k.size, '\x03');
        fs.files[kPath] = stored;
        fs.unreadable.insert(kPath);
        const auto load = LoadTelegramStore(fs, kDir);
        EXPECT_EQ(load.Value, TTelegramTable{});
        // Unread() is true only for the 152-byte case; the other sizes take the wrong-size path
        // and are rewritten.
        EXPECT_EQ(load.Unread(), k.kept);
        EXPECT_EQ(fs.files[kPath], k.kept ? stored : std::string(152, '\0'));
        if (k.kept)
            EXPECT_EQ(load.Outcome, (TStoreOutcome{TStoreOutcomeKind::UnreadKept, kPath, ""}));
        else
            EXPECT_EQ(load.Outcome, TStoreOutcome{});
    }
}

// The first save has no old file and succeeds with an empty outcome. After failWrites is set, the
// second save reports WriteFailed with the path and the message, and the bytes of the first save
// stay on disk.
TEST(TelegramStore, SaveReplacesTheFileAndAFailedSaveKeepsTheOldOne) {
    MemoryFileSystem fs;
    EXPECT_EQ(SaveTelegramStore(fs, kDir, GoldenTable()), TStoreOutcome{});
    const Bytes saved = fs.files[kPath];
    EXPECT_EQ(saved, EncodeTelegramTable(GoldenTable()));

    fs.failWrites = true;
    EXPECT_EQ(SaveTelegramStore(fs, kDir, TTelegramTable{}),
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files[kPath], saved);
}

// The wrong-size file still loads as the zero table. The failed replacement is reported rather
// than hidden, and the 151-byte file stays as it was.
TEST(TelegramStore, FailedDefaultWriteReportsAndKeepsTheOldFile) {
    MemoryFileSystem fs;
    fs.files[kPath] = std::string(151, '\x09');
    fs.failWrites = true;
    const auto load = LoadTelegramStore(fs, kDir);
    EXPECT_EQ(load.Value, TTelegramTable{});
    EXPECT_EQ(load.Outcome,
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files[kPath], std::string(151, '\x09'));
}

} // namespace
} // namespace klv
