// The channel panel widgets and the watchdog dialog, offscreen: that a user's
// event reaches the record and that the state reaches the widgets.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

#include "editing/qt_channel_panels.h"
#include "protocol/qt_watchdog_dialog.h"
#include "shell/program.h"
#include "support/editor_hooks.h"
#include "support/loopback_options.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

// Wraps every id in angle brackets, so translated text can be told from untranslated text. The
// expected "<Fern Eingang>" shows the ids are the German texts.
class MarkingTranslator final : public ITranslator {
  public:
    std::string Translate(std::string_view id) const override {
        return "<" + std::string(id) + ">";
    }
};

// An empty tab page; the panels build their group boxes into it.
std::unique_ptr<QWidget> MakeHost() {
    return std::make_unique<QWidget>();
}

template <typename W> W* Find(QWidget* host, const QString& name) {
    W* w = host->findChild<W*>(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A missing widget is reported by name and nullptr is returned.
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// A person picks an entry of a drop-down list.
void Choose(QComboBox* box, int index) {
    // Qt emits activated only for user interaction, not for setCurrentIndex, so the signal is
    // emitted by hand after setting the index.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class PanelWidgets : public ::testing::Test {
  protected:
    PanelWidgets() : host(MakeHost()) {
        panels = std::make_unique<TChannelPanels>(c, host.get());
        hooks = std::make_unique<test::EditorHooks>(c, panels->Editor());
        // Without this the panels stay blocked, as the start-up test shows, and spin changes would
        // not reach the record.
        panels->ResetChannelPanels();
    }
    template <typename W> W* Get(const QString& name) { return Find<W>(host.get(), name); }

    TConfigurator c;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TChannelPanels> panels;
    std::unique_ptr<test::EditorHooks> hooks;
};

TEST_F(PanelWidgets, InputButtonAndLabelClicksReachTheRecord) {
    c.EditModel().Channels[3].Func() = cfDirect;
    NormaliseAndRefreshChannel(c, 3); // as a reply or a load keeps it: own input E3
    panels->RefreshAll();
    // E3 is channel 3's own input, so its button starts pressed.
    ASSERT_TRUE(Get<QToolButton>("btn3E3")->isChecked());

    QTest::mouseClick(Get<QToolButton>("btn3E5"), Qt::LeftButton);
    // 0x20 is bit 5 alone: clicking E5 replaces E3 instead of adding to it, which the two button
    // states below confirm.
    EXPECT_EQ(c.Model.Channels[3].InputMask(), 0x20);
    EXPECT_TRUE(Get<QToolButton>("btn3E5")->isChecked());
    EXPECT_FALSE(Get<QToolButton>("btn3E3")->isChecked());
    EXPECT_EQ(Get<QLabel>("lblChanged3")->text(), "Einstellungen veraendert");

    // Clicking the input label negates the linked input: Negate becomes 255, the bar writes /E5
    // and the label's background changes.
    QTest::mouseClick(Get<QLabel>("lbl3E"), Qt::LeftButton);
    EXPECT_EQ(c.Model.Channels[3].Negate(), 255);
    EXPECT_EQ(Get<TDescriptionBar>("pb3")->Text(), "A3 = /E5");
    EXPECT_EQ(Get<QLabel>("lbl3E")->palette().color(QPalette::Window), QColor(192, 220, 192));
}

// A colour that marks a state is for the enabled look only: a control that
// cannot be used shows the style's disabled colours, and a pressed input
// button is clearly darker than a released one.
TEST_F(PanelWidgets, DisabledControlsLookDisabledAndPressedInputsStandOut) {
    c.EditModel().Channels[1].Func() = cfDirect;
    c.EditModel().Channels[2].Func() = cfRemote; // takes only its own input
    for (const int n : {1, 2})
        NormaliseAndRefreshChannel(c, n); // as a reply or a load keeps them
    panels->RefreshAll();
    const QPalette style = QApplication::palette();
    // The style's own disabled text colour, which each input button must keep whatever its state
    // colour is.
    const auto disabledText = style.color(QPalette::Disabled, QPalette::ButtonText);

    auto* pressed = Get<QToolButton>("btn1E1");
    auto* released = Get<QToolButton>("btn1E2");
    // E3 is not channel 2's own input, and a remote channel takes only its own, so this button is
    // disabled.
    auto* unusable = Get<QToolButton>("btn2E3");
    ASSERT_TRUE(pressed->isChecked());
    ASSERT_FALSE(unusable->isEnabled());
    for (auto* b : {pressed, released, unusable})
        EXPECT_EQ(b->palette().color(QPalette::Disabled, QPalette::ButtonText), disabledText)
            << b->objectName().toStdString();
    const QColor up = released->palette().color(QPalette::Active, QPalette::Button);
    const QColor down = pressed->palette().color(QPalette::Active, QPalette::Button);
    // Qt lightness runs from 0 to 255; a pressed button must be more than 40 darker than a
    // released one.
    EXPECT_GT(up.lightness() - down.lightness(), 40);

    // Channel 2 is remote and its T1 spin is disabled, so the spin must show the style's disabled
    // base colour.
    auto* t1 = Get<QSpinBox>("se2T1");
    ASSERT_FALSE(t1->isEnabled());
    EXPECT_EQ(t1->palette().color(QPalette::Disabled, QPalette::Base),
              style.color(QPalette::Disabled, QPalette::Base));
}

TEST_F(PanelWidgets, FunctionChangeRenders) {
    // Choosing pulse/pause enables both time spins and their units; T1's unit starts at seconds.
    Choose(Get<QComboBox>("cbFunc2"), cfPulsePause);
    EXPECT_EQ(c.Model.Channels[2].Func(), cfPulsePause);
    EXPECT_TRUE(Get<QSpinBox>("se2T1")->isEnabled());
    EXPECT_TRUE(Get<QComboBox>("cb2T2B")->isEnabled());
    EXPECT_EQ(Get<QComboBox>("cb2T1B")->currentIndex(), tbSec);
    auto* bar = Get<TDescriptionBar>("pb2");
    EXPECT_EQ(bar->Text(), "Puls = 1sec, Pause = 1sec");
    // With pulse and pause both at 1 sec, the bar stands at 50.
    EXPECT_EQ(bar->Position(), 50);
    EXPECT_EQ(bar->Fill(), QColor(246, 182, 118));
    // The spin's base takes the same colour as the bar's fill.
    EXPECT_EQ(Get<QSpinBox>("se2T1")->palette().color(QPalette::Base), QColor(246, 182, 118));

    // One step of the spin control and a unit change go into the record.
    Get<QSpinBox>("se2T1")->stepUp();
    Choose(Get<QComboBox>("cb2T2B"), tb100ms);
    // One step up from 1 gives T1 the value 2, hence "Puls = 2sec" below.
    EXPECT_EQ(c.Model.Channels[2].T1Value(), 2);
    EXPECT_EQ(c.Model.Channels[2].T2Base(), tb100ms);
    // In the 100 ms unit the T2 spin shows 100 and steps by 100, while the bar reads the pause as
    // 100ms.
    EXPECT_EQ(Get<QSpinBox>("se2T2")->value(), 100);
    EXPECT_EQ(Get<QSpinBox>("se2T2")->singleStep(), 100);
    EXPECT_EQ(bar->Text(), "Puls = 2sec, Pause = 100ms");
}

// Built without ResetChannelPanels, so the editor still reports the panel refresh as blocked.
TEST(PanelWidgetsAtStartUp, SpinChangesWhileBlockedReachNoRecord) {
    TConfigurator c;
    c.EditModel().Channels[0].Func() = cfPulsePause;
    auto host = MakeHost();
    TChannelPanels panels(c, host.get());
    test::EditorHooks hooks(c, panels.Editor());
    panels.RefreshAll();
    const TChannelBlock before = c.Model.Channels;
    auto* t1 = Find<QSpinBox>(host.get(), "se0T1");
    auto* t2 = Find<QSpinBox>(host.get(), "se0T2");
    ASSERT_TRUE(panels.Editor().PanelRefreshBlocked());
    t1->stepUp();
    t2->stepUp();
    // While blocked, stepping both spins leaves every channel record as it was.
    EXPECT_EQ(c.Model.Channels, before);

    panels.ResetChannelPanels();
    t1->stepUp();
    // After the reset the same step reaches the record.
    EXPECT_NE(c.Model.Channels[0].T1Value(), before[0].T1Value());
}

TEST_F(PanelWidgets, LanguageSwitchKeepsEverySelection) {
    c.EditModel().Channels[1] = c.EditModel().Channels[5] = DefaultChannelRec();
    c.EditModel().Channels[1].Func() = cfPulsePeriod;
    c.EditModel().Channels[1].T1Base() = tbMin;
    c.EditModel().Channels[1].T2Base() = tbHour;
    c.EditModel().Channels[5].Func() = 10; // no selection
    c.EditModel().Channels[6].Func() = cfRemote;
    panels->RefreshAll();

    std::vector<int> before;
    // The widgets are kept across the switch, so findChildren returns the same boxes in the same
    // order both times. Comparing the two index lists compares each box with itself.
    for (QComboBox* box : host->findChildren<QComboBox*>())
        before.push_back(box->currentIndex());
    MarkingTranslator english;
    c.SetTranslator(english);
    // Retranslate refills the lists; each selection must come back afterwards.
    panels->Retranslate();

    std::vector<int> after;
    for (QComboBox* box : host->findChildren<QComboBox*>())
        after.push_back(box->currentIndex());
    EXPECT_EQ(after, before);
    EXPECT_EQ(Get<QComboBox>("cbFunc1")->currentIndex(), cfPulsePeriod);
    EXPECT_EQ(Get<QComboBox>("cb1T2B")->currentIndex(), tbHour);
    // The out-of-range function 10 still has no selection, -1, after the switch.
    EXPECT_EQ(Get<QComboBox>("cbFunc5")->currentIndex(), -1);
    EXPECT_EQ(Get<QComboBox>("cbFunc6")->currentText(), "<Fern Eingang>");
    EXPECT_EQ(Get<QComboBox>("cb1T1B")->currentText(), "<min>");
    // The bar text is rebuilt from translated parts too.
    EXPECT_EQ(Get<TDescriptionBar>("pb6")->Text(), "<A>6 = <Fern> <E>6");
    EXPECT_EQ(Get<QLabel>("lblChanged1")->text(), "<Einstellungen veraendert>");
}

// ---------------------------------------------------------------- texts in the window

// The width a combo box has for the text of its closed state.
int EditFieldWidth(QComboBox* box) {
    // Asks the style for the edit field's rectangle, where the closed box shows its text; frame
    // and arrow are not part of it.
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box)
        .width();
}

// Every panel of the real, fixed-size window, in both languages, with the
// longest description, link text and list entry each function can show:
// nothing of them is cut off.
TEST(PanelTextsInTheWindow, LongestTextsAreShownInFull) {
    // Removed with its contents when it goes out of scope; the options are built on its path.
    QTemporaryDir dir;
    const TShellOptions options = test::LoopbackOptions(dir.path().toStdString());
    TShellPorts ports;
    // Messages and link scans do nothing, so the window neither blocks on a dialog nor scans for
    // links.
    ports.ShowMessage = [](const QString&, bool) {};
    ports.ScanLinks = [](TMain&) {};
    TProgram program(options, ports);
    TMain& w = program.Main();
    w.show();
    TConfigurator& c = w.Config();

    const std::vector<TChannelRec> longest = {
        // Two times of four digits, or of "min", in one bar.
        TChannelRec{{cfPulsePeriod, 0x01, 20, tb100ms, 20, tb100ms, 0, 0}},
        TChannelRec{{cfPulsePause, 0x01, 180, tbMin, 180, tbMin, 0, 0}},
        TChannelRec{{cfPulsePeriod, 0x00, 100, tbHour, 180, tbSec, 0, 0}},
        // Every input linked and negated: "A0 = /E0,1,...,7", "... /E7".
        TChannelRec{{cfDirect, 0xFF, 0, tbSec, 0, tbSec, 0, 255}},
        TChannelRec{{cfOnDelay, 0x80, 20, tb100ms, 0, tbSec, 0, 255}},
        TChannelRec{{cfOffDelay, 0x80, 180, tbMin, 0, tbSec, 0, 0}},
        TChannelRec{{cfOnWiper, 0x80, 20, tb100ms, 0, tbSec, 0, 255}},
        TChannelRec{{cfOffWiper, 0x80, 180, tbMin, 0, tbSec, 0, 0}},
        TChannelRec{{cfRemote, 0x00, 0, tbSec, 0, tbSec, 0, 0}},
        TChannelRec{{kChannelFuncCount, 0x00, 0, tbSec, 0, tbSec, 0, 0}},
    };
    for (const char* language : {"mnGerman", "mnEnglish"}) {
        // Languages are switched through the window's own menu actions, found by object name.
        w.findChild<QAction*>(QString::fromLatin1(language))->trigger();
        // Checks that the switch took effect before anything is measured, by the text of the
        // on-delay entry.
        ASSERT_EQ(program.ChannelPanels().Panel(0)->cbFunc()->itemText(cfOnDelay),
                  std::string_view(language) == "mnGerman" ? "Einschaltverzögerung" : "On-delay");
        for (const TChannelRec& rec : longest) {
            // Every panel gets the same record, so each record is measured in all panels at once.
            c.EditModel().Channels.fill(rec);
            w.Handle([&] {
                c.Hooks->RefreshAllChannelPanels(c);
                UpdateChangedState(c); // every panel shows its changed marker
            });
            // Handles pending events so the refreshed texts and layout are in place before any
            // size is measured.
            QApplication::processEvents();
            for (int n = 0; n < kChannelCount; ++n) {
                QtChannelPanel* panel = program.ChannelPanels().Panel(n);
                ASSERT_NE(panel, nullptr);
                SCOPED_TRACE(std::string(language) + " panel " + std::to_string(n) + ": " +
                             panel->pb()->Text().toStdString());

                TDescriptionBar* bar = panel->pb();
                ASSERT_FALSE(bar->Text().isEmpty());
                const QStringList lines = bar->Lines();
                // Joining the wrapped lines with single spaces must give the text back, so
                // wrapping breaks only at spaces and drops nothing.
                EXPECT_EQ(lines.join(u' '), bar->Text());
                // All lines together must fit the bar's text rectangle in height, and each line
                // must fit it in width.
                EXPECT_LE(lines.size() * bar->fontMetrics().lineSpacing(),
                          bar->TextRect().height());
                for (const QString& line : lines)
                    EXPECT_LE(bar->fontMetrics().horizontalAdvance(line), bar->TextRect().width())
                        << line.toStdString();

                EXPECT_FALSE(panel->lblChanged()->text().isEmpty());
                // The input label and the changed marker must each show their whole text.
                for (QLabel* label : {static_cast<QLabel*>(panel->lblE()), panel->lblChanged()}) {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                              label->contentsRect().width())
                        << label->text().toStdString();
                }

                for (QComboBox* box :
                     {panel->cbFunc(), panel->cbTB(TTimeSlot::T1), panel->cbTB(TTimeSlot::T2)}) {
                    // The open list takes its width when it opens.
                    box->showPopup();
                    for (int i = 0; i < box->count(); ++i) {
                        const int width = box->fontMetrics().horizontalAdvance(box->itemText(i));
                        // Each entry must fit both the closed box's edit field and the open list's
                        // minimum width.
                        EXPECT_LE(width, EditFieldWidth(box)) << box->itemText(i).toStdString();
                        EXPECT_LE(width, box->view()->minimumWidth())
                            << box->itemText(i).toStdString();
                    }
                    box->hidePopup();
                }
            }
        }
    }
}

// ---------------------------------------------------------------- watchdog

TEST(WatchdogWidgets, ButtonLooksDisabledUntilTheModuleSupportsIt) {
    TConfigurator c;
    QPushButton btnWD;
    QAction mnSetWD;
    TWatchdogUi ui(c, &btnWD, &mnSetWD);
    // A default configurator leaves the watchdog button disabled.
    ASSERT_FALSE(btnWD.isEnabled());
    // Red "OFF" for the enabled look; the style's grey while disabled.
    EXPECT_EQ(btnWD.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(btnWD.palette().color(QPalette::Disabled, QPalette::ButtonText),
              QApplication::palette(&btnWD).color(QPalette::Disabled, QPalette::ButtonText));
}

TEST(WatchdogWidgets, ButtonOpensTheDialogAndSendsItsSetting) {
    TConfigurator c;
    test::RecordingTransport wire;
    c.SetTransport(wire);
    c.EditLink().LinkKind = lkSerial;
    // A serial link is open, a module is identified and the watchdog controls are enabled, so the
    // button can open the dialog.
    c.EditFlags().LinkOpen = c.EditFlags().ModuleIdentified = true;
    c.View.btnWDEnabled = c.View.mnSetWDEnabled = true;
    QPushButton btnWD;
    // Checkable, so the test can see it become checked once a watchdog is set.
    btnWD.setCheckable(true);
    QAction mnSetWD;
    TWatchdogUi ui(c, &btnWD, &mnSetWD);
    EXPECT_EQ(btnWD.text(), "WatchDog\nOFF");

    QString captionWhileOpen;
    bool pingEnabled = true;
    // The dialog runs modally inside the click below. A zero timer fires inside its event loop, so
    // the test can act on the open dialog from there.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        captionWhileOpen = btnWD.text();
        // Two up steps give the stored value 10, which the dialog shows as "1.0 sec".
        QTest::mouseClick(dlg->findChild<QToolButton*>("spinWDUp"), Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QToolButton*>("spinWDUp"), Qt::LeftButton);
        // Output 3 is bit 0x08 of the stored mask.
        QTest::mouseClick(dlg->findChild<QCheckBox*>("cgOut3"), Qt::LeftButton);
        pingEnabled = dlg->findChild<QCheckBox*>("cbPing")->isEnabled();
        EXPECT_EQ(dlg->findChild<QLineEdit*>("edWD")->text(), "1.0 sec");
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnSetWD"), Qt::LeftButton);
    });
    QTest::mouseClick(&btnWD, Qt::LeftButton);

    // While the dialog is open, the caption differs from the last value.
    EXPECT_EQ(captionWhileOpen, "Watchdog\n???");
    EXPECT_FALSE(pingEnabled);
    EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{10, 0x08, false}));
    // The whole serial text sent for the setting is compared at once.
    EXPECT_EQ(wire.Joined(), "d@J@H\r");
    EXPECT_EQ(btnWD.text(), "WatchDog\n1.0 sec");
    EXPECT_TRUE(btnWD.isChecked());

    // The menu entry opens it too; Cancel sends nothing.
    wire.sent.clear();
    // Opened through the menu action this time; Cancel sends nothing and the caption keeps the
    // last value.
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
