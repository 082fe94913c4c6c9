// The telegram tab and the interface-settings group, offscreen: that a
// user's event reaches the editor and that the state reaches the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "editing/qt_interface_settings.h"
#include "editing/qt_telegram_tab.h"
#include "link/virtual_clock.h"

using namespace klv;

namespace {

// Looks up a child widget by its object name; a missing one is reported as a non-fatal failure
// that names it, and the null pointer is still returned to the caller.
template <class W> W* Find(QWidget& root, const char* name) {
    auto* w = root.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// Editing a cell of the real table goes through the editor, which rewrites the cell's text and
// colour: "lf" comes back as green "LF", and "300", which gives no byte, stays red.
TEST(QtTelegramTab, TypedCellsTakeTheirRulesAndTheViewRewritesThem) {
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    QWidget page;
    TTelegramTab tab(c, waits, &page, {});
    auto* grid = Find<QTableWidget>(page, "sgMessage");
    // The grid stays disabled until the telegram mode is chosen.
    EXPECT_FALSE(grid->isEnabled()); // mode "Standard"

    // Choosing the telegram radio button writes amTelegram into channel 0's Extra and unlocks the
    // grid.
    Find<QRadioButton>(page, "rbAMTel")->click();
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(c.Model.Channels[0].Extra(), amTelegram);

    grid->item(0, 0)->setText(QStringLiteral("lf"));
    grid->item(0, 1)->setText(QStringLiteral("300"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("LF"));
    EXPECT_EQ(grid->item(0, 0)->foreground().color(), QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(0xFF, 0x00, 0x00));

    // The decimal view rewrites only the counted cells: 0x0A becomes "010", and the count is 1
    // because "300" gives no byte.
    Find<QRadioButton>(page, "rbSgViewDez")->click();
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("010"));
    EXPECT_EQ(c.Model.Telegrams[0].TelegramCount, 1);

    // AskClearAll stands in for the confirmation question; answering false leaves the grid as it
    // was.
    tab.AskClearAll = [] { return false; };
    Find<QPushButton>(page, "btnSgClear")->click();
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("010"));
    tab.AskClearAll = [] { return true; };
    Find<QPushButton>(page, "btnSgClear")->click();
    // Clearing empties the grid's cells only, so the model's telegram keeps its count of 1.
    EXPECT_EQ(grid->item(0, 0)->text(), QString());
    EXPECT_EQ(c.Model.Telegrams[0].TelegramCount, 1);
}

TEST(QtInterfaceSettings, FieldsUnlockAndTakeTheInvalidEntryRule) {
    TConfigurator c;
    // The mask is set before the group is built, so the first render already shows 255 in the
    // first field.
    c.EditModel().Ethernet.NetMask = {255, 255, 255, 0};
    QGroupBox host;
    TInterfaceSettingsGroup group(c, &host, {});
    auto* nm1 = Find<QLineEdit>(host, "edNM1");
    EXPECT_EQ(nm1->text(), QStringLiteral("255"));
    EXPECT_FALSE(nm1->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(host, "btnSetFactoryIP")->isEnabled());
    // A locked field shows its state's colour, not the style's disabled
    // look, with the dark text of an enabled field: the tooltip colour
    // until the group is first unlocked, grey once it is locked again.
    const QPalette style = QApplication::palette();
    // Reads the background that a disabled field paints, which is what a locked field shows.
    const auto shown = [nm1] { return nm1->palette().color(QPalette::Disabled, QPalette::Base); };
    EXPECT_EQ(shown(), style.color(QPalette::ToolTipBase));
    EXPECT_EQ(nm1->palette().color(QPalette::Disabled, QPalette::Text),
              style.color(QPalette::Active, QPalette::Text));

    // The change button only unlocks the fields once interface settings are enabled and rendered;
    // unlocked fields turn yellow.
    group.Settings().EnableInterfaceSettings(true);
    group.Render();
    Find<QPushButton>(host, "btnChangeIP")->click();
    EXPECT_TRUE(nm1->isEnabled());
    EXPECT_EQ(nm1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x00));

    nm1->selectAll();
    // Each keystroke reaches the model at once, so 300 is stored unchecked and Send becomes
    // enabled; only editingFinished applies the entry rule, which turns the invalid mask byte into
    // 0.
    QTest::keyClicks(nm1, QStringLiteral("300"));
    EXPECT_EQ(c.Model.Ethernet.NetMask[0], 300);
    EXPECT_TRUE(Find<QPushButton>(host, "btnSendIP")->isEnabled());
    emit nm1->editingFinished();
    EXPECT_EQ(nm1->text(), QStringLiteral("0"));
    EXPECT_EQ(c.Model.Ethernet.NetMask[0], 0);

    auto* ip4 = Find<QLineEdit>(host, "edIP4");
    ip4->selectAll();
    QTest::keyClicks(ip4, QStringLiteral("0"));
    emit ip4->editingFinished();
    // The same rule turns a last IP byte of 0 into 1.
    EXPECT_EQ(ip4->text(), QStringLiteral("1"));

    Find<QCheckBox>(host, "cbDHCP")->click(); // DHCP locks the fields
    EXPECT_FALSE(nm1->isEnabled());
    EXPECT_EQ(shown(), QColor(128, 128, 128));
    EXPECT_EQ(nm1->palette().color(QPalette::Disabled, QPalette::Text),
              style.color(QPalette::Active, QPalette::Text));
}
