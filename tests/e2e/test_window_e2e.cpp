// The window against klvsim: a COM entry, a MAC entry and an IP address are
// chosen in turn, as a person would, and each time the module is identified;
// then its name is written and the module cleared through the reset dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "protocol/qt_module_reset_dialog.h"
#include "shell/program.h"
#include "support/sim_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

// Calls `act` once the watched widget has been shown (as a modal dialog's
// exec() shows it), from the event loop that then runs.
class WhenShown final : public QObject {
  public:
    WhenShown(QWidget& widget, std::function<void()> act) : m_act(std::move(act)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, m_act);
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_act;
};

class WindowE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        sim = std::make_unique<klvsim::Simulator>(klv::test::SimWithFreePorts(true, 1));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        TShellOptions options = klv::test::LoopbackOptions(
            dir.path().toStdString(), {"--com", "77=" + sim->serialPath().toStdString()},
            {sim->discoveryPort(), sim->macPort(), sim->ipPort()});
        ASSERT_TRUE(options.Errors.empty());
        TShellPorts ports;
        ports.ShowMessage = [](const QString&, bool) {};
        program = std::make_unique<TProgram>(options, ports);
        klv::test::ScaleForTests(program->Clock()); // before show() starts the timers
        program->Main().show(); // FormShow: scans COM ports and runs the discovery
        // Only the reads the tests start: a tick of the module watch or of the
        // read retry, due soon after the start, would read the module again
        // when its first reply came late, and that second reply would undo
        // the edits made after the first one.
        C().EditFlags().WatchHoldOff = 1000;
        program->Tim().StopRetryTimer();
    }
    void TearDown() override {
        if (program)
            program->Main().close();
    }

    TMain& Main() { return program->Main(); }
    TConfigurator& C() { return Main().Config(); }
    // Waits, pumping the real event loop, for a read to complete.
    bool Identified(int ms = klv::test::kPatientMs) {
        C().EditFlags().ModuleIdentified = false;
        program->Waits().WaitForFlag(ms, C().Flags.ModuleIdentified);
        return C().Flags.ModuleIdentified;
    }
    QAction* Entry(QMenu* menu, const QString& prefix) {
        for (QAction* a : menu->actions())
            if (a->text().startsWith(prefix))
                return a;
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<klvsim::Simulator> sim;
    std::unique_ptr<TProgram> program;
};

} // namespace

TEST_F(WindowE2E, ComMacAndIpInTurn) {
    // COM entry: the pseudo-terminal mapped to COM 77.
    QAction* com = Entry(Main().ComMenu(), QStringLiteral("COM 77"));
    ASSERT_NE(com, nullptr);
    C().EditFlags().ModuleIdentified = false;
    com->trigger();
    ASSERT_TRUE(Identified());
    // The menu is drawn anew from the state: look the entries up again.
    EXPECT_TRUE(Entry(Main().ComMenu(), QStringLiteral("COM 77"))->isChecked());
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("KLV Konfigurator verbunden mit COM77"));
    EXPECT_EQ(C().Model.Identity.ModelText, sim->serialModule()->state().modelText);
    EXPECT_NE(C().View.lblModulSerial.find("an Port COM77"), std::string::npos);

    // MAC entry from the discovery at start-up.
    ASSERT_EQ(Main().MacMenu()->actions().size(), 1);
    Main().MacMenu()->actions()[0]->trigger();
    ASSERT_TRUE(Identified());
    EXPECT_TRUE(Main().MacMenu()->actions()[0]->isChecked());
    EXPECT_FALSE(Entry(Main().ComMenu(), QStringLiteral("COM 77"))->isChecked());
    EXPECT_TRUE(Main().windowTitle().contains(QStringLiteral("MAC: ")));
    EXPECT_FALSE(C().View.lblIFVersion.empty());

    // IP address typed into the fields of "Netzwerk-Module".
    const char* parts[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        Main().findChild<QLineEdit*>(QStringLiteral("edUDPIP%1").arg(i + 1))->setText(parts[i]);
    C().EditFlags().ModuleIdentified = false;
    Main().findChild<QPushButton*>(QStringLiteral("btnUDPCon"))->click();
    EXPECT_TRUE(C().Flags.ModuleIdentified);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("KLV Konfigurator verbunden mit IP: 127.0.0.1"));
    EXPECT_TRUE(C().IpList.Contains("127.0.0.1"));

    // Write the name, then clear the module with "Modul Loeschen".
    auto* name = Main().findChild<QLineEdit*>(QStringLiteral("edModulCustomID"));
    name->setText(QStringLiteral("Linie 4"));
    emit name->textEdited(name->text());
    Main().findChild<QPushButton*>(QStringLiteral("btnWriteName"))->click();
    EXPECT_EQ(sim->netModule(0)->state().name, "Linie 4");

    auto& reset = program->Links().ResetDialog();
    WhenShown clearWhenShown(reset, [&reset] { reset.btnClearClick(); });
    Main().findChild<QAction*>(QStringLiteral("mnClear"))->trigger();
    EXPECT_EQ(sim->netModule(0)->state().name, "");
    EXPECT_EQ(sim->netModule(0)->state().variantKey, "AA0");
}

TEST_F(WindowE2E, ChangeChannelTwoInItsPanelAndProgramTheModule) {
    // The typical request: open COM, read, change the function of channel 2
    // in its panel, "Programmieren", and the read-back clears the marks.
    QAction* com = Entry(Main().ComMenu(), QStringLiteral("COM 77"));
    ASSERT_NE(com, nullptr);
    C().EditFlags().ModuleIdentified = false;
    com->trigger();
    ASSERT_TRUE(Identified());
    EXPECT_EQ(Main().PageControl()->currentWidget()->objectName(), QStringLiteral("tsChannel"));
    auto* marker = Main().findChild<QLabel*>(QStringLiteral("lblChanged2"));
    auto* write = Main().findChild<QPushButton*>(QStringLiteral("btnWriteConfig"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text(), QString());

    auto* cbFunc2 = Main().findChild<QComboBox*>(QStringLiteral("cbFunc2"));
    ASSERT_NE(cbFunc2, nullptr);
    cbFunc2->setCurrentIndex(cfOffDelay);
    emit cbFunc2->activated(cfOffDelay);
    EXPECT_EQ(marker->text(), QStringLiteral("Einstellungen verändert"));
    EXPECT_TRUE(write->text().endsWith(QStringLiteral("?")));
    const TChannelRec edited = C().Model.Channels[2];
    ASSERT_EQ(edited.Func(), cfOffDelay);

    Main().findChild<QAction*>(QStringLiteral("ModulWrite"))->trigger();
    EXPECT_EQ(sim->serialModule()->state().channels[2], edited);
    ASSERT_TRUE(Identified()); // the read that ends the write
    EXPECT_EQ(C().Model.ModuleChannels, C().Model.Channels);
    EXPECT_EQ(marker->text(), QString());
    EXPECT_FALSE(write->text().endsWith(QStringLiteral("?")));
}

TEST_F(WindowE2E, TheComPortLastOpenedIsKeptAtClose) {
    QAction* com = Entry(Main().ComMenu(), QStringLiteral("COM 77"));
    ASSERT_NE(com, nullptr);
    com->trigger();
    ASSERT_TRUE(C().Flags.LinkOpen);
    Main().close();
    ASSERT_TRUE(Main().Closed());

    QFile file(dir.filePath(QStringLiteral("sysfile.cfg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 902);
    // LastComPort: little-endian 32 bits at offset 4.
    std::uint32_t lastComPort = 0;
    for (int i = 3; i >= 0; --i)
        lastComPort = (lastComPort << 8) | static_cast<unsigned char>(bytes[4 + i]);
    EXPECT_EQ(lastComPort, 77u);
}
