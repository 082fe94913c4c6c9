/*
 * Tests the write, name, read, clear and restart sequences against a configurator whose transport
 * stamps every write with the virtual time. Each case therefore checks both the bytes and the
 * pacing between them. Use() fills every link field and sets the open and identified flags that
 * the guarded sequences require. FakeResetDialog stands in for the user's choices in the clear
 * dialog.
 */
#include <gtest/gtest.h>

#include "link/virtual_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;
using klv::test::SentItem;

namespace {

const std::string kPrefix = "002000000001002003";
const std::string kDefaultNibbles = "@@@@@@@A@@@A@@@@";

// Answers the reset dialog with fixed choices and records what it was offered.
class FakeResetDialog : public IModuleResetDialog {
  public:
    bool ok = true;
    std::string key = "ER1";
    bool keyOnly = false;
    TModuleResetRequest offered;
    // The request is copied before it is edited, so tests see what was offered, such as the last
    // key; on cancel it is left untouched.
    bool Exec(TModuleResetRequest& r) override {
        offered = r;
        if (!ok)
            return false;
        r.KeyText = key;
        r.SendKey = true;
        r.KeyOnly = keyOnly;
        return true;
    }
};

// A transport that stamps every write with the virtual time.
class TimedTransport : public ITransportPort {
  public:
    explicit TimedTransport(const VirtualClock& clock) : m_clock(clock) {}
    RecordingTransport rec;
    std::vector<std::int64_t> times;
    bool SerialWrite(std::string_view b) override {
        times.push_back(m_clock.NowMs());
        return rec.SerialWrite(b);
    }
    bool UdpBroadcast(std::string_view b, std::uint16_t p) override {
        times.push_back(m_clock.NowMs());
        return rec.UdpBroadcast(b, p);
    }
    bool UdpSend(std::string_view b, const std::string& a, std::uint16_t p) override {
        times.push_back(m_clock.NowMs());
        return rec.UdpSend(b, a, p);
    }

  private:
    const VirtualClock& m_clock;
};

class Sequences : public ::testing::Test {
  protected:
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    TimedTransport wire{clock};
    FakeResetDialog dialog;

    // All link fields are set, so one fixture serves every kind; LinkOpen and ModuleIdentified are
    // set because the sequences send nothing without them.
    void Use(TLinkKind kind) {
        c.SetTransport(wire);
        c.EditLink().LinkKind = kind;
        c.EditLink().ComPortName = ComPortName(3);
        c.EditLink().MacText = "002.000.000.001.002.003";
        c.EditLink().MacPrefix = kPrefix;
        c.EditLink().PeerIp = "127.0.0.8";
        c.EditLink().PeerPort = 65100;
        c.EditFlags().LinkOpen = true;
        c.EditFlags().ModuleIdentified = true;
    }
    // The write as the window asks for it: the editor's channels.
    TWriteRequest Request(std::string name, int interval = 0) const {
        return {std::move(name), c.Model.Channels, interval};
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& s : wire.rec.sent)
            out.push_back(s.bytes);
        return out;
    }
};

} // namespace

// The order is name, eight channels, X, Q, Q. Writes are 500 ms apart up to X at 4500, the first Q
// follows at once, and the last Q comes 2000 ms later. The interval lands in channel 1's Extra, no
// channel stays marked changed, and WatchHoldOff becomes 3.
TEST_F(Sequences, WriteOnTheMacLink) {
    Use(lkMac);
    c.EditModel().Channels[2].Func() = cfOnDelay;
    c.EditModel().Channels[2].InputMask() = 0x04;
    WriteConfiguration(c, waits, Request("Halle 2", 5));

    std::vector<std::string> expected{kPrefix + "nHalle 2"};
    // Built from the model after the write, because the write itself changes channel 1.
    for (int i = 0; i < 8; ++i) {
        TChannelRec r = c.Model.Channels[i];
        expected.push_back(kPrefix + "z" + std::to_string(i) + EncodeNibbles(r));
    }
    expected.push_back(kPrefix + "X");
    expected.push_back(kPrefix + "Q");
    expected.push_back(kPrefix + "Q");
    EXPECT_EQ(Texts(), expected);
    for (const auto& s : wire.rec.sent) {
        EXPECT_EQ(s.route, SentItem::Route::Broadcast);
        EXPECT_EQ(s.bytes.find('\r'), std::string::npos);
    }
    EXPECT_EQ(wire.times, (std::vector<std::int64_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3500,
                                                     4000, 4500, 4500, 6500}));
    EXPECT_EQ(c.Model.Channels[1].Extra(), 5); // the interval goes out with channel 1
    EXPECT_FALSE(c.Model.AnyChannelChanged());
    EXPECT_EQ(c.Flags.WatchHoldOff, 3);
    EXPECT_FALSE(c.View.BusyCursor);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "");
}

TEST_F(Sequences, WriteOnTheIpLinkGoesToTheModuleWithCarriageReturns) {
    Use(lkIp);
    // The long name is cut to 20 characters both on the wire and in the model; all 12 writes are
    // unicast to the peer and end in CR.
    WriteConfiguration(c, waits, Request("Ein sehr langer Modulname"));
    ASSERT_EQ(wire.rec.sent.size(), 12u);
    EXPECT_EQ(wire.rec.sent[0].bytes, "nEin sehr langer Modu\r");
    EXPECT_EQ(c.Model.Identity.ModuleName, "Ein sehr langer Modu");
    for (const auto& s : wire.rec.sent) {
        EXPECT_EQ(s.route, SentItem::Route::Unicast);
        EXPECT_EQ(s.address, "127.0.0.8");
        EXPECT_EQ(s.port, 65100);
        EXPECT_EQ(s.bytes.back(), '\r');
    }
}

// Extra of channel 0 is forced to 0 before sending. Index 2 is used because serial sends the name
// and its CR as two writes.
TEST_F(Sequences, WriteFixesTheAutomaticMessageModeOfChannelZero) {
    Use(lkSerial);
    c.EditModel().Channels[0].Extra() = 9;
    WriteConfiguration(c, waits, Request(""));
    EXPECT_EQ(c.Model.Channels[0].Extra(), 0);
    EXPECT_EQ(wire.rec.sent[2].bytes, "z0" + kDefaultNibbles);
}

// Without ModuleIdentified, writing and clearing send nothing, yet the name is still stored.
// Restart needs only LinkOpen and sends X and Q; once the link is closed, restart and read send
// nothing and no time passes.
TEST_F(Sequences, GuardsRefuseSilentlyButTheNameIsTaken) {
    Use(lkSerial);
    c.EditFlags().ModuleIdentified = false;
    WriteConfiguration(c, waits, Request("Neu"));
    EXPECT_TRUE(wire.rec.sent.empty());
    EXPECT_EQ(c.Model.Identity.ModuleName, "Neu");
    WriteName(c, waits, "Neuer");
    EXPECT_EQ(c.Model.Identity.ModuleName, "Neuer");
    ClearModule(c, waits, dialog);
    RestartModule(c); // needs only the open link
    EXPECT_EQ(wire.rec.Joined(), "X\rQ\r");
    c.EditFlags().LinkOpen = false;
    wire.rec.sent.clear();
    RestartModule(c);
    ModulReadClick(c);
    EXPECT_TRUE(wire.rec.sent.empty());
    EXPECT_EQ(clock.NowMs(), 0);
}

TEST_F(Sequences, WriteNameThenReadsItBack) {
    Use(lkSerial);
    WriteName(c, waits, "Tor");
    EXPECT_EQ(wire.rec.Joined(), "nTor\rN\r");
    EXPECT_EQ(wire.times.back(), 1000);
}

// ReadModule sets a status text naming the COM port, MAC or IP for each link kind.
TEST_F(Sequences, ReadShowsWhereItSearches) {
    struct Case {
        TLinkKind kind;
        std::string status;
    };
    for (const auto& k : {Case{lkSerial, "  Suche Modul .. an Port COM3"},
                          Case{lkMac, "  Verbinde mit MAC 002.000.000.001.002.003"},
                          Case{lkIp, "  Verbinde mit IP 127.0.0.8"}}) {
        Use(k.kind);
        ReadModule(c);
        EXPECT_EQ(c.View.StatusPanels[2].Text, k.status);
    }
}

// A full clear sends the empty name, eight default channels, a zeroed watchdog, the key, X, Q and
// Q. It then resets the model's watchdog and remembers the key.
TEST_F(Sequences, ClearOnTheSerialLink) {
    Use(lkSerial);
    c.EditModel().Watchdog = {30, 0x05, true};
    ClearModule(c, waits, dialog);
    std::string expected = "n" + std::string(20, '\0') + "\r";
    ASSERT_EQ(expected.size(), 22u);
    for (int i = 0; i < 8; ++i)
        expected += "z" + std::to_string(i) + kDefaultNibbles + "\r";
    expected += "d@@\rkER1\rX\rQ\rQ\r";
    EXPECT_EQ(wire.rec.Joined(), expected);
    EXPECT_EQ(c.Model.Watchdog, TWatchdogSetting{});
    EXPECT_EQ(c.LastVariantKey, "ER1");
    EXPECT_EQ(clock.NowMs(), 11 * 500 + 3000);
}

// Key only sends the name clear, the key, X, Q and Q, and keeps the watchdog. The following full
// clear sends 14 texts, with the watchdog at index 9.
TEST_F(Sequences, KeyOnlyThenFullClear) {
    Use(lkIp);
    dialog.keyOnly = true;
    c.EditModel().Watchdog = {30, 0x05, false};
    ClearModule(c, waits, dialog);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"n \r", "kER1\r", "X\r", "Q\r", "Q\r"}));
    EXPECT_EQ(c.Model.Watchdog.WatchdogTime, 30);

    wire.rec.sent.clear();
    dialog.keyOnly = false;
    ClearModule(c, waits, dialog);
    EXPECT_EQ(dialog.offered.KeyText, "ER1"); // the last key is offered again
    EXPECT_EQ(wire.rec.sent.size(), 1u + 8u + 1u + 1u + 3u);
    EXPECT_EQ(wire.rec.sent[9].bytes, "d@@\r");
}

// An empty key skips only the 'k' command while the rest proceeds; a cancelled dialog sends
// nothing.
TEST_F(Sequences, ClearWithEmptyKeyOrCancelledDialog) {
    Use(lkMac);
    dialog.key = "";
    ClearModule(c, waits, dialog);
    for (const auto& t : Texts())
        EXPECT_NE(t.substr(kPrefix.size(), 1), "k");
    EXPECT_EQ(Texts().front(), kPrefix + "n");

    wire.rec.sent.clear();
    dialog.ok = false;
    ClearModule(c, waits, dialog);
    EXPECT_TRUE(wire.rec.sent.empty());
}

TEST(VariantKey, LettersFromTheThreeChoices) {
    EXPECT_EQ(ModuleVariantKey(2, 2, 1), "ER1");
    EXPECT_EQ(ModuleVariantKey(0, 0, 0), "AA0");
    EXPECT_EQ(ModuleVariantKey(3, 1, 0), "UL0");
    EXPECT_EQ(ModuleVariantKey(1, 2, 1), "SR1");
    // Out-of-range indexes fall back to the first choice of each position, giving the same key as
    // (0, 0, 0).
    EXPECT_EQ(ModuleVariantKey(-1, 7, 12), "AA0");
}
