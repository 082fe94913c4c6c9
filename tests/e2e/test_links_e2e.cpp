// Read, write configuration, write name and clear against klvsim, over the
// serial, MAC and IP links, with the real Qt transports and the Qt clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTemporaryFile>
#include <QUdpSocket>

#include <memory>

#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/link_selection.h"
#include "protocol/sequences.h"
#include "shell/window_requests.h"
#include "support/link_menus.h"
#include "support/sim_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;
using klv::test::Ticked;

namespace {

class KeyOnlyOrClear : public IModuleResetDialog {
  public:
    bool keyOnly = false;
    bool Exec(TModuleResetRequest& r) override {
        r.KeyText = "SL0";
        r.SendKey = true;
        r.KeyOnly = keyOnly;
        return true;
    }
};

class LinksE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_links_e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void StartSim(bool serial, int netModules) {
        const std::string error = rig.Start(klv::test::SimWithFreePorts(serial, netModules));
        ASSERT_TRUE(error.empty()) << error;
    }
    bool Identified(int ms = klv::test::kPatientMs) { return rig.Identified(ms); }

    // Edits one channel and the name, writes, and checks the module took both.
    void WriteAndCheck(klvsim::ModuleEngine& module) {
        ASSERT_TRUE(Identified());
        EXPECT_EQ(c.Model.Identity.ModelText, module.state().modelText);
        EXPECT_EQ(c.Model.Channels, module.state().channels);

        c.EditModel().Channels[2].Func() = cfOnDelay;
        c.EditModel().Channels[2].T1Value() = 15;
        c.EditModel().Channels[2].T1Base() = tb100ms;
        c.EditModel().NormaliseChannel(2);
        c.View.edModulCustomID = "Halle 7 Tor";
        c.EditFlags().ModuleIdentified = true;
        WriteConfiguration(c, waits, WindowWriteRequest(c));
        EXPECT_EQ(module.state().channels[2].Func(), cfOnDelay);
        EXPECT_EQ(module.state().channels[2].InputMask(), 0x04);
        EXPECT_EQ(module.state().name, "Halle 7 Tor");
        c.EditFlags().ModuleIdentified = false;
        ASSERT_TRUE(Identified());
        EXPECT_FALSE(c.Model.AnyChannelChanged());
        EXPECT_EQ(c.Model.Identity.ModuleName, "Halle 7 Tor");

        c.View.edModulCustomID = "Kurz"; // typed into the name field
        WriteName(c, waits, c.View.edModulCustomID);
        EXPECT_TRUE(klv::test::WaitUntil(waits, [&] { return module.state().name == "Kurz"; }));
        EXPECT_EQ(c.View.edModulCustomID, "Kurz");

        KeyOnlyOrClear dialog;
        ClearModule(c, waits, dialog);
        EXPECT_EQ(module.state().channels, DefaultChannelBlock());
        EXPECT_EQ(module.state().name, "");
        EXPECT_EQ(module.state().watchdog, TWatchdogSetting{});
        c.EditFlags().ModuleIdentified = false;
        ASSERT_TRUE(Identified());
        EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
    }

    klv::test::SimRig rig;
    TConfigurator& c = rig.c;
    TWaits& waits = rig.waits;
    std::unique_ptr<klvsim::Simulator>& sim = rig.sim;
    std::unique_ptr<Tnet>& net = rig.net;
    std::unique_ptr<TLinkSelection>& links = rig.links;
    std::unique_ptr<QtSerialChannel>& serialChannel = rig.serial;
};

} // namespace

TEST_F(LinksE2E, SerialLink) {
    StartSim(true, 0);
    links->ScanLinks();
    ASSERT_EQ(c.View.mnVCOM.size(), 1u);
    EXPECT_EQ(c.View.mnVCOM[0].Caption, "COM 3");
    links->mnComClick(c.View.mnVCOM[0]);
    EXPECT_TRUE(c.View.mnVCOM[0].Checked);
    EXPECT_FALSE(serialChannel->ComPortExists(ComPortName(3))); // we hold it ourselves
    WriteAndCheck(*sim->serialModule());
    EXPECT_EQ(c.Link.LinkKind, lkSerial);
}

TEST_F(LinksE2E, MacLink) {
    StartSim(false, 3);
    links->ComPortLimit = 0;
    links->ScanLinks();
    ASSERT_EQ(c.View.lbMAC.size(), 3u);
    ASSERT_EQ(c.View.mnMAC.size(), 3u);
    links->mnComClick(c.View.mnMAC[0]);
    auto& module = *sim->netModule(0);
    EXPECT_EQ(c.Link.MacText, klvsim::MacText(module.state().mac));
    EXPECT_FALSE(c.View.lblIFVersion.empty());
    WriteAndCheck(module);
    EXPECT_EQ(c.Link.LinkKind, lkMac);
}

TEST_F(LinksE2E, IpLink) {
    StartSim(false, 1);
    net->ConnectByIp("127.0.0.1");
    EXPECT_TRUE(c.View.cbUDPCon);
    EXPECT_TRUE(c.IpList.Contains("127.0.0.1"));
    WriteAndCheck(*sim->netModule(0));
    EXPECT_EQ(c.Link.LinkKind, lkIp);
}

TEST_F(LinksE2E, IpLinkWithoutAModuleIsNotFound) {
    StartSim(false, 0);
    c.EditIpList().Add("127.0.0.1");
    net->ConnectByIp("127.0.0.1");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul nicht gefunden!");
    EXPECT_FALSE(c.IpList.Contains("127.0.0.1"));
}

// After a MAC connection failed (broadcasting forbidden, socket closed), the
// link stays the MAC link: a read once the module answers again must leave.
TEST_F(LinksE2E, MacCommandsLeaveAfterAFailedMacConnection) {
    StartSim(false, 1);
    links->ComPortLimit = 0;
    links->ScanLinks();
    ASSERT_EQ(c.View.mnMAC.size(), 1u);
    sim->setDatagramLoss(1, 0, 0); // the module is silent
    links->mnComClick(c.View.mnMAC[0]);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Verbindung nicht moeglich!");
    EXPECT_EQ(c.Link.LinkKind, lkMac);

    sim->setDatagramLoss(0, 0, 0);
    ReadModule(c);
    EXPECT_TRUE(c.LastSendOk);
    EXPECT_TRUE(Identified());
}

// The channel allows a broadcast for its own send only: a plain send to the
// broadcast address stays forbidden when the socket forbids broadcasting.
TEST_F(LinksE2E, BroadcastIsAllowedForItsOwnSendOnly) {
    TNetConfig netConfig;
    netConfig.BroadcastAddress = "127.255.255.255";
    QtUdpChannel udp(netConfig);
    QUdpSocket receiver; // receives what is sent to the loopback broadcast address
    ASSERT_TRUE(receiver.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = receiver.localPort();
    // The first n datagrams that arrive (fewer only when the patient wait
    // ends first).
    auto received = [&](std::size_t n) {
        std::vector<std::string> got;
        klv::test::WaitUntil(waits, [&] {
            while (got.size() < n && receiver.hasPendingDatagrams())
                got.push_back(receiver.receiveDatagram().data().toStdString());
            return got.size() >= n;
        });
        return got;
    };

    udp.AllowBroadcast(false);
    ASSERT_TRUE(udp.Activate());
    EXPECT_TRUE(udp.Broadcast("002000000171205239Q", port));
    udp.Deactivate(); // a send on the closed socket opens it again
    EXPECT_TRUE(udp.Broadcast("_?", port));
    EXPECT_EQ(received(2), (std::vector<std::string>{"002000000171205239Q", "_?"}));

    EXPECT_FALSE(udp.SendTo("F\r", "127.255.255.255", port));
    udp.AllowBroadcast(true);
    EXPECT_TRUE(udp.SendTo("Q\r", "127.255.255.255", port));
    // Loopback keeps the order: a forbidden send that went out anyway would
    // be the first to come.
    EXPECT_EQ(received(1), std::vector<std::string>{"Q\r"});
}

// A choice that fails leaves no entry ticked: a COM entry whose port cannot
// be opened, and an IP entry whose module is silent.
TEST_F(LinksE2E, FailedChoicesLeaveNoEntryTicked) {
    StartSim(true, 1);
    // COM 4 is a plain file: the scan lists it, but it is no serial port.
    QTemporaryFile notAPort;
    ASSERT_TRUE(notAPort.open());
    ComPortMap map;
    map.Set(klv::test::SimRig::kSimComPort, sim->serialPath().toStdString());
    map.Set(4, notAPort.fileName().toStdString());
    links.reset();
    rig.transport.reset();
    serialChannel = std::make_unique<QtSerialChannel>(map, c.Flags, rig.lines);
    serialChannel->OnLine = [this](std::string_view l) { DispatchReply(c, l); };
    rig.transport = std::make_unique<QtTransport>(*serialChannel, *rig.udp);
    c.SetTransport(*rig.transport.get());
    links = std::make_unique<TLinkSelection>(c, waits, *net, *serialChannel, rig.lines);
    links->ComPortLimit = 4;
    c.EditIpList().Add("127.0.0.1");
    links->ScanLinks();
    ASSERT_EQ(c.View.mnVCOM.size(), 2u);
    ASSERT_EQ(c.View.mnIPN.size(), 1u);
    ASSERT_EQ(c.View.mnMAC.size(), 1u);

    links->mnComClick(c.View.mnIPN[0]);
    ASSERT_EQ(Ticked(c), std::vector<std::string>{"IP 127.0.0.1"});
    sim->setDatagramLoss(1, 0, 0);
    links->mnComClick(c.View.mnIPN[0]);
    EXPECT_EQ(Ticked(c), std::vector<std::string>{});
    EXPECT_EQ(c.Link.LinkKind, lkNone);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul nicht gefunden!");
    sim->setDatagramLoss(0, 0, 0);

    c.EditFlags().ModuleIdentified = false;
    links->mnComClick(c.View.mnVCOM[0]);
    ASSERT_EQ(Ticked(c), std::vector<std::string>{"COM 3"});
    EXPECT_TRUE(Identified());
    links->mnComClick(c.View.mnVCOM[1]);
    EXPECT_EQ(Ticked(c), std::vector<std::string>{});
    EXPECT_FALSE(c.Flags.LinkOpen);
    EXPECT_EQ(c.Link.LinkKind, lkSerial);
}
