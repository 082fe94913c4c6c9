/*
 * Tests Tnet, the UDP side of the configurator, which sorts each received datagram by link kind.
 * MAC datagrams must carry the link's prefix, discovery answers fill the MAC list, IP takes any
 * sender, and an active loader takes replies first. The tests also cover the connect sequences by
 * MAC and by IP. In the fixture, every send is recorded, and the module rule may post replies 50
 * ms later on the virtual clock into udpServerUDPRead. A sequence that waits on that clock
 * therefore sees answers arrive in order, and the tests read clock.NowMs() to check how long it
 * waited.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link/virtual_clock.h"
#include "protocol/net_channel.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;

namespace {

const std::string kMacText = "002.000.000.001.002.003";
const std::string kPrefix = "002000000001002003";

// Records activation and the broadcast flag; failActivate makes Activate return false to drive the
// socket failure path.
class FakeSocket : public IUdpSocket {
  public:
    bool active = false;
    bool broadcast = false;
    bool failActivate = false;
    bool Activate() override {
        if (failActivate)
            return false;
        active = true;
        return true;
    }
    void Deactivate() override { active = false; }
    void AllowBroadcast(bool allow) override { broadcast = allow; }
};

// A module on the far side of the socket: answers each request after a
// delay, according to a rule the test sets.
class Net : public ::testing::Test {
  protected:
    VirtualClock clock;
    // Waits run on the virtual clock, so the final clock.NowMs() shows how long a sequence waited.
    TWaits waits{clock};
    TConfigurator c;
    RecordingTransport wire;
    FakeSocket socket;
    // Declared after c, waits and socket, so members are constructed in order and those three
    // exist before net is built from them.
    Tnet net{c, waits, socket};
    // Maps one request to the replies the module sends; an empty result, or no rule at all, leaves
    // the module silent.
    std::function<std::vector<std::string>(const std::string&)> module;

    class Answering : public ITransportPort {
      public:
        Net* t;
        bool SerialWrite(std::string_view b) override { return t->wire.SerialWrite(b); }
        // A broadcast always reaches the module, since replies are only posted to the clock; the
        // recorded result is returned unchanged.
        bool UdpBroadcast(std::string_view b, std::uint16_t p) override {
            t->Answer(std::string(b));
            return t->wire.UdpBroadcast(b, p);
        }
        bool UdpSend(std::string_view b, const std::string& a, std::uint16_t p) override {
            // The module answers only when the recorded send succeeds, so setting wire.failUdp
            // also silences it.
            const bool ok = t->wire.UdpSend(b, a, p);
            if (ok)
                t->Answer(std::string(b));
            return ok;
        }
    } answering;

    // answering.t must be set before the transport is installed. IpPort 41100 becomes the
    // destination port of IP sends, as ConnectByIpRemembersAnAnsweringModule checks.
    void SetUp() override {
        answering.t = this;
        c.SetTransport(answering);
        c.EditNet().IpPort = 41100;
        c.EditLink().MacText = kMacText;
    }
    void Answer(const std::string& request) {
        if (!module)
            return;
        for (auto& reply : module(request))
            clock.Post(50, [this, reply] { net.udpServerUDPRead(reply, "127.0.0.9"); });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& s : wire.sent)
            out.push_back(s.bytes);
        return out;
    }
};

} // namespace

// On the MAC link a datagram must be longer than the 18-character prefix and start with this
// link's prefix. A different prefix is only logged, first as "UDP -> " and then as "MACRead: ".
TEST_F(Net, MacRepliesNeedTheLinksPrefix) {
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacPrefix = kPrefix;
    net.udpServerUDPRead(kPrefix, "127.0.0.9"); // 18 characters: ignored
    EXPECT_FALSE(c.View.ledUb);
    net.udpServerUDPRead(kPrefix + ">", "127.0.0.9"); // 19: one-character payload
    EXPECT_TRUE(c.Flags.AliveSeen);
    c.EditFlags().AliveSeen = false;
    net.udpServerUDPRead("002000000001002004>", "127.0.0.9"); // another module
    EXPECT_FALSE(c.Flags.AliveSeen);
    EXPECT_EQ(c.View.lbService.back(), "MACRead: 002000000001002004>");
    EXPECT_EQ(c.View.lbService[c.View.lbService.size() - 2], "UDP -> 002000000001002004>");
}

// A datagram as long as a discovery answer is still handled as a module reply here: the name is
// taken and the MAC list stays empty.
TEST_F(Net, EightCharacterReplyOnTheMacLinkIsNotLost) {
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacPrefix = kPrefix;
    const std::string reply = kPrefix + "NPumpe 3";
    ASSERT_EQ(reply.size(), kDiscoveryAnswerLength);
    net.udpServerUDPRead(reply, "127.0.0.9");
    EXPECT_EQ(c.Model.Identity.ModuleName, "Pumpe 3");
    EXPECT_TRUE(c.View.lbMAC.empty());
}

// During a scan, the 23-character MAC text after the first character is joined to the sender by
// ';'. The list is kept sorted, so 003 precedes 009 despite arriving later, and duplicates stay.
TEST_F(Net, DiscoveryAnswersFillTheSortedMacList) {
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacScanActive = true;
    net.udpServerUDPRead("x002.000.000.001.002.009yz", "127.0.0.3");
    net.udpServerUDPRead("x002.000.000.001.002.003yz", "127.0.0.2");
    net.udpServerUDPRead("x002.000.000.001.002.003yz", "127.0.0.2");
    EXPECT_EQ(c.View.lbMAC, (std::vector<std::string>{"002.000.000.001.002.003;127.0.0.2",
                                                      "002.000.000.001.002.003;127.0.0.2",
                                                      "002.000.000.001.002.009;127.0.0.3"}));
    EXPECT_TRUE(net.NetReplySeen());

    c.EditLink().MacScanActive = false; // outside a discovery it is only logged
    c.View.cbEthList = true;
    net.udpServerUDPRead("x002.000.000.001.002.007yz", "127.0.0.4");
    EXPECT_EQ(c.View.lbMAC.size(), 3u);
    EXPECT_EQ(c.View.lbEther, (std::vector<std::string>{"x002.000.000.001.002.007yz"}));
}

// An empty datagram does not count as a reply; "V2.17" sets firmware number 217 whatever the
// sender.
TEST_F(Net, IpLinkTakesEveryDatagramAndLogsWhenSwitchedOn) {
    c.EditLink().LinkKind = lkIp;
    net.udpServerUDPRead("", "127.0.0.9");
    EXPECT_FALSE(c.Link.IpReplySeen);
    c.View.cbEthList = true;
    net.udpServerUDPRead("V2.17\r", "127.0.0.66"); // any sender counts
    EXPECT_TRUE(c.Link.IpReplySeen);
    EXPECT_EQ(c.Model.Identity.FirmwareNumber, 217);
    EXPECT_EQ(c.View.lbEther, (std::vector<std::string>{"UDP: V2.17\r"}));
    EXPECT_EQ(c.View.lbService.back(), "UDPRead: V2.17\r");
}

// While the loader is active, replies go to OnLoaderReply: whole on IP and with the prefix
// stripped on MAC. Nothing is listed in lbEther.
TEST_F(Net, LoaderTakesRepliesWhileItOwnsTheLink) {
    std::vector<std::string> got;
    net.OnLoaderReply = [&](std::string_view r) { got.emplace_back(r); };
    c.EditFlags().LoaderActive = true;
    c.EditLink().LinkKind = lkIp;
    net.udpServerUDPRead("\xEB", "127.0.0.9");
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacPrefix = kPrefix;
    net.udpServerUDPRead(kPrefix + "\xE0", "127.0.0.9");
    EXPECT_EQ(got, (std::vector<std::string>{"\xEB", "\xE0"}));
    EXPECT_TRUE(c.View.lbEther.empty());
}

// C and F are each answered after 50 ms, and Q is sent without waiting, so the clock ends at 100.
// Every text carries the prefix.
TEST_F(Net, ConnectByMacReadsTheModuleAfterCAndF) {
    module = [](const std::string& r) -> std::vector<std::string> {
        if (r == kPrefix + "C")
            return {kPrefix + "C0192168000010255255255000192168000001010000000007"};
        if (r == kPrefix + "F")
            return {kPrefix + "F1.05"};
        return {};
    };
    c.View.lblIFVersion = "old";
    net.ConnectByMac();
    EXPECT_EQ(Texts(), (std::vector<std::string>{kPrefix + "C", kPrefix + "F", kPrefix + "Q"}));
    EXPECT_EQ(c.Link.LinkKind, lkMac);
    EXPECT_TRUE(c.Flags.LinkOpen);
    EXPECT_TRUE(socket.active);
    EXPECT_TRUE(socket.broadcast);
    EXPECT_EQ(c.View.gbIPCaption, "MAC: " + kMacText);
    EXPECT_EQ(c.View.lblIFVersion, "Ethernet Interface: 1.05");
    EXPECT_TRUE(c.View.gbChangeIPEnabled);
    EXPECT_EQ(clock.NowMs(), 100);
}

// Without an answer to C the full kMacConnectWaitMs passes and the socket is switched off. The
// status text changes while its colour, the link kind and the open flag stay.
TEST_F(Net, ConnectByMacWithoutAnswerGivesUp) {
    c.View.StatusPanels[2].Color = TColor::Blue;
    net.ConnectByMac();
    EXPECT_EQ(Texts(), (std::vector<std::string>{kPrefix + "C"}));
    EXPECT_EQ(clock.NowMs(), kMacConnectWaitMs);
    EXPECT_FALSE(socket.active);
    EXPECT_FALSE(socket.broadcast);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Verbindung nicht moeglich!");
    EXPECT_EQ(c.View.StatusPanels[2].Color, TColor::Blue);
    EXPECT_EQ(c.Link.LinkKind, lkMac);
    EXPECT_TRUE(c.Flags.LinkOpen);
}

// Two Q replies arrive, an "U" line and an "S" line; after them the address joins IpList and
// broadcast stays off.
TEST_F(Net, ConnectByIpRemembersAnAnsweringModule) {
    module = [](const std::string& r) -> std::vector<std::string> {
        if (r == "F\r")
            return {"F1.05\r"};
        if (r == "Q\r")
            return {"ULKE-20\r", "S" + std::string(16, '@') + "\r"};
        return {};
    };
    net.ConnectByIp("127.0.0.9");
    EXPECT_EQ(wire.sent.size(), 2u);
    EXPECT_EQ(wire.sent[0].address, "127.0.0.9");
    EXPECT_EQ(wire.sent[0].port, 41100);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"F\r", "Q\r"}));
    EXPECT_TRUE(c.View.cbUDPCon);
    EXPECT_TRUE(c.IpList.Contains("127.0.0.9"));
    EXPECT_EQ(c.Link.LinkKind, lkIp);
    EXPECT_FALSE(c.View.BusyCursor);
    EXPECT_TRUE(c.Flags.ModuleIdentified);
    EXPECT_FALSE(socket.broadcast);
}

// F is answered at 50 ms, then the wait for Q runs its full kIpConnectWaitMs. The link falls back
// to lkNone, the peer is cleared, the address leaves IpList and LoaderIpFallback is set.
TEST_F(Net, ConnectByIpThatAnswersOnlyFIsNotFound) {
    module = [](const std::string& r) -> std::vector<std::string> {
        if (r == "F\r")
            return {"F1.05\r"};
        return {};
    };
    c.EditIpList().Add("127.0.0.9");
    net.ConnectByIp("127.0.0.9");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul nicht gefunden!");
    EXPECT_EQ(c.Link.LinkKind, lkNone);
    EXPECT_TRUE(c.Link.PeerIp.empty());
    EXPECT_FALSE(c.IpList.Contains("127.0.0.9"));
    EXPECT_TRUE(c.Link.LoaderIpFallback);
    EXPECT_EQ(clock.NowMs(), 50 + kIpConnectWaitMs);
}

// A failing socket or a failing send gives the same status without waiting, so the clock stays at
// 0.
TEST_F(Net, ConnectByIpWhenTheSocketFails) {
    socket.failActivate = true;
    net.ConnectByIp("127.0.0.9");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  (try) Verbindung nicht moeglich!");
    EXPECT_EQ(c.Link.LinkKind, lkNone);
    EXPECT_TRUE(wire.sent.empty());
    socket.failActivate = false;
    wire.failUdp = true;
    net.ConnectByIp("127.0.0.9");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  (try) Verbindung nicht moeglich!");
    EXPECT_EQ(clock.NowMs(), 0);
}

TEST_F(Net, DatagramsOfEveryLengthAreSafe) {
    for (TLinkKind kind : {lkNone, lkMac, lkIp}) {
        c.EditLink().LinkKind = kind;
        c.EditLink().MacPrefix = kPrefix;
        c.View.lbService.clear();
        // Lengths 0 to 1500 with a byte pattern; every third length over 18 gets the real prefix
        // so the accepted MAC path runs too.
        for (std::size_t len = 0; len <= 1500; ++len) {
            std::string d(len, '\0');
            for (std::size_t i = 0; i < len; ++i)
                d[i] = static_cast<char>((i * 37 + len) & 0xFF);
            if (len > 18 && len % 3 == 0)
                d.replace(0, 18, kPrefix);
            net.udpServerUDPRead(d, "127.0.0.9");
        }
        // Every datagram is logged once, whatever it holds.
        const auto logged =
            std::count_if(c.View.lbService.begin(), c.View.lbService.end(),
                          [](const std::string& l) { return l.rfind("UDP -> ", 0) == 0; });
        EXPECT_EQ(logged, 1501) << kind;
    }
}

// Status is ignored until ServiceLog is on; then one status and one exception each add two lines.
TEST_F(Net, SocketStatusOnlyInServiceMode) {
    net.udpServerStatus("Connected", TSocketStatus::Connected);
    EXPECT_TRUE(c.View.lbService.empty());
    c.EditFlags().ServiceLog = true;
    net.udpServerStatus("Connected", TSocketStatus::Connected);
    net.udpServerUDPException("boom");
    EXPECT_EQ(c.View.lbService, (std::vector<std::string>{"*** Connected ***", "BC connected",
                                                          "BC Exception", "boom"}));
}
