// The typical request end to end: open the serial link to klvsim over a
// pseudo-terminal, read, change channel 2 in its panel, write, and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <memory>

#include "editing/qt_channel_panels.h"
#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/link_selection.h"
#include "protocol/sequences.h"
#include "protocol/watchdog.h"
#include "shell/window_requests.h"
#include "support/editor_hooks.h"
#include "support/sim_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

// gtest builds a fresh fixture for each test, so each test gets its own rig, simulator and panel
// page.
class PanelsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string error = rig.Start(klv::test::SimWithFreePorts(true, 0));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a rig
        // that did not start.
        ASSERT_TRUE(error.empty()) << error;

        panels = std::make_unique<TChannelPanels>(c, &page);
        hooks = std::make_unique<test::EditorHooks>(c, panels->Editor());
        // Lifts the panels' start-up block so later widget changes reach the record.
        panels->ResetChannelPanels();
    }

    // Waits for the read that an operation started to finish.
    bool Identified(int ms = klv::test::kPatientMs) { return rig.Identified(ms); }
    QString Marker(int n) {
        return page.findChild<QLabel*>(QStringLiteral("lblChanged%1").arg(n))->text();
    }

    // The rig must stay first: the references below bind to its members, and members are
    // initialised in declaration order.
    klv::test::SimRig rig;
    TConfigurator& c = rig.c;
    TWaits& waits = rig.waits;
    std::unique_ptr<klvsim::Simulator>& sim = rig.sim;
    std::unique_ptr<TLinkSelection>& links = rig.links;
    // Declared before panels, so it is destroyed after them; the panels build their widgets into
    // it.
    QWidget page;
    std::unique_ptr<TChannelPanels> panels;
    std::unique_ptr<test::EditorHooks> hooks;
};

TEST_F(PanelsE2E, ChangeChannelTwoInItsPanelAndWriteIt) {
    links->OpenSerialLink(3);
    ASSERT_TRUE(Identified());
    klvsim::ModuleEngine& module = *sim->serialModule();
    // After the first read the model holds exactly the module's channels, so any later difference
    // comes from the edit.
    ASSERT_EQ(c.Model.Channels, module.state().channels);
    panels->Render();
    EXPECT_EQ(Marker(2), "");

    auto* cbFunc2 = page.findChild<QComboBox*>(QStringLiteral("cbFunc2"));
    // Qt does not emit activated for setCurrentIndex, so it is emitted by hand to act as the
    // user's choice.
    cbFunc2->setCurrentIndex(cfOnDelay);
    emit cbFunc2->activated(cfOnDelay);
    EXPECT_EQ(Marker(2), "Einstellungen veraendert");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben ?");
    const TChannelRec edited = c.Model.Channels[2];
    EXPECT_EQ(edited.Func(), cfOnDelay);
    // 0x04 is bit 2 alone: the on-delay of channel 2 takes its own input E2.
    EXPECT_EQ(edited.InputMask(), 0x04);

    WriteConfiguration(c, waits, WindowWriteRequest(c));
    EXPECT_EQ(module.state().channels[2], edited);
    // Clearing the flag makes Identified wait for the read that follows the write, instead of
    // returning at once on the old identification.
    c.EditFlags().ModuleIdentified = false;
    ASSERT_TRUE(Identified()); // the read that ends the write
    panels->Render();

    // After the re-read the written record is also the module's copy. Model and module agree, and
    // no changed marker remains.
    EXPECT_EQ(c.Model.ModuleChannels[2], edited);
    EXPECT_EQ(c.Model.Channels, module.state().channels);
    for (int i = 0; i < kChannelCount; ++i)
        EXPECT_EQ(Marker(i), "") << i;
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben");
    EXPECT_EQ(cbFunc2->currentIndex(), cfOnDelay);
}

// Answers every dialog request with the setting it was built with, as if the user had confirmed
// it.
class AcceptAs final : public IWatchdogDialog {
  public:
    explicit AcceptAs(TWatchdogSetting s) : m_s(s) {}
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput&) override { return m_s; }

  private:
    TWatchdogSetting m_s;
};

TEST_F(PanelsE2E, WatchdogSetOnTheModuleReservesItsOutputsAfterTheRead) {
    links->OpenSerialLink(3);
    ASSERT_TRUE(Identified());
    klvsim::ModuleEngine& module = *sim->serialModule();

    AcceptAs dialog({30, 0x05, false});
    mnSetWDClick(c, dialog);
    // The setting reaches the simulator asynchronously, so the test waits until the module holds
    // it.
    EXPECT_TRUE(klv::test::WaitUntil(waits, [&] {
        return module.state().watchdog == TWatchdogSetting{30, 0x05, false};
    }));

    c.EditFlags().ModuleIdentified = false;
    ReadModule(c);
    ASSERT_TRUE(Identified());
    EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{30, 0x05, false}));
    // Output mask 0x05 has bits 0 and 2, so channels 0 and 2 are reserved. Their label reads
    // "Watchdog Signal" and their function shows cfNone.
    for (int i : {0, 2}) {
        EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("lbl%1E").arg(i))->text(),
                  "Watchdog Signal");
        EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("cbFunc%1").arg(i))->currentIndex(),
                  cfNone);
    }
}

} // namespace
