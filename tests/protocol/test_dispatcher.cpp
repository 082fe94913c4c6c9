/*
 * Feeds the reply dispatcher text lines as a module or its network interface would send them, then
 * checks the model, flags and window state of a TConfigurator. Module replies go through
 * DispatchReply and interface replies through HandleNetworkReply, reached via the fixture's Reply
 * and NetReply after it sets up a serial link on COM3. Payload bytes travel as two characters
 * each, high nibble first, '@' plus the nibble value: "DAI" is a watchdog reply whose first byte
 * is 0x19, or 25. The last test goes the other way and checks the telegram bytes written to a
 * recording transport.
 */
#include <gtest/gtest.h>

#include "protocol/dispatcher.h"
#include "protocol/messages.h"
#include "protocol/telegrams.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

class Dispatcher : public ::testing::Test {
  protected:
    TConfigurator c;

    // The serial link on COM3 is what later replies put into captions and labels, e.g. "verbunden
    // mit COM3" and "an Port COM3".
    void SetUp() override {
        c.EditLink().LinkKind = lkSerial;
        c.EditLink().ComPortNumber = 3;
        c.EditLink().ComPortName = ComPortName(3);
    }
    void Reply(std::string_view line) { DispatchReply(c, line); }
    void NetReply(std::string_view line) { HandleNetworkReply(c, line); }

    // A channel reply is 'Z', one channel character, then every byte of the record in nibble form.
    static std::string Z(char channel, const TChannelRec& rec) {
        return std::string("Z") + channel + EncodeNibbles(rec);
    }
};

// Hooks that show nothing at all.
struct SilentHooks final : IDisplayHooks {
    void RefreshChannelPanel(TConfigurator&, int) override {}
    void ShowWatchdogState(TConfigurator&) override {}
    void RebuildWiringView(TConfigurator&) override {}
    void EnableInterfaceSettings(TConfigurator&, bool) override {}
    void RefreshAllChannelPanels(TConfigurator&) override {}
    void ResetChannelPanels(TConfigurator&) override {}
    void SelectTab(TConfigurator&, int) override {}
};

} // namespace

// The replies change the model themselves, not the hooks that show it: a
// received record is made whole for its function, and the outputs the
// watchdog reserves lose theirs in the editor's block only.
TEST_F(Dispatcher, TheModelIsRightWithHooksThatShowNothing) {
    // With hooks that show nothing, every change checked below has to come from the dispatcher
    // itself.
    SilentHooks silent;
    c.SetHooks(silent);
    TChannelRec direct = DefaultChannelRec();
    direct.Func() = cfDirect; // a function that needs an input, and none given
    // Channel 2's own input is bit 2, so the empty mask becomes 0x04. Channel 0 gets bit 0, 0x01.
    Reply(Z('2', direct));
    Reply(Z('0', direct));
    EXPECT_EQ(c.Model.Channels[2].InputMask(), 0x04);
    EXPECT_EQ(c.Model.ModuleChannels[2], c.Model.Channels[2]);
    EXPECT_EQ(c.Model.Channels[0].InputMask(), 0x01);

    Reply("D" + EncodeNibbles(std::string("\x1E\x04", 2))); // 3.0 s, output 2
    // Only the working block loses the reserved channel. ModuleChannels keeps the cfDirect the
    // module sent. Channel 0 lies outside mask 0x04 and keeps its function.
    EXPECT_EQ(c.Model.Channels[2].Func(), cfNone);
    EXPECT_EQ(c.Model.Channels[2].InputMask(), 0);
    EXPECT_EQ(c.Model.ModuleChannels[2].Func(), cfDirect);
    EXPECT_EQ(c.Model.Channels[0].Func(), cfDirect);
    c.SetHooks(DefaultDisplayHooks());
}

TEST_F(Dispatcher, VersionReplies) {
    struct Case {
        std::string line;
        std::string text;
        std::int32_t number;
        bool watchdog;
    };
    // The number is major times 100 plus minor: "V2.5" gives 205, and "V1.1234" keeps "123" for
    // 223. The watchdog starts at 110: 1.9 (109) and "V3" (number 0) lack it. The shown text gets
    // a space after the V.
    const Case cases[] = {
        {"V1.10", "V 1.10", 110, true}, {"V2.5", "V 2.5", 205, true},       {"V3", "V 3", 0, false},
        {"V1.9", "V 1.9", 109, false},  {"V1.1234", "V 1.1234", 223, true}, // at most three minor
                                                                            // digits count
    };
    for (const auto& k : cases) {
        // The time is set to 30 before each reply. It stays 30 on firmware with the watchdog and
        // drops to 0 on firmware without it.
        c.EditModel().Watchdog.WatchdogTime = 30;
        Reply(k.line);
        EXPECT_EQ(c.Model.Identity.FirmwareText, k.text) << k.line;
        EXPECT_EQ(c.Model.Identity.FirmwareNumber, k.number) << k.line;
        EXPECT_EQ(c.Model.Features.ffWatchdog, k.watchdog) << k.line;
        EXPECT_EQ(c.View.btnWDEnabled, k.watchdog) << k.line;
        EXPECT_EQ(c.View.mnSetWDEnabled, k.watchdog) << k.line;
        EXPECT_EQ(c.Model.Watchdog.WatchdogTime, k.watchdog ? 30 : 0) << k.line;
    }
}

TEST_F(Dispatcher, MalformedVersionKeepsNumberAndFlagsAndSaysSo) {
    Reply("V1.10");
    // Each bad line still replaces the text. The number and the watchdog flag keep the 110 and
    // true from "V1.10", and each bad reply adds exactly one service-list line. The cases are a
    // non-digit major or minor, empty parts, a major too large and a sign.
    for (const char* bad : {"Vx.10", "V1.a", "V.5", "V1.", "V99999999999.1", "V-1.5"}) {
        const auto lines = c.View.lbService.size();
        Reply(bad);
        EXPECT_EQ(c.Model.Identity.FirmwareText, std::string(bad).replace(0, 1, "V ")) << bad;
        EXPECT_EQ(c.Model.Identity.FirmwareNumber, 110) << bad;
        EXPECT_TRUE(c.Model.Features.ffWatchdog) << bad;
        EXPECT_EQ(c.View.lbService.size(), lines + 1) << bad;
    }
}

TEST_F(Dispatcher, WatchdogReplies) {
    struct Case {
        std::string line;
        std::uint8_t time, outputs;
        bool ping;
    };
    // The first payload byte is the time and the second the output mask, then an optional 'P'.
    // "DAIHA" gives 25 and 0x81. Only a single trailing 'P' sets the ping flag: "DAIHAX" and
    // "DAIHAPP" leave it false. A missing mask byte ("DAI") gives outputs 0.
    const Case cases[] = {
        {"D@@", 0, 0, false},       {"DAI", 25, 0, false},       {"DAIHA", 25, 0x81, false},
        {"DAIHAP", 25, 0x81, true}, {"DAIHAX", 25, 0x81, false}, {"DAIHAPP", 25, 0x81, false},
    };
    for (const auto& k : cases) {
        // The fields start at non-zero values, so each case shows that every field is written,
        // zeros and false included.
        c.EditModel().Watchdog = {99, 0xFF, true};
        Reply(k.line);
        EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{k.time, k.outputs, k.ping})) << k.line;
    }
}

TEST_F(Dispatcher, WatchdogReservesItsOutputsInTheWorkingBlockOnly) {
    // Channels 0 to 2 all get cfDirect with mask 0x03. The watchdog mask 0x05 then reserves 0 and
    // 2 but not 1.
    for (int i : {0, 1, 2})
        Reply(Z(static_cast<char>('0' + i), [] {
            TChannelRec r = DefaultChannelRec();
            r.Func() = cfDirect;
            r.InputMask() = 0x03;
            return r;
        }()));
    Reply("D" + EncodeNibbles(std::string("\x1E\x05", 2))); // 3.0 s, outputs 0 and 2
    // The caption shows the time in seconds with one decimal: 0x1E is 30 tenths, "3.0 sec".
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\r3.0 sec");
    EXPECT_EQ(c.View.btnWDColor, TColor::Green);
    EXPECT_TRUE(c.View.btnWDDown);
    for (int i : {0, 2}) {
        EXPECT_EQ(c.Model.Channels[i].Func(), cfNone);
        EXPECT_EQ(c.Model.Channels[i].InputMask(), 0); // normalised by the refresh
        EXPECT_EQ(c.Model.ModuleChannels[i].Func(), cfDirect);
        EXPECT_TRUE(c.View.Panels[i].WatchdogReserved);
        EXPECT_EQ(c.View.Panels[i].InputLabelText, "Watchdog Signal");
    }
    EXPECT_EQ(c.Model.Channels[1].Func(), cfDirect);
    EXPECT_FALSE(c.View.Panels[1].WatchdogReserved);

    // With time and mask both 0 the watchdog is off. The button reads OFF, turns red and is
    // released, and panel 0 is no longer reserved.
    Reply("D@@");
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\rOFF");
    EXPECT_EQ(c.View.btnWDColor, TColor::Red);
    EXPECT_FALSE(c.View.btnWDDown);
    EXPECT_FALSE(c.View.Panels[0].WatchdogReserved);
}

TEST_F(Dispatcher, ChannelReplySetsRecordAndBaseline) {
    TChannelRec r = DefaultChannelRec();
    r.Func() = cfOnDelay;
    r.InputMask() = 0x00; // normalised to the channel's own input
    r.T1Value() = 15;
    r.T1Base() = tb100ms;
    Reply(Z('4', r));
    // Channel 4's own input is bit 4, so the empty mask becomes 0x10.
    EXPECT_EQ(c.Model.Channels[4].InputMask(), 0x10);
    EXPECT_EQ(c.Model.ModuleChannels[4], c.Model.Channels[4]);
    EXPECT_TRUE(c.Flags.AliveSeen);
    // After a reply both blocks hold the same record, so no channel counts as changed.
    EXPECT_FALSE(c.Model.AnyChannelChanged());

    Reply(Z('9', r)); // the channel is the low three bits of the character
    // '9' is 0x39, whose low three bits are 1, so channel 1 receives the record.
    EXPECT_EQ(c.Model.Channels[1].Func(), cfOnDelay);
}

// Channel 0's Extra byte is the automatic message mode. 5 is outside 0 to 3, so the working block
// stores 0 (standard mode) and the module block keeps 5. The mismatch marks the channel changed
// and turns the write button red.
TEST_F(Dispatcher, ChannelZeroModeOutOfRangeShowsChanged) {
    TChannelRec r = DefaultChannelRec();
    r.Extra() = 5;
    c.View.AutoMsgMode = amTelegram;
    Reply(Z('0', r));
    EXPECT_EQ(c.Model.Channels[0].Extra(), 0);
    EXPECT_EQ(c.Model.ModuleChannels[0].Extra(), 5);
    EXPECT_EQ(c.View.AutoMsgMode, amStandard);
    EXPECT_TRUE(c.View.lbAMIntervallEnabled);
    EXPECT_FALSE(c.View.sgMessageEnabled);
    EXPECT_EQ(c.View.Panels[0].lblChanged, "Einstellungen veraendert");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben ?");
    EXPECT_EQ(c.View.btnWriteConfigColor, TColor::Red);
}

TEST_F(Dispatcher, AutomaticMessageModeAndInterval) {
    struct Case {
        std::uint8_t mode;
        bool interval, grid;
    };
    // Modes 0 and 3 enable the interval list, mode 2 the message grid, and mode 1 neither.
    for (const Case k : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true},
                         Case{3, true, false}}) {
        TChannelRec r = DefaultChannelRec();
        r.Extra() = k.mode;
        Reply(Z('0', r));
        EXPECT_EQ(c.View.AutoMsgMode, k.mode);
        EXPECT_EQ(c.View.lbAMIntervallEnabled, k.interval);
        EXPECT_EQ(c.View.sgMessageEnabled, k.grid);
    }
    TChannelRec r = DefaultChannelRec();
    r.Extra() = 8;
    // Channel 1's Extra byte picks the interval list entry: 8 selects index 8.
    Reply(Z('1', r));
    EXPECT_EQ(c.View.lbAMIntervallIndex, 8);
    r.Extra() = 12; // not in the list: the selection stays, the byte is kept
    Reply(Z('1', r));
    EXPECT_EQ(c.View.lbAMIntervallIndex, 8);
    EXPECT_EQ(c.Model.Channels[1].Extra(), 12);
}

// Function code 9 and time base 7 are stored as received, not clamped or replaced.
TEST_F(Dispatcher, FaultyFunctionCodeIsKept) {
    TChannelRec r = DefaultChannelRec();
    r.Func() = 9;
    r.T1Base() = 7;
    Reply(Z('2', r));
    EXPECT_EQ(c.Model.Channels[2].Func(), 9);
    EXPECT_EQ(c.Model.Channels[2].T1Base(), 7);
}

TEST_F(Dispatcher, IdentityRepliesOnTheSerialLink) {
    // After 'U' come the output kind 'L' and the model text "1E2". Its second character 'E' is the
    // interface kind, shown as RJ45, and it enables telegram send and receive. Status and wiring
    // label show the model text followed by the output kind.
    Reply("UL1E2");
    EXPECT_EQ(c.Model.Identity.OutputKind, 'L');
    EXPECT_EQ(c.Model.Identity.InterfaceKind, 'E');
    EXPECT_EQ(c.Model.Identity.ModelText, "1E2");
    EXPECT_EQ(c.View.lblConLink, "RJ45");
    EXPECT_TRUE(c.View.btnSgSendEnabled);
    EXPECT_TRUE(c.View.btnSgReceiveEnabled);
    EXPECT_EQ(c.View.StatusPanels[0].Text, "  1E2L");
    EXPECT_EQ(c.View.StatusPanels[0].Color, TColor::Green);
    EXPECT_EQ(c.View.Caption, "KLV Konfigurator verbunden mit COM3");
    EXPECT_EQ(c.View.lblWiringID, "1E2L");

    Reply("V2.17");
    // An 'N' reply sets the custom name, which is joined to the wiring ID in the module label.
    Reply("NPumpe 3");
    EXPECT_EQ(c.View.edModulCustomID, "Pumpe 3");
    EXPECT_EQ(c.View.lblModulID, "Modul: 1E2L - Pumpe 3");

    c.View.StatusPanels[2].Text = "  Suche Modul ..";
    // The module number shows bytes 1 to 6 in reverse order, 0x70 down to 0x20, followed by the
    // port. This reply also marks the module identified, enables saving, clears the search status
    // and adds the version to the first status panel.
    Reply("S" + EncodeNibbles(std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8)));
    EXPECT_EQ(c.View.lblModulSerial, "Modul Nummer: 706050403020 an Port COM3");
    EXPECT_EQ(c.View.StatusPanels[0].Text, "  1E2L (V 2.17)");
    EXPECT_TRUE(c.Flags.ModuleIdentified);
    EXPECT_TRUE(c.View.mnCfgSaveEnabled);
    EXPECT_TRUE(c.View.StatusPanels[2].Text.empty());

    // Model text "U" has no second character, so the interface kind is 0: "--?--" and no telegram
    // sending.
    Reply("UKU");
    EXPECT_EQ(c.View.lblConLink, "--?--");
    EXPECT_FALSE(c.View.btnSgSendEnabled);
}

TEST_F(Dispatcher, InterfaceKindsAndWiringLabels) {
    struct Case {
        std::string line;
        std::string conLink, wiringId;
    };
    // 'S' shows RS232, 'U' USB-B and 'E' RJ45. Output kinds 'R' and 'L' append to the model text;
    // any other kind gives "Modul-Typ". An empty model text gives a sentence naming the output
    // kind instead.
    const Case cases[] = {
        {"URKS-20", "RS232", "KS-20R"},
        {"ULKU-20", "USB-B", "KU-20L"},
        {"UXKE-20", "RJ45", "Modul-Typ"},
        {"UL", "--?--", "Modul mit Halbleiter-Ausgang"}, // short: missing characters are 0
        {"UR", "--?--", "Modul mit Relais-Ausgang"},
    };
    for (const auto& k : cases) {
        Reply(k.line);
        EXPECT_EQ(c.View.lblConLink, k.conLink) << k.line;
        EXPECT_EQ(c.View.lblWiringID, k.wiringId) << k.line;
    }
}

TEST_F(Dispatcher, CaptionAndModuleNumberFollowTheLink) {
    // Bytes 1 to 6 reversed give "00001A2B3C4D". The caption and the number's suffix follow the
    // link kind. The MAC text's decimal groups are shown as hex pairs, the IP comes with its port,
    // and lkNone gives no caption and two trailing spaces.
    const std::string s = "S" + EncodeNibbles(std::string("\x00\x4D\x3C\x2B\x1A\x00\x00\x00", 8));
    struct Case {
        TLinkKind kind;
        std::string caption, serial;
    };
    const Case cases[] = {
        {lkMac, "KLV Konfigurator verbunden mit MAC: 02-00-00-01-02-03",
         "Modul Nummer: 00001A2B3C4D (MAC  02-00-00-01-02-03)"},
        {lkIp, "KLV Konfigurator verbunden mit IP: 127.0.0.9",
         "Modul Nummer: 00001A2B3C4D (IP  127.0.0.9:65100)"},
        {lkNone, "", "Modul Nummer: 00001A2B3C4D  "},
    };
    for (const auto& k : cases) {
        c.View.Caption.clear();
        c.EditLink().LinkKind = k.kind;
        c.EditLink().MacText = "002.000.000.001.002.003";
        c.EditLink().PeerIp = "127.0.0.9";
        c.EditLink().PeerPort = 65100;
        Reply("ULKE-20");
        Reply(s);
        EXPECT_EQ(c.View.Caption, k.caption);
        EXPECT_EQ(c.View.lblModulSerial, k.serial);
        EXPECT_EQ(c.Link.IpReplySeen, k.kind == lkIp);
        // Clears the flag so the next case starts without an IP reply seen.
        c.EditLink().IpReplySeen = false;
    }
}

// A click on the module number puts the MAC in hex into the caption, so 171 shows as AB. The next
// identity reply rebuilds the caption.
TEST_F(Dispatcher, ModuleNumberClickShowsTheMacUntilTheNextIdentity) {
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacText = "002.000.000.001.002.171";
    Reply("ULKE-20");
    const std::string identified = c.View.Caption;
    lblModulSerialClick(c);
    EXPECT_EQ(c.View.Caption, "02-00-00-01-02-AB");
    Reply("ULKE-20");
    EXPECT_EQ(c.View.Caption, identified);

    // Nothing to show: the caption stays.
    c.EditLink().MacText.clear();
    lblModulSerialClick(c);
    EXPECT_EQ(c.View.Caption, identified);
}

TEST_F(Dispatcher, InputAndOutputLeds) {
    // "IAA" carries byte 0x11, lighting inputs 0 and 4. "OO@" carries 0xF0, lighting outputs 4 to
    // 7 and leaving the inputs alone.
    Reply("IAA");
    const std::array<bool, 8> i04{true, false, false, false, true, false, false, false};
    EXPECT_EQ(c.View.ledI, i04);
    Reply("OO@");
    const std::array<bool, 8> high{false, false, false, false, true, true, true, true};
    EXPECT_EQ(c.View.ledO, high);
    EXPECT_EQ(c.View.ledI, i04);
}

TEST_F(Dispatcher, EmptyAndCarriageReturnOnlyLinesAreIgnored) {
    TConfigurator before = c;
    // An empty line changes nothing. A line of only carriage returns still sets ledUb, but neither
    // kind of line touches the channels or AliveSeen.
    Reply("");
    EXPECT_FALSE(c.View.ledUb);
    Reply("\r\r");
    EXPECT_TRUE(c.View.ledUb);
    NetReply("\r");
    c.View.ledUb = false;
    EXPECT_EQ(BlockToBytes(c.Model.Channels), BlockToBytes(before.Model.Channels));
    EXPECT_FALSE(c.Flags.AliveSeen);
}

TEST_F(Dispatcher, CarriageReturnsAreRemovedBeforeDecoding) {
    // With every CR dropped this reads "V1.20", major 1 and minor 20, so 120.
    Reply("V1\r.2\r0\r");
    EXPECT_EQ(c.Model.Identity.FirmwareNumber, 120);
}

TEST_F(Dispatcher, ServiceListGetsTheLineAsReceivedOnlyInServiceMode) {
    // The service list gets the line with its CR, and only while ServiceLog is set. Even an
    // unknown reply like '>' sets AliveSeen.
    Reply(">\r");
    EXPECT_TRUE(c.View.lbService.empty());
    c.EditFlags().ServiceLog = true;
    Reply(">\r");
    ASSERT_EQ(c.View.lbService.size(), 1u);
    EXPECT_EQ(c.View.lbService[0], ">\r");
    EXPECT_TRUE(c.Flags.AliveSeen);
}

TEST_F(Dispatcher, ShortRepliesChangeNothingTheyCannotFill) {
    const TConfigurator fresh = c;
    // Each line stops short of what its reply needs: "C1192" is far below the 50 characters of a
    // full interface reply. Sent through both dispatchers, none of them may change the listed
    // state.
    for (const char* line : {"Z", "Z3", "Z3@@@@@@@A@@@A@@@", "D", "DA", "DAIH", "S", "S@@@@", "I",
                             "IA", "O", "C", "C1192", "T"}) {
        // Each line starts from the same fresh copy, so one line's effect cannot hide another's.
        c = fresh;
        Reply(line);
        NetReply(line);
        EXPECT_EQ(BlockToBytes(c.Model.Channels), BlockToBytes(fresh.Model.Channels)) << line;
        EXPECT_EQ(BlockToBytes(c.Model.ModuleChannels), BlockToBytes(fresh.Model.ModuleChannels))
            << line;
        EXPECT_EQ(c.Model.Watchdog, fresh.Model.Watchdog) << line;
        EXPECT_EQ(c.Model.Identity.SerialBytes, fresh.Model.Identity.SerialBytes) << line;
        EXPECT_FALSE(c.Flags.ModuleIdentified) << line;
        EXPECT_EQ(c.View.ledI, fresh.View.ledI) << line;
        EXPECT_FALSE(c.View.gbChangeIPEnabled) << line;
        EXPECT_FALSE(c.Flags.TelegramReceived) << line;
    }
}

TEST_F(Dispatcher, InterfaceSettingsReply) {
    // The 50 characters are 'C', the DHCP character, then four addresses of twelve digits with
    // three per octet: IP, net mask, gateway, target.
    std::string line = "C0192168000010255255255000192168000001010000000007";
    ASSERT_EQ(line.size(), 50u);
    NetReply(line);
    const auto& e = c.Model.Ethernet;
    EXPECT_FALSE(e.Dhcp);
    EXPECT_EQ(e.Ip, (std::array<int, 4>{192, 168, 0, 10}));
    EXPECT_EQ(e.NetMask, (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(e.Gateway, (std::array<int, 4>{192, 168, 0, 1}));
    EXPECT_EQ(e.TargetIp, (std::array<int, 4>{10, 0, 0, 7}));
    EXPECT_TRUE(c.View.gbChangeIPEnabled);

    line[1] = 'x'; // any character but '0' is DHCP on
    NetReply(line);
    EXPECT_TRUE(c.Model.Ethernet.Dhcp);

    // A fresh configurator shows that the dropped reply sets neither the addresses nor the
    // settings group.
    TConfigurator other;
    line[20] = 'z'; // a field that is not a number: the reply is dropped
    HandleNetworkReply(other, line);
    EXPECT_FALSE(other.View.gbChangeIPEnabled);
    EXPECT_EQ(other.Model.Ethernet.Ip, (std::array<int, 4>{}));
}

TEST_F(Dispatcher, InterfaceVersionReply) {
    // The text after 'F', up to the CR, follows the fixed label. A bare "F" leaves only the label.
    NetReply("F1.05a\r");
    EXPECT_EQ(c.View.lblIFVersion, "Ethernet Interface: 1.05a");
    NetReply("F2.1\r");
    EXPECT_EQ(c.View.lblIFVersion, "Ethernet Interface: 2.1");
    NetReply("F");
    EXPECT_EQ(c.View.lblIFVersion, "Ethernet Interface: ");
}

// The slot character is '0' plus telegram times two plus half: '6' is telegram 3 half 0, '7' its
// half 1. Half 1 starts at byte 9, so the count becomes 9 plus the bytes sent.
TEST_F(Dispatcher, TelegramHalvesAreStoredInOrder) {
    const std::string nine = EncodeNibbles("ABCDEFGHI");
    Reply("T6" + nine); // telegram 3, half 0: 20 characters
    EXPECT_TRUE(c.Flags.TelegramReceived);
    EXPECT_EQ(c.Model.Telegrams[3].TelegramCount, 9);
    Reply("T7" + EncodeNibbles("xyz")); // half 1: 8 characters
    EXPECT_EQ(c.Model.Telegrams[3].TelegramCount, 12);
    EXPECT_EQ(c.Model.Telegrams[3].TelegramData[9], 'x');
    EXPECT_EQ(c.Model.Telegrams[3].TelegramData[11], 'z');

    c.EditFlags().TelegramReceived = false;
    Reply("T7" + EncodeNibbles("0123456789ABCDEFGH")); // 38 characters: bytes past 17 dropped
    EXPECT_TRUE(c.Flags.TelegramReceived);
    // 9 + 18 exceeds the 18-byte buffer. Index 17 takes the ninth payload byte, '8', and the count
    // stops at 18.
    EXPECT_EQ(c.Model.Telegrams[3].TelegramCount, 18);
    EXPECT_EQ(c.Model.Telegrams[3].TelegramData[17], '8');

    c.EditFlags().TelegramReceived = false;
    Reply("T0" + EncodeNibbles("0123456789ABCDEFGHI")); // 40 characters: too long
    EXPECT_FALSE(c.Flags.TelegramReceived);
    // Even a dropped telegram reply counts as a sign of life.
    EXPECT_TRUE(c.Flags.AliveSeen);
    Reply("T0AB@"); // odd payload: the last character is no byte
    // 'A' and 'B' give the byte 0x12, and the lone '@' is discarded.
    EXPECT_EQ(c.Model.Telegrams[0].TelegramCount, 1);
    EXPECT_EQ(c.Model.Telegrams[0].TelegramData[0], 0x12);
}

// WriteTelegramHalf(c, s) sends telegram s/2, half s%2, with slot character '0'+s, so 14 and 15
// become '>' and '?'. Telegram 2 holds 12 bytes: half 0 carries 9 and half 1 the remaining 3.
// Telegram 0 holds 9, so half 0 is full (18 characters) and half 1 is empty. Telegram 7 is empty.
TEST(Telegrams, HalvesOnTheWire) {
    klv::test::RecordingTransport t;
    TConfigurator c;
    c.SetTransport(t);
    c.EditLink().LinkKind = lkIp;
    c.EditLink().PeerIp = "127.0.0.5";
    auto& rec = c.EditModel().Telegrams[2];
    rec.TelegramCount = 12;
    for (int i = 0; i < 18; ++i)
        rec.TelegramData[i] = static_cast<std::uint8_t>(i + 1);
    c.EditModel().Telegrams[0].TelegramCount = 9;

    WriteTelegramHalf(c, 4); // nothing without an open link
    EXPECT_TRUE(t.sent.empty());
    c.EditFlags().LinkOpen = true;
    for (int s : {4, 5, 0, 1, 14, 15})
        WriteTelegramHalf(c, s);
    ASSERT_EQ(t.sent.size(), 6u);
    EXPECT_EQ(t.sent[0].bytes, "t4" + EncodeNibbles("\x01\x02\x03\x04\x05\x06\x07\x08\x09") + "\r");
    EXPECT_EQ(t.sent[1].bytes, "t5" + EncodeNibbles("\x0A\x0B\x0C") + "\r");
    EXPECT_EQ(t.sent[2].bytes.size(), 2u + 18u + 1u);
    EXPECT_EQ(t.sent[3].bytes, "t1\r");
    EXPECT_EQ(t.sent[4].bytes, "t>\r");
    EXPECT_EQ(t.sent[5].bytes, "t?\r");

    c.EditFlags().LinkOpen = false;
    ReadTelegramHalf(c, 15); // reading needs only a link kind
    EXPECT_EQ(t.sent.back().bytes, "T?\r");
}
