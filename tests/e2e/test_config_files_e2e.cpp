// Keeping configurations, end to end against klvsim with the whole window:
// a module's labels and description come back from its own file after a
// restart, a configuration saved from one module is written to a second
// one, and the wiring tab's LEDs follow the inputs while the monitor runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include "files/config_files.h"
#include "protocol/timers.h"
#include "protocol/wiring_view.h"
#include "shell/program.h"
#include "support/scripted_dialogs.h"
#include "support/sim_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

class ConfigFilesE2E : public ::testing::Test {
  protected:
    void StartSim(klvsim::SimOptions o) {
        sim = std::make_unique<klvsim::Simulator>(std::move(o));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
    }
    void StartKlvset() {
        TShellOptions options = klv::test::LoopbackOptions(
            dir.path().toStdString(), {"--com", "77=" + sim->serialPath().toStdString()},
            {sim->discoveryPort(), sim->macPort(), sim->ipPort()});
        ASSERT_TRUE(options.Errors.empty());
        TShellPorts ports;
        ports.ShowMessage = [this](const QString& text, bool) { messages << text; };
        ports.FileDialogs = dialogs;
        program = std::make_unique<TProgram>(options, ports);
        klv::test::ScaleForTests(program->Clock());
        program->Main().show();
        // Only the reads the test starts (see test_window_e2e.cpp).
        C().EditFlags().WatchHoldOff = 1000;
        program->Tim().StopRetryTimer();
    }
    void CloseKlvset() {
        program->Main().close();
        program.reset();
    }
    void TearDown() override {
        if (program)
            program->Main().close();
    }

    TMain& Main() { return program->Main(); }
    TConfigurator& C() { return Main().Config(); }
    QAction* Action(const char* name) { return Main().findChild<QAction*>(name); }
    bool Open(QMenu* menu, const QString& prefix) {
        for (QAction* a : menu->actions()) {
            if (a->text().startsWith(prefix)) {
                C().EditFlags().ModuleIdentified = false;
                a->trigger();
                program->Waits().WaitForFlag(klv::test::kPatientMs, C().Flags.ModuleIdentified);
                return C().Flags.ModuleIdentified;
            }
        }
        return false;
    }
    bool OpenCom() { return Open(Main().ComMenu(), QStringLiteral("COM 77")); }

    QTemporaryDir dir;
    std::shared_ptr<klv::test::ScriptedDialogs> dialogs =
        std::make_shared<klv::test::ScriptedDialogs>();
    std::unique_ptr<klvsim::Simulator> sim;
    std::unique_ptr<TProgram> program;
    QStringList messages;
};

} // namespace

TEST_F(ConfigFilesE2E, LabelsComeBackFromTheModulesFileAfterARestart) {
    StartSim(klv::test::SimWithFreePorts(true, 0));
    StartKlvset();
    ASSERT_TRUE(OpenCom());
    EXPECT_TRUE(Action("mnCfgSave")->isEnabled());
    Main().Handle([this] {
        sgWireLabelEditChange(C(), 4, "Pumpe Nord");
        C().EditModel().Description = "Halle 2\nTor links";
    });
    Action("mnCfgSave")->trigger();
    const std::string file =
        PerModuleFilePath(program->State().Working.Folders.ConfigDir, C().Model.Identity);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), kConfigFileSize);

    // Changed after the save: the close keeps these as the last working
    // settings, but the module's own file wins once it is identified.
    Main().Handle([this] {
        sgWireLabelEditChange(C(), 4, "Anders");
        C().EditModel().Description = "anders";
    });
    CloseKlvset();

    StartKlvset();
    EXPECT_FALSE(Action("mnCfgSave")->isEnabled());
    ASSERT_TRUE(OpenCom());
    EXPECT_EQ(C().View.sgWireLabel[4], "Pumpe Nord");
    EXPECT_EQ(C().View.lblWire[4], "Pumpe Nord");
    EXPECT_EQ(C().Model.WireLabels[4], "Pumpe Nord");
    EXPECT_EQ(C().Model.Description, "Halle 2\nTor links");
    // No file was reported (the help file is missing here, and says so).
    EXPECT_TRUE(messages.filter(QStringLiteral("Datei nicht gefunden")).size() == messages.size())
        << messages.join('\n').toStdString();
}

TEST_F(ConfigFilesE2E, ASavedConfigurationIsWrittenToASecondModule) {
    klvsim::SimOptions o = klv::test::SimWithFreePorts(true, 1);
    o.serialState = klvsim::DefaultSerialModule();
    o.serialState->channels[2].Func() = cfOnDelay;
    o.serialState->channels[2].InputMask() = 0x04;
    o.serialState->channels[2].T1Value() = 25;
    StartSim(std::move(o));
    StartKlvset();
    ASSERT_TRUE(OpenCom());
    const std::string path = dir.filePath(QStringLiteral("anlage.cfg")).toStdString();
    dialogs->savePath = path;
    Action("mnCfgSaveAs")->trigger();
    ASSERT_EQ(QFileInfo(QString::fromStdString(path)).size(), kConfigFileSize);

    ASSERT_EQ(Main().MacMenu()->actions().size(), 1);
    ASSERT_TRUE(Open(Main().MacMenu(), QString()));
    EXPECT_EQ(C().Model.Channels[2], DefaultChannelRec());
    dialogs->openPath = path;
    Action("mnCfgLoad")->trigger();
    EXPECT_EQ(C().CurrentConfigName, "anlage.cfg");
    EXPECT_TRUE(C().Model.ChannelChanged(2));

    // The write runs inside the click: the channels, a restart and a read.
    Action("ModulWrite")->trigger();
    EXPECT_EQ(sim->netModule(0)->state().channels[2], sim->serialModule()->state().channels[2]);
    EXPECT_TRUE(
        klv::test::WaitUntil(program->Waits(), [this] { return !C().Model.AnyChannelChanged(); }));
}

TEST_F(ConfigFilesE2E, TheMonitorShowsTheInputsMovingAcrossTheLeds) {
    klvsim::SimOptions o = klv::test::SimWithFreePorts(true, 0);
    o.inputWalkMs = 50;
    StartSim(std::move(o));
    StartKlvset();
    ASSERT_TRUE(OpenCom());
    QWidget* wire = Main().findChild<QWidget*>(QStringLiteral("tsWire"));
    Main().PageControl()->setCurrentWidget(wire);
    program->Waits().DelayPumping(20); // showing the tab releases the monitor button
    Main().findChild<QPushButton*>(QStringLiteral("btnMonitor"))->click();
    ASSERT_TRUE(C().View.btnMonitorDown);

    // Two different inputs lit, one after the other, on the widgets.
    auto litInput = [this]() {
        for (int k = 0; k < 8; ++k)
            if (Main()
                    .findChild<QWidget*>(QStringLiteral("ledI%1").arg(k))
                    ->property("on")
                    .toBool())
                return k;
        return -1;
    };
    int first = -1;
    ASSERT_TRUE(klv::test::WaitUntil(program->Waits(), [&] { return (first = litInput()) >= 0; }));
    ASSERT_TRUE(klv::test::WaitUntil(program->Waits(), [&] {
        const int now = litInput();
        return now >= 0 && now != first;
    }));
    EXPECT_TRUE(Main().findChild<QWidget*>(QStringLiteral("ledUb"))->property("on").toBool());

    // Away and back: the button comes back released, and nothing is polled.
    Main().PageControl()->setCurrentIndex(0);
    program->Waits().DelayPumping(kMonitorMs * 2);
    EXPECT_FALSE(program->Tim().MonitorActive());
    Main().PageControl()->setCurrentWidget(wire);
    program->Waits().DelayPumping(20);
    EXPECT_FALSE(C().View.btnMonitorDown);
    EXPECT_FALSE(Main().findChild<QPushButton*>(QStringLiteral("btnMonitor"))->isChecked());
}
