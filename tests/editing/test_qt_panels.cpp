// The channel panel widgets and the watchdog dialog, offscreen: that a user's
// event reaches the record and that the state reaches the widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "editing/qt_channel_panels.h"
#include "protocol/qt_watchdog_dialog.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

class MarkingTranslator final : public ITranslator {
  public:
    std::string Translate(std::string_view id) const override { return "<" + std::string(id) + ">"; }
};

// The tab page as the main window builds it: gbCH0..gbCH7 in two rows.
std::unique_ptr<QWidget> MakeHost() {
    auto host = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(host.get());
    for (int i = 0; i < kChannelCount; ++i) {
        auto* box = new QGroupBox(QStringLiteral("Ausgang %1").arg(i));
        box->setObjectName(QStringLiteral("gbCH%1").arg(i));
        grid->addWidget(box, i / 4, i % 4);
    }
    return host;
}

template <typename W> W* Find(QWidget* host, const QString& name) {
    W* w = host->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// A person picks an entry of a drop-down list.
void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class PanelWidgets : public ::testing::Test {
  protected:
    PanelWidgets() : host(MakeHost()) {
        panels = std::make_unique<TChannelPanels>(c, host.get());
        panels->ResetChannelPanels();
    }
    template <typename W> W* Get(const QString& name) { return Find<W>(host.get(), name); }

    TConfigurator c;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TChannelPanels> panels;
};

TEST_F(PanelWidgets, InputButtonAndLabelClicksReachTheRecord) {
    c.Model.Channels[3].Func() = cfDirect;
    panels->RefreshAll();
    ASSERT_TRUE(Get<QToolButton>("btn3E3")->isChecked());

    QTest::mouseClick(Get<QToolButton>("btn3E5"), Qt::LeftButton);
    EXPECT_EQ(c.Model.Channels[3].InputMask(), 0x20);
    EXPECT_TRUE(Get<QToolButton>("btn3E5")->isChecked());
    EXPECT_FALSE(Get<QToolButton>("btn3E3")->isChecked());
    EXPECT_EQ(Get<QLabel>("lblChanged3")->text(), "Einstellungen veraendert");

    QTest::mouseClick(Get<QLabel>("lbl3E"), Qt::LeftButton);
    EXPECT_EQ(c.Model.Channels[3].Negate(), 255);
    EXPECT_EQ(Get<TDescriptionBar>("pb3")->Text(), "A3 = /E5");
    EXPECT_EQ(Get<QLabel>("lbl3E")->palette().color(QPalette::Window), QColor(192, 220, 192));
}

TEST_F(PanelWidgets, FunctionChangeRenders) {
    Choose(Get<QComboBox>("cbFunc2"), cfPulsePause);
    EXPECT_EQ(c.Model.Channels[2].Func(), cfPulsePause);
    EXPECT_TRUE(Get<QSpinBox>("se2T1")->isEnabled());
    EXPECT_TRUE(Get<QComboBox>("cb2T2B")->isEnabled());
    EXPECT_EQ(Get<QComboBox>("cb2T1B")->currentIndex(), tbSec);
    auto* bar = Get<TDescriptionBar>("pb2");
    EXPECT_EQ(bar->Text(), "Puls = 1sec, Pause = 1sec");
    EXPECT_EQ(bar->Position(), 50);
    EXPECT_EQ(bar->Fill(), QColor(246, 182, 118));
    EXPECT_EQ(Get<QSpinBox>("se2T1")->palette().color(QPalette::Base), QColor(246, 182, 118));

    // One step of the spin control and a unit change go into the record.
    Get<QSpinBox>("se2T1")->stepUp();
    Choose(Get<QComboBox>("cb2T2B"), tb100ms);
    EXPECT_EQ(c.Model.Channels[2].T1Value(), 2);
    EXPECT_EQ(c.Model.Channels[2].T2Base(), tb100ms);
    EXPECT_EQ(Get<QSpinBox>("se2T2")->value(), 100);
    EXPECT_EQ(Get<QSpinBox>("se2T2")->singleStep(), 100);
    EXPECT_EQ(bar->Text(), "Puls = 2sec, Pause = 100ms");
}

TEST(PanelWidgetsAtStartUp, SpinChangesWhileBlockedReachNoRecord) {
    TConfigurator c;
    c.Model.Channels[0].Func() = cfPulsePause;
    auto host = MakeHost();
    TChannelPanels panels(c, host.get());
    panels.RefreshAll();
    const TChannelBlock before = c.Model.Channels;
    auto* t1 = Find<QSpinBox>(host.get(), "se0T1");
    auto* t2 = Find<QSpinBox>(host.get(), "se0T2");
    ASSERT_TRUE(panels.Editor().PanelRefreshBlocked());
    t1->stepUp();
    t2->stepUp();
    EXPECT_EQ(c.Model.Channels, before);

    panels.ResetChannelPanels();
    t1->stepUp();
    EXPECT_NE(c.Model.Channels[0].T1Value(), before[0].T1Value());
}

TEST_F(PanelWidgets, LanguageSwitchKeepsEverySelection) {
    c.Model.Channels[1] = c.Model.Channels[5] = DefaultChannelRec();
    c.Model.Channels[1].Func() = cfPulsePeriod;
    c.Model.Channels[1].T1Base() = tbMin;
    c.Model.Channels[1].T2Base() = tbHour;
    c.Model.Channels[5].Func() = 10; // no selection
    c.Model.Channels[6].Func() = cfRemote;
    panels->RefreshAll();

    std::vector<int> before;
    for (QComboBox* box : host->findChildren<QComboBox*>())
        before.push_back(box->currentIndex());
    MarkingTranslator english;
    c.Tr = &english;
    panels->Retranslate();

    std::vector<int> after;
    for (QComboBox* box : host->findChildren<QComboBox*>())
        after.push_back(box->currentIndex());
    EXPECT_EQ(after, before);
    EXPECT_EQ(Get<QComboBox>("cbFunc1")->currentIndex(), cfPulsePeriod);
    EXPECT_EQ(Get<QComboBox>("cb1T2B")->currentIndex(), tbHour);
    EXPECT_EQ(Get<QComboBox>("cbFunc5")->currentIndex(), -1);
    EXPECT_EQ(Get<QComboBox>("cbFunc6")->currentText(), "<Fern Eingang>");
    EXPECT_EQ(Get<QComboBox>("cb1T1B")->currentText(), "<min>");
    EXPECT_EQ(Get<TDescriptionBar>("pb6")->Text(), "<A>6 = <Fern> <E>6");
    EXPECT_EQ(Get<QLabel>("lblChanged1")->text(), "<Einstellungen veraendert>");
}

// ---------------------------------------------------------------- watchdog

TEST(WatchdogWidgets, ButtonOpensTheDialogAndSendsItsSetting) {
    TConfigurator c;
    test::RecordingTransport wire;
    c.Transport = &wire;
    c.Link.LinkKind = lkSerial;
    c.Flags.LinkOpen = c.Flags.ModuleIdentified = true;
    c.View.btnWDEnabled = c.View.mnSetWDEnabled = true;
    QPushButton btnWD;
    btnWD.setCheckable(true);
    QAction mnSetWD;
    TWatchdogUi ui(c, &btnWD, &mnSetWD);
    EXPECT_EQ(btnWD.text(), "WatchDog\nOFF");

    QString captionWhileOpen;
    bool pingEnabled = true;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        captionWhileOpen = btnWD.text();
        QTest::mouseClick(dlg->findChild<QToolButton*>("spinWDUp"), Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QToolButton*>("spinWDUp"), Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QCheckBox*>("cgOut3"), Qt::LeftButton);
        pingEnabled = dlg->findChild<QCheckBox*>("cbPing")->isEnabled();
        EXPECT_EQ(dlg->findChild<QLineEdit*>("edWD")->text(), "1.0 sec");
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnSetWD"), Qt::LeftButton);
    });
    QTest::mouseClick(&btnWD, Qt::LeftButton);

    EXPECT_EQ(captionWhileOpen, "Watchdog\n???");
    EXPECT_FALSE(pingEnabled);
    EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{10, 0x08, false}));
    EXPECT_EQ(wire.Joined(), "d@J@H\r");
    EXPECT_EQ(btnWD.text(), "WatchDog\n1.0 sec");
    EXPECT_TRUE(btnWD.isChecked());

    // The menu entry opens it too; Cancel sends nothing.
    wire.sent.clear();
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    mnSetWD.trigger();
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(btnWD.text(), "WatchDog\n1.0 sec");
}

} // namespace
