/*
 * Checks the pure command builders and link framing. Each command builder returns the text for one
 * module command, such as a name, a channel, the watchdog, a telegram half or the interface
 * settings. FrameCommand and SendCommand then wrap that text for the link in use. The cases
 * compare exact strings, so any change to the byte layout breaks them. The cases also pin down
 * helpers for MAC text, decimal fields and COM port names.
 */
#include <gtest/gtest.h>

#include "protocol/messages.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;
using klv::test::SentItem;
using Route = SentItem::Route;

namespace {

// The encoded form of DefaultChannelRec, as the first assertion of WriteChannelThreeOnEveryLink
// requires; it is reused wherever a default channel goes out.
const std::string kDefaultNibbles = "@@@@@@@A@@@A@@@@";
// The MAC text below with its dots removed, which is what MacTextToPrefix must return.
const std::string kPrefix = "002000000001002003";

// MacPrefix is derived from MacText here rather than written out, so the MAC framing cases depend
// on MacTextToPrefix as well.
TLinkState Link(TLinkKind kind) {
    TLinkState l;
    l.LinkKind = kind;
    l.MacText = "002.000.000.001.002.003";
    l.MacPrefix = MacTextToPrefix(l.MacText);
    l.PeerIp = "127.0.0.7";
    l.PeerPort = 65100;
    return l;
}

} // namespace

// Each link kind frames the same command differently. Serial writes it and then a separate "\r".
// MAC broadcasts prefix plus command to net.MacPort with no CR. IP unicasts command plus CR to the
// peer. lkNone sends nothing.
TEST(Framing, WriteChannelThreeOnEveryLink) {
    TNetConfig net;
    net.MacPort = 41300;
    const Bytes cmd = CmdWriteChannel(3, DefaultChannelRec());
    ASSERT_EQ(cmd, "z3" + kDefaultNibbles);

    struct Case {
        TLinkKind kind;
        std::vector<SentItem> expected;
    };
    const Case cases[] = {
        {lkSerial, {{Route::Serial, cmd, {}, 0}, {Route::Serial, "\r", {}, 0}}},
        {lkMac, {{Route::Broadcast, kPrefix + cmd, {}, 41300}}},
        {lkIp, {{Route::Unicast, cmd + "\r", "127.0.0.7", 65100}}},
        {lkNone, {}},
    };
    for (const auto& c : cases) {
        RecordingTransport t;
        SendCommand(Link(c.kind), net, t, cmd);
        EXPECT_EQ(t.sent, c.expected) << "link kind " << c.kind;
    }
}

TEST(Framing, MacPrefixIsTheEighteenDigitsAndNoCarriageReturn) {
    EXPECT_EQ(MacTextToPrefix("002.000.000.001.002.003"), kPrefix);
    EXPECT_EQ(FrameCommand(Link(lkMac), "Q"), kPrefix + "Q");
    EXPECT_EQ(FrameCommand(Link(lkIp), ""), "\r"); // one CR also after an empty text
}

TEST(Commands, WatchdogPayloads) {
    struct Case {
        TWatchdogSetting wd;
        std::string expected;
    };
    // The mask appears when it is non-zero even without ping, as in {5, 0x81, false}. With ping
    // off and mask 0 only 'd' and the time characters remain.
    const Case cases[] = {
        {{25, 0x81, true}, "dAIHAP"}, {{25, 0x00, false}, "dAI"},  {{0, 0x00, false}, "d@@"},
        {{5, 0x81, false}, "d@EHA"},  {{5, 0x00, true}, "d@E@@P"}, // ping carries the mask even
                                                                   // when it is 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(CmdSetWatchdog(c.wd), c.expected);
}

TEST(Commands, NameIsCutToTwentyCharacters) {
    // A 25-letter name keeps only its first 20 letters; an empty name leaves just the command
    // letter.
    EXPECT_EQ(CmdWriteName("ABCDEFGHIJKLMNOPQRSTUVWXY"), "nABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(CmdWriteName(""), "n");
}

// Clearing the name differs per link. Serial sends 'n', 20 NUL bytes and CR, 22 bytes in all. MAC
// sends a bare 'n' after the prefix. IP sends "n " followed by CR.
TEST(Commands, NameClearPerLink) {
    RecordingTransport t;
    SendCommand(Link(lkSerial), {}, t, CmdClearName(lkSerial));
    const std::string serial = t.Joined();
    ASSERT_EQ(serial.size(), 22u);
    EXPECT_EQ(serial, "n" + std::string(20, '\0') + "\r");
    EXPECT_EQ(FrameCommand(Link(lkMac), CmdClearName(lkMac)), kPrefix + "n");
    EXPECT_EQ(FrameCommand(Link(lkIp), CmdClearName(lkIp)), "n \r");
}

TEST(Commands, TelegramSelectorsAndHalves) {
    EXPECT_EQ(TelegramSelector(0, 0), '0');
    EXPECT_EQ(TelegramSelector(7, 1), '?');
    EXPECT_EQ(TelegramSelector(7, 0), '>');
    // An empty half still yields the command letter and selector, while two bytes of payload grow
    // to four characters.
    EXPECT_EQ(CmdWriteTelegramHalf('?', ""), "t?");
    EXPECT_EQ(CmdWriteTelegramHalf('1', std::string("\x3C\x0A", 2)), "t1CL@J");
    EXPECT_EQ(CmdReadTelegramHalf('5'), "T5");
}

TEST(Commands, FixedTexts) {
    EXPECT_EQ(CmdRead(), "Q");
    EXPECT_EQ(CmdRestart(), "X");
    EXPECT_EQ(CmdReadName(), "N");
    EXPECT_EQ(CmdPoll(), "O");
    EXPECT_EQ(CmdAliveCheck(), ">");
    EXPECT_EQ(CmdReadInterfaceSettings(), "C");
    EXPECT_EQ(CmdReadInterfaceVersion(), "F");
    EXPECT_EQ(CmdVariantKey("ER1"), "kER1");
    // The user text is cut to 16 characters, so the 17th letter Q is dropped.
    EXPECT_EQ(CmdUser("ABCDEFGHIJKLMNOPQ"), "aABCDEFGHIJKLMNOP");
    EXPECT_EQ(CmdPassword("secret"), "psecret");
}

// The layout is 'c', one DHCP digit, then four addresses of four zero-padded three-digit octets
// each: 1 + 1 + 4 * 12 = 50 characters.
TEST(Commands, InterfaceSettingsAreFiftyCharacters) {
    TEthernetSettings e;
    e.Dhcp = false;
    e.Ip = {192, 168, 0, 10};
    e.NetMask = {255, 255, 255, 0};
    e.Gateway = {192, 168, 0, 1};
    e.TargetIp = {10, 0, 0, 7};
    const Bytes c = CmdInterfaceSettings(e);
    EXPECT_EQ(c, "c0192168000010255255255000192168000001010000000007");
    EXPECT_EQ(c.size(), 50u);
    e.Dhcp = true;
    EXPECT_EQ(CmdInterfaceSettings(e)[1], '1');
}

// Dotted decimal octets become hyphenated hex pairs, for example 080 to 50 and 194 to C2. A
// non-digit, a non-hex pair, too few groups or an empty text each give nullopt.
TEST(MacText, ConvertsBothWaysAndRejectsNonNumbers) {
    EXPECT_EQ(MacToMenuText("002.000.000.001.002.003"), "02-00-00-01-02-03");
    EXPECT_EQ(MacToMenuText("000.080.194.171.205.239"), "00-50-C2-AB-CD-EF");
    EXPECT_EQ(MenuTextToMac("00-50-C2-AB-CD-EF"), "000.080.194.171.205.239");
    EXPECT_EQ(MacToMenuText("002.000.x00.001.002.003"), std::nullopt);
    EXPECT_EQ(MenuTextToMac("GG-00-00-00-00-00"), std::nullopt);
    EXPECT_EQ(MenuTextToMac("02-00-00"), std::nullopt);
    EXPECT_EQ(MenuTextToMac(""), std::nullopt);
}

// The field is read from the given offset for the given count of digits. In "C1192" offset 2 and
// count 3 read 192. A field running past the end or holding a space gives nullopt.
TEST(DecimalField, NeverReadsPastTheLine) {
    EXPECT_EQ(ReadDecimalField("C1192", 2, 3), 192);
    EXPECT_EQ(ReadDecimalField("C119", 2, 3), std::nullopt);
    EXPECT_EQ(ReadDecimalField("C", 5, 3), std::nullopt);
    EXPECT_EQ(ReadDecimalField("C1 92", 2, 3), std::nullopt);
}

TEST(ComPort, NameAndShortName) {
    // The full name carries the Windows device prefix, and ComPortShortName strips it back to
    // "COM12".
    EXPECT_EQ(ComPortName(3), "\\\\.\\COM3");
    EXPECT_EQ(ComPortShortName(ComPortName(12)), "COM12");
}
