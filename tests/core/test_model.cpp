/*
 * Checks the channel-record model at the byte level: the two-character nibble text used on the
 * wire, how normalising a channel sets its input mask from its function, negation, time bytes,
 * change tracking against a baseline and the 64-byte channel block. Each test builds its own
 * record or configuration, so no state passes from one test to the next. The feature gates and the
 * module number are checked as plain functions of firmware number, interface letter and serial
 * bytes.
 */
#include <gtest/gtest.h>

#include "core/model.h"

using namespace klv;

namespace {
// Writes each byte as two upper-case hex digits and a blank, so the expected values read like a
// dump; "\x3C\x00" gives "3C 00".
std::string Hex(const std::string& s) {
    std::string out;
    // Three characters plus the terminating NUL that snprintf always writes.
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    // Drops the blank after the last byte; an empty input stays empty.
    if (!out.empty())
        out.pop_back();
    return out;
}
} // namespace

TEST(Nibbles, DefaultRecordEncodesToTheListedCodes) {
    // Each byte becomes two characters, 0x40 plus its high nibble and then 0x40 plus its low
    // nibble, so the default record's bytes 00 00 00 01 come out as 40 40 40 40 40 40 40 41.
    EXPECT_EQ(Hex(EncodeNibbles(DefaultChannelRec())),
              "40 40 40 40 40 40 40 41 40 40 40 41 40 40 40 40");
    // 0x3C splits into 3 and C, and 0x40 + 3 = 'C', 0x40 + 0xC = 'L'.
    EXPECT_EQ(EncodeNibbles(std::string("\x3C", 1)), "CL");
    EXPECT_EQ(EncodeNibbles(std::string("\x00\xFF", 2)), "@@OO");
}

TEST(Nibbles, DecoderUsesOnlyTheLowFourBits) {
    struct Case {
        char c1, c2;
        std::uint8_t expected;
    };
    // Only the low four bits of each character count: '1' is 0x31 and gives 1, and 'A' is 0x41 and
    // also gives 1, so 'A','0' decodes as 0x10. The last case shows that high bits set in both
    // characters are ignored.
    const Case cases[] = {{'C', 'L', 0x3C}, {'1', '2', 0x12}, {'A', '0', 0x10},
                          {'O', 'O', 0xFF}, {'@', '@', 0x00}, {'\xFF', '\x8F', 0xFF}};
    for (const auto& c : cases)
        EXPECT_EQ(DecodeNibblePair(c.c1, c.c2), c.expected) << c.c1 << c.c2;
}

TEST(Nibbles, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const auto text = EncodeNibbles(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(text.size(), 2u);
        // Both characters always lie in 0x40..0x4F, whatever the byte.
        EXPECT_GE(static_cast<unsigned char>(text[0]), 0x40);
        EXPECT_LE(static_cast<unsigned char>(text[1]), 0x4F);
        EXPECT_EQ(DecodeNibblePair(text[0], text[1]), b);
    }
}

TEST(Normalise, InputMaskFollowsTheFunction) {
    struct Case {
        int channel;
        std::uint8_t func, maskBefore, maskAfter;
    };
    // The cases show the own-input bit is 1 << channel: remote on channel 5 gets only 0x20, and
    // direct on channel 3 with no inputs gets 0x08. A direct channel that already has inputs, the
    // pulse functions and unknown codes keep their mask, and none clears it.
    const Case cases[] = {
        {5, cfRemote, 0x0F, 0x20},      {3, cfDirect, 0x00, 0x08},
        {3, cfDirect, 0x81, 0x81},      {4, cfPulsePause, 0x00, 0x00},
        {4, cfPulsePeriod, 0x11, 0x11}, {2, cfNone, 0xFF, 0x00},
        {7, cfOffWiper, 0x00, 0x80},    {0, 9, 0x00, 0x00}, // faulty code: untouched
        {1, 200, 0x55, 0x55},
    };
    for (const auto& c : cases) {
        TModuleConfig m;
        m.Channels[c.channel].Func() = c.func;
        m.Channels[c.channel].InputMask() = c.maskBefore;
        m.NormaliseChannel(c.channel);
        EXPECT_EQ(m.Channels[c.channel].InputMask(), c.maskAfter)
            << "channel " << c.channel << " func " << int(c.func);
        // Normalising changes only the mask, never the function code.
        EXPECT_EQ(m.Channels[c.channel].Func(), c.func);
    }
}

TEST(Negation, ToggledExceptForNoneAndRemote) {
    TChannelRec r = DefaultChannelRec();
    r.Func() = cfOnDelay;
    ToggleNegation(r);
    EXPECT_EQ(r.Negate(), 255);
    ToggleNegation(r);
    EXPECT_EQ(r.Negate(), 0);
    // For none and remote, toggling forces 0 rather than flipping, so a set flag is cleared and
    // then stays cleared.
    for (std::uint8_t f : {std::uint8_t(cfNone), std::uint8_t(cfRemote)}) {
        r.Func() = f;
        r.Negate() = 255;
        ToggleNegation(r);
        EXPECT_EQ(r.Negate(), 0);
        ToggleNegation(r);
        EXPECT_EQ(r.Negate(), 0);
    }
}

TEST(TimeConversion, BaseZeroWorksInMilliseconds) {
    EXPECT_EQ(TimeToByte(tb100ms, 1500), 15);
    EXPECT_EQ(ByteToTime(tb100ms, 15), 1500);
    // 150 ms / 100 truncates to 1, so 150 ms and 199 ms store the same byte.
    EXPECT_EQ(TimeToByte(tb100ms, 150), 1); // integer division
    // The minute, hour and second bases store the value as it is; only the 100 ms base divides by
    // 100.
    EXPECT_EQ(ByteToTime(tbMin, 15), 15);
    EXPECT_EQ(TimeToByte(tbHour, 100), 100);
    EXPECT_EQ(TimeToByte(tbSec, 180), 180);
}

TEST(ChangedState, FollowsTheBaselineByteForByte) {
    TModuleConfig m;
    EXPECT_FALSE(m.AnyChannelChanged());
    m.Channels[2].T1Value() = 7;
    EXPECT_TRUE(m.ChannelChanged(2));
    EXPECT_FALSE(m.ChannelChanged(1));
    // Change is judged by comparing bytes with the baseline, so restoring the old value clears it.
    m.Channels[2].T1Value() = 0; // changed back
    EXPECT_FALSE(m.AnyChannelChanged());
    m.Channels[7].Negate() = 255;
    // Committing makes the current bytes the new baseline, so the negation set just before no
    // longer counts as a change.
    m.CommitBaseline();
    EXPECT_FALSE(m.AnyChannelChanged());
}

TEST(ChannelBlock, BytesAreTheRecordsInChannelOrder) {
    TChannelBlock block = DefaultChannelBlock();
    block[1].Func() = cfRemote;
    block[7].Negate() = 255;
    const Bytes bytes = BlockToBytes(block);
    // Eight records of eight bytes each, written in channel order.
    ASSERT_EQ(bytes.size(), 64u);
    // The first 16 bytes are record 0 and record 1; record 1's first byte is its function byte.
    EXPECT_EQ(Hex(bytes.substr(0, 16)), "00 00 00 01 00 01 00 00 08 00 00 01 00 01 00 00");
    // The last byte is channel 7's negation byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[63]), 255);
    EXPECT_EQ(BlockFromBytes(bytes), block);
}

TEST(Features, WatchdogNeedsFirmware110AndTelegramsNeedEthernetOrSerial) {
    EXPECT_FALSE(WatchdogSupported(109));
    EXPECT_TRUE(WatchdogSupported(110));
    EXPECT_TRUE(TelegramsSupported('E'));
    EXPECT_TRUE(TelegramsSupported('S'));
    EXPECT_FALSE(TelegramsSupported('U'));
    EXPECT_FALSE(TelegramsSupported(' '));
}

TEST(Identity, ModuleNumberUsesSerialBytesSixDownToOne) {
    TModuleIdentity id;
    id.SerialBytes = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // Serial bytes 6 down to 1 are written as two hex digits each: 0x70, 0x60, ..., 0x20. Bytes 0
    // and 7 are not used.
    EXPECT_EQ(ModuleNumber(id), "706050403020");
}
