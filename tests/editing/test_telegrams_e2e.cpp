// Telegrams and interface settings end to end: the editors on the real link
// layer against klvsim over a pseudo-terminal and loopback UDP.
#include <gtest/gtest.h>

#include "editing/interface_settings.h"
#include "editing/telegram_editor.h"
#include "protocol/sequences.h"
#include "shell/display_hooks.h"
#include "support/sim_rig.h"

using namespace klv;

namespace {

// Starts the simulator on free ports and routes the display hooks to this fixture's editors; any
// error or message shown fails the test.
class TelegramsE2E : public ::testing::Test {
  protected:
    void Start(bool serial, int netModules) {
        const std::string error = rig.Start(klv::test::SimWithFreePorts(serial, netModules));
        ASSERT_TRUE(error.empty()) << error;
        hooks.Telegrams = &telegrams;
        hooks.InterfaceSettings = &settings;
        c.SetHooks(hooks);
        telegrams.ShowError = [](const std::string& text) { ADD_FAILURE() << text; };
        settings.ShowMessage = [](const std::string& text) { ADD_FAILURE() << text; };
    }
    // Restores the default hooks so the rig's configurator keeps no pointers to the editors, which
    // are destroyed with the fixture.
    void TearDown() override { c.SetHooks(DefaultDisplayHooks()); }

    klv::test::SimRig rig;
    TConfigurator& c = rig.c;
    TDisplayHooks hooks;
    TTelegramEditor telegrams{c, rig.waits};
    TInterfaceSettings settings{c};
};

} // namespace

TEST_F(TelegramsE2E, SendEightTelegramsAndReadThemBackIntoAnEmptiedGrid) {
    Start(true, 0);
    rig.links->OpenSerialLink(3);
    ASSERT_TRUE(rig.Identified());
    telegrams.ChooseMode(amTelegram);
    // Telegram k: k + 1 bytes for the first seven, the last one full.
    for (int k = 0; k < kTelegramCount; ++k) {
        // Telegram k gets values 100 + 10k + i; telegram 7 fills all 18 cells, ending at 187.
        const int n = k == 7 ? kTelegramDataSize : k + 1;
        for (int i = 0; i < n; ++i)
            telegrams.CellEdited(k, i + 1, std::to_string(100 + 10 * k + i));
    }
    telegrams.SendTelegrams();
    // The pause lets the last writes reach the simulated module before its state is checked.
    rig.waits.DelayPumping(300);

    const auto& module = rig.sim->serialModule()->state().telegrams;
    EXPECT_EQ(module[0].TelegramCount, 1);
    EXPECT_EQ(module[0].TelegramData[0], 100);
    EXPECT_EQ(module[7].TelegramCount, 18);
    EXPECT_EQ(module[7].TelegramData[17], 187);
    const TTelegramTable sent = c.Model.Telegrams;

    // The grid and the model are both emptied, so the table can only come back from the module's
    // replies: 100 shows as $64 and 187 as $BB.
    telegrams.ClearAllCells();
    c.EditModel().Telegrams = {};
    telegrams.ReadTelegrams();
    EXPECT_EQ(c.View.StatusPanels[2].Text, "");
    EXPECT_EQ(c.Model.Telegrams, sent);
    const auto& cells = telegrams.Grid().Cells;
    EXPECT_EQ(cells[0][0].Text, "$64");
    EXPECT_EQ(cells[0][1].Text, "");
    EXPECT_EQ(cells[7][17].Text, "$BB");
}

TEST_F(TelegramsE2E, ReadFromASilentModuleAborts) {
    Start(true, 0);
    rig.links->OpenSerialLink(3);
    ASSERT_TRUE(rig.Identified());
    klvsim::ReplyFaults silent;
    silent.silent = true;
    rig.sim->serialModule()->shaper().setFaults(silent);
    telegrams.ReadTelegrams();
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul antwortet nicht! Abbruch!");
    EXPECT_EQ(telegrams.Grid().Cells[0][0].Text, "");
    EXPECT_FALSE(c.View.BusyCursor);
}

TEST_F(TelegramsE2E, NewInterfaceSettingsShowAfterReconnectingByMac) {
    Start(false, 1);
    // With no COM ports allowed, the scan finds only the network module.
    rig.links->ComPortLimit = 0;
    rig.links->ScanLinks();
    ASSERT_EQ(c.View.mnMAC.size(), 1u);
    rig.links->mnComClick(c.View.mnMAC[0]);
    ASSERT_TRUE(rig.Identified());
    rig.waits.WaitForFlag(2000, c.View.gbChangeIPEnabled);
    ASSERT_TRUE(c.View.gbChangeIPEnabled); // the C reply arrived

    settings.btnChangeIPClick();
    // Sixteen values in field order: IP, net mask, gateway, then target IP, as the checks below
    // read them.
    const std::array<int, 16> wanted{10, 1, 2, 30, 255, 255, 0, 0, 10, 1, 2, 1, 10, 1, 2, 40};
    for (int f = 0; f < kInterfaceFieldCount; ++f)
        settings.edIPChange(f, wanted[static_cast<std::size_t>(f)]);
    settings.btnSendIPClick();
    settings.btnSendUserClick({"wartung", ""});
    rig.waits.DelayPumping(300);
    EXPECT_EQ(rig.sim->netModule(0)->state().ethernet.User, "wartung");

    // What the module holds now shows only through its C reply.
    c.EditModel().Ethernet = {};
    rig.links->lbMACClick(0);
    rig.links->btnMacConClick();
    // Right after the connect click, before the C reply, the DHCP box is disabled.
    EXPECT_FALSE(settings.View().cbDHCPEnabled);
    rig.waits.WaitForFlag(4000, c.View.gbChangeIPEnabled);
    ASSERT_TRUE(c.View.gbChangeIPEnabled);
    const auto& eth = c.Model.Ethernet;
    EXPECT_EQ(eth.Ip, (std::array<int, 4>{10, 1, 2, 30}));
    EXPECT_EQ(eth.NetMask, (std::array<int, 4>{255, 255, 0, 0}));
    EXPECT_EQ(eth.Gateway, (std::array<int, 4>{10, 1, 2, 1}));
    EXPECT_EQ(eth.TargetIp, (std::array<int, 4>{10, 1, 2, 40}));
    EXPECT_FALSE(eth.Dhcp);
    EXPECT_TRUE(settings.View().FieldsLocked);
}
