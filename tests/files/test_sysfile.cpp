// sysfile.cfg: the 902-byte record, its codec and its store.
#include "files/sysfile.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace klv {
namespace {

using test::MemoryFileSystem;

// LoadSysFileStore and SaveSysFileStore take the folder, and the tests expect them to use
// sysfile.cfg inside it.
const std::string kDir = "/prog";
const std::string kPath = "/prog/sysfile.cfg";

// The default record, byte by byte from the layout table: LangIndex 1,
// LastComPort 1, SysFlags 0, eight times 00 00 00 01 00 01 00 00, zeros.
std::string DefaultBytesByHand() {
    // The layout is LangIndex as int32 at 0, LastComPort as int32 at 4, and SysFlags as uint16 at
    // 8. Eight channels of 8 bytes fill 10 to 73. Labels of 23 bytes start at 74, so the last of
    // 36 ends at 74 + 36 × 23 = 902.
    std::string b(902, '\0');
    // This is the low byte of LangIndex 1 in little-endian order; bytes 1 to 3 stay zero.
    b[0] = 1;
    b[4] = 1;
    for (int ch = 0; ch < 8; ++ch) {
        // These are bytes 3 and 5 of each channel; for channel 1 they are offsets 21 and 23.
        b[10 + ch * 8 + 3] = 1;
        b[10 + ch * 8 + 5] = 1;
    }
    return b;
}

// The golden record sets a value other than the default in each area, including a negative port
// and the top bit of SysFlags. Its labels cover an embedded NUL, overlong text and the exact
// maximum.
TSysFileRec GoldenRec() {
    TSysFileRec rec = DefaultSysFileRec();
    rec.LangIndex = 2;
    rec.LastComPort = -2;
    rec.SysFlags = 0x8001;
    rec.Channels[0].b = {0x02, 0x05, 0x0A, 0x00, 0x14, 0x03, 0x02, 0xFF};
    rec.Channels[7].b = {0x08, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    rec.SavedLabels[0] = "Ab";
    rec.SavedLabels[1] = std::string("x\0y", 3);       // NUL inside is kept
    rec.SavedLabels[5] = "0123456789abcdefghijklmnop"; // 26: cut to 22
    rec.SavedLabels[35] = "Last label of twenty-2";    // exactly 22
    return rec;
}

TEST(SysFileCodec, DefaultRecordBytesMatchTheLayout) {
    EXPECT_EQ(EncodeSysFile(DefaultSysFileRec()), DefaultBytesByHand());
}

TEST(SysFileCodec, GoldenRecordBytesCheckedByHand) {
    const Bytes b = EncodeSysFile(GoldenRec());
    ASSERT_EQ(b.size(), 902u);
    // at returns each byte as 0 to 255, so a byte such as 0xFE compares as 254 rather than as a
    // negative char.
    auto at = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    // LangIndex @0, int32 LE
    EXPECT_EQ(at(0), 0x02u);
    EXPECT_EQ(at(1), 0x00u);
    EXPECT_EQ(at(2), 0x00u);
    EXPECT_EQ(at(3), 0x00u);
    // LastComPort @4: -2 is FE FF FF FF
    EXPECT_EQ(at(4), 0xFEu);
    EXPECT_EQ(at(5), 0xFFu);
    EXPECT_EQ(at(6), 0xFFu);
    EXPECT_EQ(at(7), 0xFFu);
    // SysFlags @8, uint16 LE
    EXPECT_EQ(at(8), 0x01u);
    EXPECT_EQ(at(9), 0x80u);
    // Channels @10: channel 0 at 10..17, channel 1 default, channel 7 at 66..73
    EXPECT_EQ(b.substr(10, 8), std::string("\x02\x05\x0A\x00\x14\x03\x02\xFF", 8));
    // Channel 1 was not changed, so it still shows the default pattern, with 1 at bytes 3 and 5.
    EXPECT_EQ(b.substr(18, 8), std::string("\x00\x00\x00\x01\x00\x01\x00\x00", 8));
    EXPECT_EQ(b.substr(66, 8), std::string("\x08\x80\x01\x02\x03\x04\x05\x06", 8));
    // SavedLabels @74, entries of 23 bytes
    EXPECT_EQ(at(74), 2u);
    EXPECT_EQ(b.substr(75, 2), "Ab");
    EXPECT_EQ(b.substr(77, 20), std::string(20, '\0')); // unused bytes are 0
    EXPECT_EQ(at(74 + 23), 3u);                         // entry 1
    EXPECT_EQ(b.substr(75 + 23, 3), std::string("x\0y", 3));
    EXPECT_EQ(at(74 + 2 * 23), 0u); // entry 2: empty
    EXPECT_EQ(b.substr(75 + 2 * 23, 22), std::string(22, '\0'));
    EXPECT_EQ(at(74 + 5 * 23), 22u); // entry 5: cut to 22
    EXPECT_EQ(b.substr(75 + 5 * 23, 22), "0123456789abcdefghijkl");
    EXPECT_EQ(at(74 + 35 * 23), 22u); // entry 35 is the last: 879..901
    EXPECT_EQ(74 + 35 * 23, 879);
    EXPECT_EQ(b.substr(880, 22), "Last label of twenty-2");
}

TEST(SysFileCodec, RoundTripKeepsEveryField) {
    TSysFileRec rec = GoldenRec();
    // The encoder keeps only 22 bytes and the decoder returns those, so the record is trimmed
    // first for the comparison to hold.
    rec.SavedLabels[5].resize(22); // what the file can hold
    const auto back = DecodeSysFile(EncodeSysFile(rec));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, rec);
}

TEST(SysFileCodec, WrongSizesAreRejected) {
    // Only exactly 902 bytes decode; 1804 is the size of two records and is refused like any other
    // size.
    for (std::size_t size : {0u, 1u, 74u, 901u, 903u, 985u, 1804u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(DecodeSysFile(std::string(size, '\x01')).has_value());
    }
}

// A length byte above 22 is capped at 22. Entry 0 reads only its own 22 bytes, entry 1 at offset
// 97 still decodes as "Z", and the last entry's 255 stops at byte 901, giving 22 NULs.
TEST(SysFileCodec, LengthByteAboveCapacityNeverReadsIntoTheNextEntry) {
    Bytes b = EncodeSysFile(DefaultSysFileRec());
    b[74] = static_cast<char>(200);
    for (int k = 0; k < 22; ++k)
        b[75 + k] = 'a';
    b[74 + 23] = 1; // entry 1: "Z"
    b[75 + 23] = 'Z';
    b[74 + 35 * 23] = static_cast<char>(255); // the last entry must not reach past the file
    const auto rec = DecodeSysFile(b);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->SavedLabels[0], std::string(22, 'a'));
    EXPECT_EQ(rec->SavedLabels[1], "Z");
    EXPECT_EQ(rec->SavedLabels[35], std::string(22, '\0'));
}

TEST(SysFileCodec, BytesBeyondTheLengthAreDroppedAndWrittenAsZero) {
    Bytes b = EncodeSysFile(DefaultSysFileRec());
    // Length 1 makes only 'Q' part of the label.
    b[74] = 1;
    b[75] = 'Q';
    b[76] = 'J'; // undefined garbage beyond the length
    const auto rec = DecodeSysFile(b);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->SavedLabels[0], "Q");
    // When the record is encoded again, everything past the length is written as zero, so byte 76
    // no longer holds 'J'.
    EXPECT_EQ(EncodeSysFile(*rec)[76], '\0');
}

TEST(SysFileCodec, AllBitsOfSysFlagsAreKeptAsRead) {
    Bytes b = EncodeSysFile(DefaultSysFileRec());
    // The flags read as 0xA5FE, and encoding the record again reproduces the input exactly, so
    // bits without a meaning survive.
    b[8] = static_cast<char>(0xFE);
    b[9] = static_cast<char>(0xA5);
    const auto rec = DecodeSysFile(b);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->SysFlags, 0xA5FE);
    EXPECT_EQ(EncodeSysFile(*rec), b);
}

TEST(SysFileCodec, BinaryRecordOfTheRightSizeIsTakenUnvalidated) {
    // No field is range-checked: all 0xFF bytes give -1 for both int32 fields and 0xFFFF for the
    // flags, and each label capped at 22 bytes of 0xFF.
    const auto rec = DecodeSysFile(std::string(902, '\xFF'));
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->LangIndex, -1);
    EXPECT_EQ(rec->LastComPort, -1);
    EXPECT_EQ(rec->SysFlags, 0xFFFF);
    EXPECT_EQ(rec->Channels[3].Func(), 0xFF);
    EXPECT_EQ(rec->SavedLabels[10], std::string(22, '\xFF'));
}

// stored is the Extra byte given to channel 0; taken is what the model must hold afterwards.
struct ModeCase {
    std::uint8_t stored;
    std::uint8_t taken;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << int(c.stored); }
};

class Channel0Mode : public ::testing::TestWithParam<ModeCase> {};

// Extra is byte 6 of the channel, as the expected record shows. Only channel 0's value is changed:
// any value above 3 becomes 0. Channel 1's Extra of 7 is copied unchanged.
TEST_P(Channel0Mode, ModeAboveThreeBecomesStandardOtherBytesStay) {
    TSysFileRec rec = DefaultSysFileRec();
    rec.Channels[0].b = {0x04, 0x03, 0x07, 0x02, 0x09, 0x00, GetParam().stored, 0xFF};
    rec.Channels[1].b = {0x01, 0x02, 0x03, 0x01, 0x05, 0x01, 0x07, 0x00}; // Extra 7 of ch 1 stays
    TModuleConfig model;
    TakeOverSysFile(rec, model);
    TChannelRec expected = rec.Channels[0];
    expected.Extra() = GetParam().taken;
    EXPECT_EQ(model.Channels[0], expected);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(model.Channels[i], rec.Channels[i]) << "channel " << i;
}

// 3 is the highest value kept, and 4 is the first that becomes 0.
INSTANTIATE_TEST_SUITE_P(Modes, Channel0Mode,
                         ::testing::Values(ModeCase{0, 0}, ModeCase{3, 3}, ModeCase{4, 0},
                                           ModeCase{5, 0}, ModeCase{255, 0}));

// Bit 0 of SysFlags decides UseUserLabels: 0x0001 turns it on, and 0x0002, with bit 0 clear, turns
// it off. Labels are copied into WireLabels.
TEST(SysFileModel, TakeOverCarriesLabelsAndUseUserLabels) {
    TSysFileRec rec = DefaultSysFileRec();
    rec.SavedLabels[4] = "Pumpe";
    rec.SysFlags = 0x0001;
    TModuleConfig model;
    TakeOverSysFile(rec, model);
    EXPECT_EQ(model.WireLabels[4], "Pumpe");
    EXPECT_TRUE(model.UseUserLabels);
    rec.SysFlags = 0x0002;
    TakeOverSysFile(rec, model);
    EXPECT_FALSE(model.UseUserLabels);
}

// Grid labels are cut to 20 characters, not the file's 22, and an empty grid cell gives an empty
// label. Bit 0 is ORed into the flags, so 0x0040 becomes 0x0041, and the channel block is copied
// as given.
TEST(SysFileModel, CloseStoresTwentyCharactersAndSetsBitZero) {
    TSysFileRec rec = DefaultSysFileRec();
    rec.SysFlags = 0x0040; // an unused bit stays
    std::array<std::string, kWireLabelCount> grid;
    grid[0] = "Label of 25 characters!!"; // 24
    grid[0] += "X";
    ASSERT_EQ(grid[0].size(), 25u);
    grid[1] = "kurz";
    TChannelBlock channels = DefaultChannelBlock();
    channels[2].Func() = cfOnDelay;
    StoreIntoSysFile(rec, channels, grid);
    EXPECT_EQ(rec.SavedLabels[0], "Label of 25 characte");
    EXPECT_EQ(rec.SavedLabels[1], "kurz");
    EXPECT_EQ(rec.SavedLabels[2], "");
    EXPECT_EQ(rec.SysFlags, 0x0041);
    EXPECT_EQ(rec.Channels, channels);
}

// --- the store -------------------------------------------------------------

TEST(SysFileStore, MissingFileWritesTheDefaultRecord) {
    // A missing file is written as exactly the hand-built default bytes, with no failure and
    // Unread false.
    MemoryFileSystem fs;
    const auto load = LoadSysFileStore(fs, kDir);
    EXPECT_EQ(load.Value, DefaultSysFileRec());
    EXPECT_EQ(load.Outcome, TStoreOutcome{});
    EXPECT_FALSE(load.Unread());
    ASSERT_TRUE(fs.files.count(kPath));
    EXPECT_EQ(fs.files[kPath], DefaultBytesByHand());
}

// A file of the right size is decoded and not rewritten.
TEST(SysFileStore, FileOfExactSizeIsRead) {
    MemoryFileSystem fs;
    fs.files[kPath] = EncodeSysFile(GoldenRec());
    const auto load = LoadSysFileStore(fs, kDir);
    const TSysFileRec& rec = load.Value;
    EXPECT_EQ(rec.LangIndex, 2);
    EXPECT_EQ(rec.SysFlags, 0x8001);
    EXPECT_EQ(rec.SavedLabels[0], "Ab");
    EXPECT_FALSE(load.Outcome.Failed());
    EXPECT_EQ(fs.WritesTo(kPath), 0);
}

TEST(SysFileStore, WrongSizesTakeTheDefaultAndRewriteTheFile) {
    // This is 500 bytes of varying content, a wrong size whose content is not uniform.
    const std::string binary500 = [] {
        std::string s;
        for (int i = 0; i < 500; ++i)
            s.push_back(static_cast<char>(i * 37));
        return s;
    }();
    // Every wrong size, the empty file among them, gives the default record and is replaced with
    // one write, without a failure being reported.
    for (const std::string& content :
         {std::string(), std::string(901, '\x02'), std::string(903, '\x02'), binary500}) {
        SCOPED_TRACE(content.size());
        MemoryFileSystem fs;
        fs.files[kPath] = content;
        const auto load = LoadSysFileStore(fs, kDir);
        EXPECT_EQ(load.Value, DefaultSysFileRec());
        EXPECT_FALSE(load.Outcome.Failed()); // a replaced file is no failure
        EXPECT_EQ(fs.files[kPath], DefaultBytesByHand());
        EXPECT_EQ(fs.WritesTo(kPath), 1);
    }
}

// When replacing a wrong-size file fails, the caller still gets the default record, together with
// WriteFailed, and the 901-byte file stays untouched.
TEST(SysFileStore, FailedDefaultWriteStillGivesTheDefaultAndKeepsTheOldFile) {
    MemoryFileSystem fs;
    fs.files[kPath] = std::string(901, '\x07');
    fs.failWrites = true;
    const auto load = LoadSysFileStore(fs, kDir);
    EXPECT_EQ(load.Value, DefaultSysFileRec());
    EXPECT_EQ(load.Outcome,
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_FALSE(load.Unread());
    EXPECT_EQ(fs.files[kPath], std::string(901, '\x07'));
}

// Only a file of the right size may hold the user's record: that one is left
// as it is when it cannot be read; any other size is replaced as usual.
TEST(SysFileStore, UnreadableFileIsKeptOnlyWhenItHasTheRightSize) {
    struct Case {
        std::size_t size;
        bool kept;
    };
    // A 902-byte unreadable file is kept and reported as UnreadKept with Unread true; 901 and 0
    // bytes are rewritten with the default, and no failure is reported.
    for (const Case& k : {Case{902, true}, Case{901, false}, Case{0, false}}) {
        SCOPED_TRACE(k.size);
        MemoryFileSystem fs;
        const Bytes stored(k.size, '\x03');
        fs.files[kPath] = stored;
        fs.unreadable.insert(kPath);
        const auto load = LoadSysFileStore(fs, kDir);
        EXPECT_EQ(load.Value, DefaultSysFileRec());
        EXPECT_EQ(load.Unread(), k.kept);
        EXPECT_EQ(fs.files[kPath], k.kept ? stored : DefaultBytesByHand());
        if (k.kept)
            EXPECT_EQ(load.Outcome, (TStoreOutcome{TStoreOutcomeKind::UnreadKept, kPath, ""}));
        else
            EXPECT_EQ(load.Outcome, TStoreOutcome{});
    }
}

// After a successful save, failWritesTo makes the next save to the path fail, and the bytes of the
// earlier save remain.
TEST(SysFileStore, SaveWritesTheRecordAndAFailedSaveKeepsTheOldFile) {
    MemoryFileSystem fs;
    EXPECT_EQ(SaveSysFileStore(fs, kDir, GoldenRec()), TStoreOutcome{});
    const Bytes saved = fs.files[kPath];
    EXPECT_EQ(saved, EncodeSysFile(GoldenRec()));

    fs.failWritesTo.insert(kPath);
    EXPECT_EQ(SaveSysFileStore(fs, kDir, DefaultSysFileRec()),
              (TStoreOutcome{TStoreOutcomeKind::WriteFailed, kPath, "simulated write failure"}));
    EXPECT_EQ(fs.files[kPath], saved);
}

} // namespace
} // namespace klv
