// Read, write configuration, write name and clear against klvsim, over the
// serial, MAC and IP links, with the real Qt transports and the Qt clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "link/link_selection.h"
#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "support/sim_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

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
    bool Identified(int ms = 4000) { return rig.Identified(ms); }

    // Edits one channel and the name, writes, and checks the module took both.
    void WriteAndCheck(klvsim::ModuleEngine& module) {
        ASSERT_TRUE(Identified());
        EXPECT_EQ(c.Model.Identity.ModelText, module.state().modelText);
        EXPECT_EQ(c.Model.Channels, module.state().channels);

        c.Model.Channels[2].Func() = cfOnDelay;
        c.Model.Channels[2].T1Value() = 15;
        c.Model.Channels[2].T1Base() = tb100ms;
        c.Model.NormaliseChannel(2);
        c.View.edModulCustomID = "Halle 7 Tor";
        c.Flags.ModuleIdentified = true;
        WriteConfiguration(c, waits);
        EXPECT_EQ(module.state().channels[2].Func(), cfOnDelay);
        EXPECT_EQ(module.state().channels[2].InputMask(), 0x04);
        EXPECT_EQ(module.state().name, "Halle 7 Tor");
        c.Flags.ModuleIdentified = false;
        ASSERT_TRUE(Identified());
        EXPECT_FALSE(c.Model.AnyChannelChanged());
        EXPECT_EQ(c.Model.Identity.ModuleName, "Halle 7 Tor");

        c.View.edModulCustomID = "Kurz";
        WriteName(c, waits);
        waits.DelayPumping(300);
        EXPECT_EQ(module.state().name, "Kurz");
        EXPECT_EQ(c.View.edModulCustomID, "Kurz");

        KeyOnlyOrClear dialog;
        ClearModule(c, waits, dialog);
        EXPECT_EQ(module.state().channels, DefaultChannelBlock());
        EXPECT_EQ(module.state().name, "");
        EXPECT_EQ(module.state().watchdog, TWatchdogSetting{});
        c.Flags.ModuleIdentified = false;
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
    c.IpList.Add("127.0.0.1");
    net->ConnectByIp("127.0.0.1");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul nicht gefunden!");
    EXPECT_FALSE(c.IpList.Contains("127.0.0.1"));
}
