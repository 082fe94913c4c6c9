/*
 * Drives TLinkSelection, which collects COM ports, UDP discovery answers and a known IP list into
 * three menus and opens the link that a chosen entry names. Fake classes play the serial port,
 * socket, process starter and message box. The fixture routes the configurator's transport through
 * Wire, which records every send and, on a discovery broadcast or a unicast request, posts answers
 * on a VirtualClock back into Tnet. TWaits on that clock lets scans advance virtual time rather
 * than sleep, and the tests then read menus, ticks, link fields and recorded bytes.
 */
#include <gtest/gtest.h>

#include <set>

#include "editing/channel_panel.h"
#include "link/virtual_clock.h"
#include "protocol/link_selection.h"
#include "protocol/watchdog.h"
#include "support/editor_hooks.h"
#include "support/link_menus.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::Ticked;

namespace {

// Keeps which port numbers exist and which refuse to open, plus the last number opened and how
// many names were probed.
class FakeSerial : public ISerialPort {
  public:
    std::set<int> present;
    std::set<int> failing; // exist but refuse to open
    int opened = 0;
    int probes = 0;
    // Every call counts as a probe. The name matches only if it equals ComPortName of a present
    // number.
    bool ComPortExists(const std::string& name) override {
        ++probes;
        for (int n : present)
            if (ComPortName(n) == name)
                return true;
        return false;
    }
    // A failing number reports "busy" and leaves opened as it was.
    bool Open(int n, std::string& error) override {
        if (failing.count(n)) {
            error = "busy";
            return false;
        }
        opened = n;
        return true;
    }
    void Close() override { opened = 0; }
    void Discard() override {}
};

class FakeSocket : public IUdpSocket {
  public:
    bool Activate() override { return true; }
    void Deactivate() override {}
    void AllowBroadcast(bool) override {}
};

class FakeStarter : public IProcessStarter {
  public:
    bool exists = false;
    std::string started, dir;
    bool FileExists(const std::string&) override { return exists; }
    bool Start(const std::string& p, const std::string& d) override {
        started = p;
        dir = d;
        return true;
    }
};

class FakeBox : public IMessageBox {
  public:
    std::vector<std::string> errors;
    void Error(const std::string& t) override { errors.push_back(t); }
};

// 'M', a dotted MAC whose last two groups are last/256 and last%256, then "OK": 40 gives
// "...000.040".
std::string DiscoveryAnswer(int last) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "002.000.000.001.%03d.%03d", last / 256, last % 256);
    return std::string("M") + mac + "OK";
}

// Modules on the far side answer discovery and requests after 10 ms.
class Links : public ::testing::Test {
  protected:
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    FakeSerial serial;
    FakeSocket socket;
    TLineAssembler lines;
    Tnet net{c, waits, socket};
    TLinkSelection links{c, waits, net, serial, lines};
    int modules = 0;
    bool ipAnswers = false;
    klv::test::RecordingTransport rec;

    class Wire : public ITransportPort {
      public:
        Links* t;
        bool SerialWrite(std::string_view b) override { return t->rec.SerialWrite(b); }
        // For each module i, an answer comes 10+i ms after "_?" with MAC ending 40-i from
        // 127.0.0.(i+1), so the highest MAC arrives first.
        bool UdpBroadcast(std::string_view b, std::uint16_t p) override {
            if (b == "_?")
                for (int i = 0; i < t->modules; ++i)
                    t->clock.Post(10 + i, [this, i] {
                        t->net.udpServerUDPRead(DiscoveryAnswer(40 - i),
                                                "127.0.0." + std::to_string(i + 1));
                    });
            return t->rec.UdpBroadcast(b, p);
        }
        bool UdpSend(std::string_view b, const std::string& a, std::uint16_t p) override {
            if (t->ipAnswers)
                t->clock.Post(10, [this] { t->net.udpServerUDPRead("V2.17\r", "127.0.0.9"); });
            return t->rec.UdpSend(b, a, p);
        }
    } wire;

    void SetUp() override {
        // Wire needs its fixture pointer before the configurator sends anything through it.
        wire.t = this;
        c.SetTransport(wire);
        c.EditNet().DiscoveryPort = 41535;
        c.EditNet().MacPort = 41300;
        c.EditNet().IpPort = 41100;
    }
};

} // namespace

// 40 ports exist from COM 3. The menu and port list stop at 32, with COM 34 last. 34 probes means
// 32 hits and two misses before COM 3.
TEST_F(Links, AtMost32ComPortsAreOffered) {
    for (int n = 3; n < 3 + 40; ++n)
        serial.present.insert(n);
    links.ScanLinks();
    ASSERT_EQ(c.View.mnVCOM.size(), 32u);
    EXPECT_EQ(c.View.mnVCOM.front(),
              (TMainWindowState::LinkMenuEntry{"COM 3", TLinkTarget::Serial(3), false}));
    EXPECT_EQ(c.Link.ComPorts.size(), 32u);
    EXPECT_EQ(c.View.mnVCOM.back().Caption, "COM 34");
    EXPECT_EQ(serial.probes, 34); // stops probing after the 32nd port found
}

// Answers arrive highest MAC first, yet both lists are ordered by MAC. The front entry is MAC 1
// from module 39, so 127.0.0.40. The menu's 32nd entry is 0x20. The scan ends after kDiscoveryMs
// virtual ms.
TEST_F(Links, DiscoveryListsAllAnswersAndTheMenuTheFirst32) {
    modules = 40;
    links.ScanLinks();
    EXPECT_EQ(c.View.lbMAC.size(), 40u);
    ASSERT_EQ(c.View.mnMAC.size(), 32u);
    EXPECT_EQ(c.View.mnMAC.front().Caption, "MAC 02-00-00-01-00-01");
    EXPECT_EQ(c.View.mnMAC.back().Caption, "MAC 02-00-00-01-00-20");
    EXPECT_EQ(c.View.mnMAC.front().Target, TLinkTarget::Mac("002.000.000.001.000.001"));
    // The typed list behind the window's list: same answers, same order.
    ASSERT_EQ(c.Link.Discovered.size(), 40u);
    EXPECT_EQ(c.Link.Discovered.front(),
              (TDiscoveredModule{"002.000.000.001.000.001", "127.0.0.40"}));
    EXPECT_EQ(c.View.lbMAC.front(), "002.000.000.001.000.001;127.0.0.40");
    EXPECT_EQ(c.Link.LinkKind, lkMac);
    EXPECT_FALSE(c.Link.MacScanActive);
    EXPECT_EQ(clock.NowMs(), kDiscoveryMs);
    EXPECT_EQ(rec.sent.front().bytes, "_?");
    EXPECT_EQ(rec.sent.front().port, 41535);
}

TEST_F(Links, KnownAddressesInTextOrder) {
    c.EditIpList().Add("192.168.0.3");
    c.EditIpList().Add("192.168.0.20");
    links.ScanLinks();
    ASSERT_EQ(c.View.mnIPN.size(), 2u);
    EXPECT_EQ(c.View.mnIPN[0].Caption, "IP 192.168.0.20");
    EXPECT_EQ(c.View.mnIPN[1].Caption, "IP 192.168.0.3");
}

TEST_F(Links, ServiceListShowsTheScanInServiceMode) {
    c.EditFlags().ServiceLog = true;
    serial.present = {2};
    modules = 1;
    c.EditIpList().Add("127.0.0.5");
    links.ScanLinks();
    std::vector<std::string> scan;
    // Lines starting "UDP -> " and "MACRead: " are dropped, leaving the section headers and one
    // line per entry found.
    for (const auto& l : c.View.lbService)
        if (l.rfind("UDP -> ", 0) != 0 && l.rfind("MACRead: ", 0) != 0)
            scan.push_back(l);
    EXPECT_EQ(scan, (std::vector<std::string>{"*** COM Ports ***", "(2) COM 2", "*** MAC Links ***",
                                              "MAC 02-00-00-01-00-28", "*** IP Links ***",
                                              "IP 127.0.0.5"}));
}

// Each decimal group is padded to three digits. The prefix is the groups joined, and the first
// send is that prefix plus 'C'.
TEST_F(Links, MacEntryOpensItsMacTextInNormalForm) {
    const TMainWindowState::LinkMenuEntry entry{"MAC 02-00-00-AB-CD-EF",
                                                TLinkTarget::Mac("2.0.0.171.205.239"), false};
    c.View.mnMAC.push_back(entry);
    links.mnComClick(entry);
    EXPECT_EQ(c.Link.MacText, "002.000.000.171.205.239");
    EXPECT_EQ(c.Link.MacPrefix, "002000000171205239");
    EXPECT_TRUE(c.View.mnMAC[0].Checked);
    EXPECT_TRUE(c.View.tsEtherVisible);
    EXPECT_TRUE(c.View.mnScoutBoxVisible);
    EXPECT_EQ(rec.sent.front().bytes, "002000000171205239C");
}

TEST_F(Links, UnreadableMacTextOpensNothing) {
    c.EditLink().LinkKind = lkSerial;
    // "0ZZ" is no number. The link kind stays serial, nothing is sent, and the status names the
    // text.
    links.Open(TLinkTarget::Mac("002.000.0ZZ.171.205.239"));
    EXPECT_EQ(c.Link.LinkKind, lkSerial);
    EXPECT_TRUE(rec.sent.empty());
    EXPECT_NE(c.View.StatusPanels[2].Text.find("002.000.0ZZ.171.205.239"), std::string::npos);
}

TEST_F(Links, SerialEntryOpensAndReads) {
    serial.present = {3, 4};
    serial.failing = {4};
    links.ScanLinks();
    links.mnComClick(c.View.mnVCOM[0]);
    EXPECT_EQ(serial.opened, 3);
    EXPECT_TRUE(c.Flags.LinkOpen);
    EXPECT_TRUE(c.View.mnVCOM[0].Checked);
    EXPECT_EQ(c.LastComPort, 3);
    EXPECT_EQ(c.Link.ComPortName, ComPortName(3));
    // Opening a serial link ends with "Q\r" sent.
    EXPECT_EQ(rec.Joined().substr(rec.Joined().size() - 2), "Q\r");

    links.mnComClick(c.View.mnVCOM[1]); // busy port: no tick, link closed, no message
    EXPECT_FALSE(c.Flags.LinkOpen);
    EXPECT_FALSE(c.View.mnVCOM[0].Checked);
    EXPECT_FALSE(c.View.mnVCOM[1].Checked);
    EXPECT_EQ(c.LastComPort, 3);
}

// Without an answer the address is dropped from the IP list and left unticked. Once re-added with
// answers on, the same entry opens and sets the peer.
TEST_F(Links, SilentIpEntryIsDroppedAndNotTicked) {
    c.EditIpList().Add("127.0.0.9");
    links.ScanLinks();
    links.mnComClick(c.View.mnIPN[0]);
    EXPECT_FALSE(c.View.mnIPN[0].Checked);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul nicht gefunden!");
    EXPECT_FALSE(c.IpList.Contains("127.0.0.9"));

    ipAnswers = true;
    c.EditIpList().Add("127.0.0.9");
    links.mnComClick(c.View.mnIPN[0]);
    EXPECT_TRUE(c.View.mnIPN[0].Checked);
    EXPECT_EQ(c.Link.PeerIp, "127.0.0.9");
}

TEST_F(Links, AddressFieldsMakeTheIpAddress) {
    ipAnswers = true;
    // The four fields are joined with dots into the peer address, which is also where the request
    // goes.
    links.btnUDPConClick({10, 0, 0, 7});
    ASSERT_FALSE(rec.sent.empty());
    EXPECT_EQ(rec.sent[0].address,
              "10.0.0.7"); // recorded only: nothing leaves the test
    EXPECT_EQ(c.Link.PeerIp, "10.0.0.7");
}

TEST_F(Links, DisconnectAndRebuildLeavesNothingTicked) {
    serial.present = {3};
    links.ScanLinks();
    links.mnComClick(c.View.mnVCOM[0]);
    c.View.edModulCustomID = "x";
    c.EditModel().Channels[2].Func() = cfRemote;
    // The argument ends up in the caption. The custom name is cleared, the channel block is reset
    // to default, the serial port is closed and the link kind is lkMac.
    links.mnGetLinksClick("V 2.17");
    ASSERT_EQ(c.View.mnVCOM.size(), 1u);
    EXPECT_FALSE(c.View.mnVCOM[0].Checked);
    EXPECT_EQ(c.View.Caption, "KLV Konfigurator (V 2.17) - Keine Verbindung");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Keine Verbindung zum Modul");
    EXPECT_TRUE(c.View.edModulCustomID.empty());
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
    EXPECT_EQ(c.Link.LinkKind, lkMac);
    EXPECT_EQ(serial.opened, 0);
}

TEST_F(Links, MacScanButtonAndListClick) {
    modules = 2;
    c.View.mnMAC.push_back(
        {"MAC 02-00-00-00-00-01", TLinkTarget::Mac("002.000.000.000.000.001"), false});
    // The scan button empties the MAC menu and fills the list. With two modules the list holds
    // MACs 39 and 40 in that order, so index 1 is 40.
    links.btnMacScanClick();
    EXPECT_TRUE(c.View.mnMAC.empty());
    EXPECT_EQ(c.View.lblMacCon, "MAC Adresse waehlen");
    ASSERT_EQ(c.View.lbMAC.size(), 2u);
    links.lbMACClick(1);
    EXPECT_EQ(c.Link.MacText, "002.000.000.001.000.040");
    EXPECT_EQ(c.View.lblMacCon, "002.000.000.001.000.040");
    // Index 7 is past the two entries, so the MAC text stays.
    links.lbMACClick(7); // out of range: nothing
    EXPECT_EQ(c.Link.MacText, "002.000.000.001.000.040");
}

TEST_F(Links, ScoutBoxNamesThePathWhenMissing) {
    FakeStarter starter;
    FakeBox box;
    // The program path is the base plus "/ScoutBox/scoutbox.exe", and the working directory keeps
    // its trailing slash. A missing file gives exactly one error naming the path and starts
    // nothing.
    links.mnScoutBoxClick("/opt/klv/tools", starter, box);
    ASSERT_EQ(box.errors.size(), 1u);
    EXPECT_NE(box.errors[0].find("/opt/klv/tools/ScoutBox/scoutbox.exe"), std::string::npos);
    starter.exists = true;
    links.mnScoutBoxClick("/opt/klv/tools", starter, box);
    EXPECT_EQ(starter.started, "/opt/klv/tools/ScoutBox/scoutbox.exe");
    EXPECT_EQ(starter.dir, "/opt/klv/tools/ScoutBox/");
    EXPECT_EQ(box.errors.size(), 1u);
}

// The ports are settable, so a COM port number, the MAC port and the IP port
// may coincide: the submenu of the chosen entry decides what opens.
struct CollidingPortsCase {
    const char* name;
    int macPort, ipPort, comPort;
    // chosen picks the submenu whose entry is clicked. linkKind and tickedCaption are the expected
    // results.
    TLinkKind chosen;
    TLinkKind linkKind;
    const char* tickedCaption;
};

// Lets gtest print a case by its name.
void PrintTo(const CollidingPortsCase& testCase, std::ostream* os) {
    *os << testCase.name;
}

class CollidingPorts : public Links, public ::testing::WithParamInterface<CollidingPortsCase> {};

TEST_P(CollidingPorts, SubmenuDecidesTheLink) {
    const CollidingPortsCase& p = GetParam();
    c.EditNet().MacPort = static_cast<std::uint16_t>(p.macPort);
    c.EditNet().IpPort = static_cast<std::uint16_t>(p.ipPort);
    serial.present = {p.comPort};
    modules = 1;
    ipAnswers = true;
    c.EditIpList().Add("127.0.0.9");
    links.ScanLinks();
    ASSERT_EQ(c.View.mnVCOM.size(), 1u);
    ASSERT_EQ(c.View.mnMAC.size(), 1u);
    ASSERT_EQ(c.View.mnIPN.size(), 1u);
    // The entry comes from the chosen submenu, whichever other entry shares its number.
    const auto& menu = p.chosen == lkSerial ? c.View.mnVCOM
                       : p.chosen == lkMac  ? c.View.mnMAC
                                            : c.View.mnIPN;
    rec.sent.clear();
    links.mnComClick(menu[0]);

    EXPECT_EQ(c.Link.LinkKind, p.linkKind);
    EXPECT_EQ(Ticked(c), std::vector<std::string>{p.tickedCaption});
    // The serial port is opened only when the COM entry was chosen.
    EXPECT_EQ(serial.opened, p.chosen == lkSerial ? p.comPort : 0);
    ASSERT_FALSE(rec.sent.empty());
    switch (p.chosen) {
    case lkNone:
        break;
    case lkSerial:
        EXPECT_EQ(rec.Joined().substr(rec.Joined().size() - 2), "Q\r");
        break;
    case lkMac:
        EXPECT_EQ(c.Link.MacText, "002.000.000.001.000.040");
        EXPECT_EQ(rec.sent[0].bytes, "002000000001000040C");
        EXPECT_EQ(rec.sent[0].port, p.macPort);
        break;
    case lkIp:
        EXPECT_EQ(c.Link.PeerIp, "127.0.0.9");
        EXPECT_EQ(rec.sent[0].address, "127.0.0.9");
        EXPECT_EQ(rec.sent[0].port, p.ipPort);
        break;
    }
}

// Each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Links, CollidingPorts,
    ::testing::Values(
        CollidingPortsCase{"ComNumberIsTheIpPort", 41300, 5, 5, lkSerial, lkSerial, "COM 5"},
        CollidingPortsCase{"ComNumberIsTheMacPort", 5, 41100, 5, lkSerial, lkSerial, "COM 5"},
        CollidingPortsCase{"IpEntryWithTheComNumber", 41300, 5, 5, lkIp, lkIp, "IP 127.0.0.9"},
        CollidingPortsCase{"MacEntryWithTheComNumber", 5, 41100, 5, lkMac, lkMac,
                           "MAC 02-00-00-01-00-28"},
        CollidingPortsCase{"MacEntryWhenBothPortsAreEqual", 41100, 41100, 3, lkMac, lkMac,
                           "MAC 02-00-00-01-00-28"},
        CollidingPortsCase{"IpEntryWhenBothPortsAreEqual", 41100, 41100, 3, lkIp, lkIp,
                           "IP 127.0.0.9"},
        CollidingPortsCase{"ComEntryWhenAllThreeAreEqual", 7, 7, 7, lkSerial, lkSerial, "COM 7"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Links, DisconnectAndRebuildEndsTheOldModulesWatchdog) {
    // The window's panels: the display hooks reach the channel editor, and
    // the rebuild resets its panels.
    TChannelEditor editor(c);
    test::EditorHooks hooks(c, editor);
    editor.ResetChannelPanels();
    int panelResets = 0;
    links.ResetChannelPanels = [&] {
        ++panelResets;
        editor.ResetChannelPanels();
    };
    // Mask 0x05 reserves channels 0 and 2 before the disconnect.
    c.EditModel().Watchdog = {30, 0x05, true};
    WatchdogSettingChanged(c);
    ASSERT_TRUE(c.View.Panels[0].WatchdogReserved);
    ASSERT_TRUE(c.View.Panels[2].WatchdogReserved);

    links.mnGetLinksClick("V 2.17");

    // The disconnect puts the watchdog back to its default, clears each reservation and its label,
    // shows the button off, and resets the panels exactly once.
    EXPECT_EQ(c.Model.Watchdog, TWatchdogSetting{});
    for (int n = 0; n < kChannelCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(c.View.Panels[static_cast<std::size_t>(n)].WatchdogReserved);
        EXPECT_EQ(c.View.Panels[static_cast<std::size_t>(n)].InputLabelText, "");
    }
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\rOFF");
    EXPECT_FALSE(c.View.btnWDDown);
    EXPECT_EQ(c.View.btnWDColor, TColor::Red);
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
    EXPECT_EQ(panelResets, 1);
}

TEST_F(Links, DisconnectAndRebuildLeavesNoChannelChanged) {
    // A module whose channels differ from the default block was read.
    for (int n = 0; n < kChannelCount; ++n)
        c.EditModel().Channels[static_cast<std::size_t>(n)].Func() = cfOnDelay;
    // CommitBaseline makes the cfOnDelay block the baseline. The rebuild has to move both blocks
    // to default, or every channel would show as changed.
    c.EditModel().CommitBaseline();

    links.mnGetLinksClick("V 2.17");

    EXPECT_FALSE(c.Model.AnyChannelChanged());
    for (const auto& panel : c.View.Panels)
        EXPECT_EQ(panel.lblChanged, "");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben");
    EXPECT_EQ(c.View.btnWriteConfigColor, TColor::Default);
}
