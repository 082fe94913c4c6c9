// The channel panels without widgets: what a panel shows for a record, and
// what the panel events do to the working block.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editing/channel_panel.h"
#include "link/virtual_clock.h"
#include "link/waits.h"
#include "protocol/dispatcher.h"
#include "protocol/timers.h"
#include "support/editor_hooks.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

// Packs the bytes of a channel record in the order function, input mask, T1, T1 base, T2, T2 base,
// a byte that stays 0, negation. T2 defaults to 0 under tbSec and negation to 0, so one-time
// functions need only four arguments. Each value is cast to std::uint8_t: 255 for negation arrives
// as 255, and anything above 255 would wrap.
TChannelRec Rec(int func, int mask, int t1, int t1b, int t2 = 0, int t2b = tbSec, int negate = 0) {
    TChannelRec r;
    r.b = {static_cast<std::uint8_t>(func),
           static_cast<std::uint8_t>(mask),
           static_cast<std::uint8_t>(t1),
           static_cast<std::uint8_t>(t1b),
           static_cast<std::uint8_t>(t2),
           static_cast<std::uint8_t>(t2b),
           0,
           static_cast<std::uint8_t>(negate)};
    return r;
}

// Marks every translated text, so that a test sees which texts went through
// the translation layer.
class MarkingTranslator final : public ITranslator {
  public:
    // Wraps each id in angle brackets and leaves the rest alone, so "Puls" becomes "<Puls>" while
    // numbers and separators stay plain, as the language test below expects for "<Puls> = 5<min>".
    std::string Translate(std::string_view id) const override {
        return "<" + std::string(id) + ">";
    }
};

// The member order matters: c is declared first because editor and hooks take it by reference in
// their initialisers, and members are built in declaration order.
class ChannelPanels : public ::testing::Test {
  protected:
    // A freshly built editor blocks panel refreshes, and spin changes then reach no record (see
    // the blocked-refresh test); this first reset lifts that, so the edits in each test reach the
    // working block.
    ChannelPanels() { editor.ResetChannelPanels(); }

    // A record arrives and is shown, as after loading a file.
    const TChannelPanelState& Show(int n, const TChannelRec& rec) {
        // The record goes in through EditModel(); the refresh may then change its input mask (an
        // empty mask under cfDirect takes the channel's own input). The returned reference points
        // into the editor, so a later Show of the same channel changes what it shows.
        c.EditModel().Channels[n] = rec;
        NormaliseAndRefreshChannel(c, n);
        return editor.Panel(n);
    }

    TConfigurator c;
    TChannelEditor editor{c};
    test::EditorHooks hooks{c, editor};
};

// ---------------------------------------------------------------- descriptions

struct DescriptionCase {
    // Names the case for SCOPED_TRACE, so a failure shows which row broke.
    const char* name;
    int channel;
    TChannelRec rec;
    std::string text;
    // The progress bar's range and fill expected for the record.
    int barMax, barPos;
    // The mask expected after the refresh; every other byte must come back unchanged.
    int maskAfter;
};

// Worked bars: pulse 5 sec, pause 15 sec gives 5/(5+15) = 25; pulse 5, period 15 gives 5/15 = 33;
// 1 min against 2000 ms gives 60000/62000 = 96, rounded down. 100 h is 360000000 ms, and taking a
// percentage of that goes past 32 bits, yet the bar still shows 100/101 = 99.
TEST_F(ChannelPanels, DescriptionTextAndBarFollowTheRecord) {
    const DescriptionCase cases[] = {
        {"fresh default", 0, DefaultChannelRec(), "keine E/A Verbindung", 100, 0, 0},
        {"direct, empty mask takes own input", 3, Rec(cfDirect, 0, 0, tbSec), "A3 = E3", 100, 0,
         0x08},
        {"direct keeps a given mask", 3, Rec(cfDirect, 0x81, 0, tbSec), "A3 = E0,7", 100, 0, 0x81},
        {"direct negated, two inputs", 0, Rec(cfDirect, 0x22, 0, tbSec, 0, tbSec, 255),
         "A0 = /E1,5", 100, 0, 0x22},
        {"remote forces own input", 5, Rec(cfRemote, 0x04, 0, tbSec), "A5 = Fern E5", 100, 0, 0x20},
        {"on-delay", 1, Rec(cfOnDelay, 0x02, 5, tbSec), "Verzoegerung = 5sec", 100, 90, 0x02},
        {"off-delay in ms", 1, Rec(cfOffDelay, 0x02, 15, tb100ms), "Nachlauf = 1500ms", 100, 10,
         0x02},
        {"wiper: bar up to the spin maximum", 6, Rec(cfOnWiper, 0x40, 20, tbMin), "Impuls = 20min",
         180, 20, 0x40},
        {"pulse/pause", 4, Rec(cfPulsePause, 0x10, 5, tbSec, 15, tbSec),
         "Puls = 5sec, Pause = 15sec", 100, 25, 0x10},
        {"pulse/period", 4, Rec(cfPulsePeriod, 0x10, 5, tbSec, 15, tbSec),
         "Puls = 5sec, Periode = 15sec", 100, 33, 0x10},
        {"pulse/pause, free running", 4, Rec(cfPulsePause, 0, 5, tbSec, 15, tbSec),
         "Puls = 5sec, Pause = 15sec", 100, 25, 0},
        {"100 h against 1 h, past 32 bits", 2, Rec(cfPulsePause, 0, 100, tbHour, 1, tbHour),
         "Puls = 100h, Pause = 1h", 100, 99, 0},
        {"mixed units", 2, Rec(cfPulsePause, 0, 1, tbMin, 20, tb100ms),
         "Puls = 1min, Pause = 2000ms", 100, 96, 0},
        {"pulse longer than its period fills the bar", 2,
         Rec(cfPulsePeriod, 0, 10, tbSec, 5, tbSec), "Puls = 10sec, Periode = 5sec", 100, 100, 0},
        {"function above 8", 7, Rec(9, 0x80, 5, tbSec), "Daten fehlerhaft", 100, 0, 0x80},
        {"used base above 3", 7, Rec(cfOnDelay, 0x80, 5, 4), "Daten fehlerhaft", 100, 0, 0x80},
        {"pulse with T2 base above 3", 7, Rec(cfPulsePause, 0, 5, tbSec, 5, 7), "Daten fehlerhaft",
         100, 0, 0},
        {"unused base above 3 is no fault", 7, Rec(cfOnDelay, 0x80, 5, tbSec, 5, 9),
         "Verzoegerung = 5sec", 100, 90, 0x80},
    };
    // All cases share one fixture, so each row must set its whole record; a row that relied on an
    // earlier row's channel would hide a fault.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const TChannelPanelState& st = Show(k.channel, k.rec);
        EXPECT_EQ(st.Description, k.text);
        EXPECT_EQ(st.BarMaximum, k.barMax);
        EXPECT_EQ(st.BarPosition, k.barPos);
        TChannelRec expected = k.rec;
        // InputMask() is assignable, so the expected record is the input with only its mask
        // replaced.
        expected.InputMask() = static_cast<std::uint8_t>(k.maskAfter);
        EXPECT_EQ(c.Model.Channels[k.channel], expected) << "only the input mask may change";
    }
}

// Function 9 leaves the function box empty (-1) and both times at 0. A bad base (4) still selects
// the function and empties only the T1 unit.
TEST_F(ChannelPanels, FaultyDataShowsNoSelectionAndZeroTimes) {
    const TChannelPanelState& func9 = Show(2, Rec(9, 0, 5, tbSec, 5, tbSec));
    EXPECT_EQ(func9.FuncIndex, -1);
    EXPECT_EQ(func9.T1.Shown, 0);
    EXPECT_EQ(func9.T2.Shown, 0);

    const TChannelPanelState& base4 = Show(3, Rec(cfOnDelay, 0x08, 5, 4));
    EXPECT_EQ(base4.FuncIndex, cfOnDelay);
    EXPECT_EQ(base4.T1.UnitIndex, -1);
    EXPECT_EQ(base4.T1.Shown, 0);
}

// The first Show enables both times under pulse/pause; the second, with function 12, must leave
// those states standing, so the order of the two calls is the point of the test.
TEST_F(ChannelPanels, FunctionAboveEightLeavesTheEnableStatesAsTheyWere) {
    Show(1, Rec(cfPulsePause, 0, 5, tbSec, 5, tbSec));
    const TChannelPanelState& st = Show(1, Rec(12, 0x06, 5, tbSec, 5, tbSec));
    EXPECT_TRUE(st.T1.Enabled);
    EXPECT_TRUE(st.T2.Enabled);
    EXPECT_EQ(st.InputMode, TInputGroupMode::NoneOrOne);
    // The input buttons still show the mask.
    EXPECT_TRUE(st.Inputs[1].Down && st.Inputs[2].Down && st.Inputs[0].Enabled);
}

// ---------------------------------------------------------------- function rules

struct RuleCase {
    int func;
    TInputGroupMode mode;
    bool t1, t2;
    TPanelColor t1Color, t2Color;
    std::uint8_t enabledButtons;
    std::string label;
};

// Every row uses channel 5 with mask 0x04, so the remote row shows that only the own input, bit 5
// (0x20), stays usable whatever mask the record brings.
TEST_F(ChannelPanels, EachFunctionSetsInputsTimesAndColours) {
    using C = TPanelColor;
    using M = TInputGroupMode;
    const RuleCase cases[] = {
        {cfNone, M::Disabled, false, false, C::ButtonFace, C::ButtonFace, 0x00, ""},
        {cfDirect, M::OneOfEight, false, false, C::ButtonFace, C::ButtonFace, 0xFF,
         "gesteuert von Eingang"},
        {cfOnDelay, M::OneOfEight, true, false, C::LightOrange, C::ButtonFace, 0xFF,
         "gesteuert von Eingang"},
        {cfOffWiper, M::OneOfEight, true, false, C::LightOrange, C::ButtonFace, 0xFF,
         "gesteuert von Eingang"},
        {cfPulsePeriod, M::NoneOrOne, true, true, C::LightOrange, C::InfoBk, 0xFF,
         "gesteuert von Eingang"},
        {cfRemote, M::OwnInputOnly, false, false, C::ButtonFace, C::ButtonFace, 0x20,
         "gesteuert von Fern-Eingang"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.func);
        const TChannelPanelState& st = Show(5, Rec(k.func, 0x04, 5, tbSec, 5, tbSec));
        EXPECT_EQ(st.InputMode, k.mode);
        EXPECT_EQ(st.T1.Enabled, k.t1);
        EXPECT_EQ(st.T2.Enabled, k.t2);
        EXPECT_EQ(st.T1.Color, k.t1Color);
        EXPECT_EQ(st.T2.Color, k.t2Color);
        std::uint8_t enabled = 0;
        // Gathers the enabled buttons into a bit mask: only Inputs[5] enabled gives 1 << 5 = 0x20.
        for (int i = 0; i < kChannelCount; ++i)
            if (st.Inputs[i].Enabled)
                enabled = static_cast<std::uint8_t>(enabled | (1u << i));
        EXPECT_EQ(enabled, k.enabledButtons);
        EXPECT_EQ(st.InputLabelText, k.label);
    }
    // These two checks see the panel left by the last row, cfRemote: its own input, 5, is drawn in
    // fuchsia and emphasised.
    EXPECT_EQ(editor.Panel(5).Inputs[5].TextColor, TPanelColor::Fuchsia);
    EXPECT_TRUE(editor.Panel(5).Inputs[5].Emphasised);
}

// Mask 0x0A holds inputs 1 and 3 with negation on. The label names only /E3, E3 turns green and E1
// is emphasised, while E2, outside the mask, keeps the plain text colour.
TEST_F(ChannelPanels, NegationLooksOnLabelAndLinkedButtons) {
    const TChannelPanelState& st = Show(0, Rec(cfDirect, 0x0A, 0, tbSec, 0, tbSec, 255));
    EXPECT_TRUE(st.Negated);
    EXPECT_EQ(st.InputLabelText, "gesteuert von Eingang /E3");
    EXPECT_EQ(st.Inputs[3].TextColor, TPanelColor::Green);
    EXPECT_TRUE(st.Inputs[1].Emphasised);
    EXPECT_EQ(st.Inputs[2].TextColor, TPanelColor::WindowText);
}

// Off-delay swaps fill and base colours compared with on-delay for the same times.
TEST_F(ChannelPanels, OffDelayInvertsTheBarColours) {
    const TChannelPanelState& on = Show(0, Rec(cfOnDelay, 1, 5, tbSec));
    EXPECT_EQ(on.BarFill, TPanelColor::LightOrange);
    EXPECT_EQ(on.BarBase, TPanelColor::InfoBk);
    const TChannelPanelState& off = Show(0, Rec(cfOffDelay, 1, 5, tbSec));
    EXPECT_EQ(off.BarFill, TPanelColor::InfoBk);
    EXPECT_EQ(off.BarBase, TPanelColor::LightOrange);
}

// ---------------------------------------------------------------- times

TEST_F(ChannelPanels, TimeRangeFollowsTheBase) {
    // min, max, step and page step expected for each T2 base; tb100ms counts in milliseconds, 100
    // to 2000 in steps of 100.
    struct {
        int base, min, max, step, page;
    } const cases[] = {{tb100ms, 100, 2000, 100, 500},
                       {tbSec, 1, 180, 1, 10},
                       {tbMin, 1, 180, 1, 10},
                       {tbHour, 1, 100, 1, 10}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.base);
        const TTimeControlState& t2 = Show(4, Rec(cfPulsePause, 0, 1, tbSec, 1, k.base)).T2;
        EXPECT_EQ(t2.Minimum, k.min);
        EXPECT_EQ(t2.Maximum, k.max);
        EXPECT_EQ(t2.Step, k.step);
        EXPECT_EQ(t2.PageStep, k.page);
    }
    // An unknown base leaves the range as it was.
    EXPECT_EQ(Show(4, Rec(cfPulsePause, 0, 1, tbSec, 1, 5)).T2.Maximum, 100);
}

// Switching T1 from sec to 100 ms keeps the stored 5 and shows it as 5 × 100 = 500 ms.
TEST_F(ChannelPanels, UnitSwitchKeepsTheValueWithinTheNewRange) {
    Show(0, Rec(cfOnDelay, 1, 5, tbSec));
    editor.cbT1BSelect(0, tb100ms);
    EXPECT_EQ(c.Model.Channels[0].T1Value(), 5);
    EXPECT_EQ(editor.Panel(0).T1.Shown, 500);
    EXPECT_EQ(editor.Panel(0).Description, "Verzoegerung = 500ms");

    // 180 sec has no place under "h": the panel shows the maximum, and the
    // record takes what the panel shows.
    Show(1, Rec(cfOnDelay, 2, 180, tbSec));
    // 180 exceeds the hour maximum of 100, so the panel shows 100 and writes 100 with tbHour back
    // into the record.
    editor.cbT1BSelect(1, tbHour);
    EXPECT_EQ(editor.Panel(1).T1.Shown, 100);
    EXPECT_EQ(editor.Panel(1).Description, "Verzoegerung = 100h");
    EXPECT_EQ(c.Model.Channels[1].T1Value(), 100);
    EXPECT_EQ(c.Model.Channels[1].T1Base(), tbHour);
}

// Spin values are taken as shown: 1500 under tb100ms is stored as 1500 / 100 = 15, while 42 under
// tbSec is stored as 42.
TEST_F(ChannelPanels, SpinChangesStoreTheShownNumber) {
    Show(2, Rec(cfPulsePause, 0, 5, tbSec, 5, tb100ms));
    editor.seT1Change(2, 42);
    editor.seT2Change(2, 1500);
    EXPECT_EQ(c.Model.Channels[2].T1Value(), 42);
    EXPECT_EQ(c.Model.Channels[2].T2Value(), 15);
    EXPECT_EQ(editor.Panel(2).Description, "Puls = 42sec, Pause = 1500ms");
}

// The reply is "Z", the channel number and the nibble-encoded record. T1 = 0 lies below the tbSec
// minimum of 1, so the spin shows 1 while the record keeps 0, and the channel is not marked
// changed.
TEST_F(ChannelPanels, ReceivedTimesOutOfRangeAreShownAtTheBoundButKept) {
    // A Z reply: channel 3, on-delay, input E3, T1 0 sec.
    DispatchReply(c, "Z3" + EncodeNibbles(Rec(cfOnDelay, 0x08, 0, tbSec)));
    EXPECT_EQ(editor.Panel(3).T1.Shown, 1);
    EXPECT_EQ(c.Model.Channels[3].T1Value(), 0);
    EXPECT_FALSE(c.Model.ChannelChanged(3));
    EXPECT_EQ(c.View.Panels[3].lblChanged, "");
}

// Showing a cfNone record after 180 min must load 1 sec into the disabled T1 control rather than
// leave 180 min standing.
TEST_F(ChannelPanels, UnusedTimesShowTheRecordNotWhatWasThereBefore) {
    Show(5, Rec(cfPulsePause, 0x01, 180, tbMin));
    const auto& st = Show(5, Rec(cfNone, 0, 1, tbSec));
    EXPECT_FALSE(st.T1.Enabled);
    EXPECT_EQ(st.T1.Shown, 1);
    EXPECT_EQ(st.T1.UnitIndex, tbSec);
}

// A separate configurator and editor are used because the fixture's editor has already been reset;
// only a new editor still has refreshes blocked.
TEST_F(ChannelPanels, SpinChangesWhilePanelRefreshIsBlockedReachNoRecord) {
    TConfigurator fresh;
    fresh.EditModel().Channels[0] = Rec(cfOnDelay, 1, 0, tbSec);
    const TChannelBlock before = fresh.Model.Channels;
    TChannelEditor starting{fresh};
    test::EditorHooks startingHooks{fresh, starting};
    ASSERT_TRUE(starting.PanelRefreshBlocked());
    starting.seT1Change(0, 7);
    starting.seT2Change(0, 7);
    EXPECT_EQ(fresh.Model.Channels, before);

    // The first ResetChannelPanels shows the block without touching a time.
    starting.ResetChannelPanels();
    // The first reset must show the block without writing a time back, or a clamped or default
    // spin value would alter the record.
    EXPECT_FALSE(starting.PanelRefreshBlocked());
    EXPECT_EQ(fresh.Model.Channels, before);
    starting.seT1Change(0, 7);
    EXPECT_EQ(fresh.Model.Channels[0].T1Value(), 7);
}

// ---------------------------------------------------------------- input buttons and negation

TEST_F(ChannelPanels, InputButtonsFollowTheirGroup) {
    // maskAfter is the mask after one click on input `click`; label is the input caption expected
    // afterwards.
    struct {
        const char* name;
        TChannelRec rec;
        int click;
        int maskAfter;
        std::string label;
    } const cases[] = {
        {"one-of-eight: another input replaces", Rec(cfDirect, 0x22, 0, tbSec), 3, 0x08,
         "gesteuert von Eingang"},
        {"one-of-eight: pressed one stays", Rec(cfOnDelay, 0x08, 5, tbSec), 3, 0x08,
         "gesteuert von Eingang"},
        {"none-or-one: release the only one", Rec(cfPulsePause, 0x08, 5, tbSec, 15, tbSec), 3, 0x00,
         ""},
        {"none-or-one: press one", Rec(cfPulsePause, 0x00, 5, tbSec, 15, tbSec), 6, 0x40,
         "gesteuert von Eingang"},
        {"remote: nothing changes", Rec(cfRemote, 0x08, 0, tbSec), 3, 0x08,
         "gesteuert von Fern-Eingang"},
        {"no function: disabled", Rec(cfNone, 0, 0, tbSec), 1, 0x00, ""},
    };
    // All rows reuse channel 3; each loads its own record first, so no row depends on the one
    // before it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Show(3, k.rec);
        editor.btnEClick(3, k.click);
        EXPECT_EQ(c.Model.Channels[3].InputMask(), k.maskAfter);
        EXPECT_EQ(editor.Panel(3).InputLabelText, k.label);
        for (int i = 0; i < kChannelCount; ++i)
            EXPECT_EQ(editor.Panel(3).Inputs[i].Down, ((k.maskAfter >> i) & 1) != 0) << i;
    }
    // The free-running clock still describes both times.
    Show(3, Rec(cfPulsePause, 0x08, 5, tbSec, 15, tbSec));
    editor.btnEClick(3, 3);
    EXPECT_EQ(editor.Panel(3).Description, "Puls = 5sec, Pause = 15sec");
}

// The label click toggles negation only under functions that use inputs; under cfNone and cfRemote
// any value, even 255, is cleared to 0.
TEST_F(ChannelPanels, NegationClickTogglesOnlyWhereInputsCount) {
    struct {
        TChannelRec rec;
        int negateAfter;
    } const cases[] = {
        {Rec(cfNone, 0, 0, tbSec, 0, tbSec, 255), 0},
        {Rec(cfRemote, 0x01, 0, tbSec, 0, tbSec, 255), 0},
        {Rec(cfRemote, 0x01, 0, tbSec), 0},
        {Rec(cfDirect, 0x22, 0, tbSec), 255},
        {Rec(cfDirect, 0x22, 0, tbSec, 0, tbSec, 1), 0}, // any non-zero value is "on"
    };
    // Each row shows its record on channel 0 and clicks the label once; negateAfter is the byte
    // afterwards.
    for (const auto& k : cases) {
        Show(0, k.rec);
        editor.lblEClick(0);
        EXPECT_EQ(c.Model.Channels[0].Negate(), k.negateAfter);
        EXPECT_EQ(editor.Panel(0).Negated, k.negateAfter != 0);
    }
    // After the loop, channel 0 is the last row's record (direct, inputs 1 and 5, negation off),
    // so one more click must put the slash back.
    EXPECT_EQ(editor.Panel(0).Description, "A0 = E1,5");
    editor.lblEClick(0);
    EXPECT_EQ(editor.Panel(0).Description, "A0 = /E1,5");
}

// ---------------------------------------------------------------- changed state

TEST_F(ChannelPanels, ChangingAChannelAndBackClearsTheMarkerAndTheWriteButton) {
    // The fixture's records start equal to the module's, so one edit marks channel 2 alone and
    // turns the write button red with a question mark.
    editor.cbFuncSelect(2, cfRemote);
    EXPECT_EQ(c.View.Panels[2].lblChanged, "Einstellungen veraendert");
    EXPECT_EQ(c.View.Panels[1].lblChanged, "");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben ?");
    EXPECT_EQ(c.View.btnWriteConfigColor, TColor::Red);

    // Going back to cfNone also resets the mask to 0, so the record equals the module's again and
    // both marks disappear.
    editor.cbFuncSelect(2, cfNone); // the mask goes back to 0 with it
    EXPECT_EQ(c.Model.Channels[2], c.Model.ModuleChannels[2]);
    EXPECT_EQ(c.View.Panels[2].lblChanged, "");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben");
    EXPECT_EQ(c.View.btnWriteConfigColor, TColor::Default);
}

// Each edit starts from equal working and module records for channel 4, redrawn through c.Hooks,
// so the change the edit makes is the only difference.
TEST_F(ChannelPanels, EveryEditMarksItsChannel) {
    struct {
        const char* name;
        void (*edit)(TChannelEditor&);
    } const edits[] = {
        {"function", [](TChannelEditor& e) { e.cbFuncSelect(4, cfOnDelay); }},
        {"T1 unit", [](TChannelEditor& e) { e.cbT1BSelect(4, tbMin); }},
        {"T2 unit", [](TChannelEditor& e) { e.cbT2BSelect(4, tbHour); }},
        {"T1", [](TChannelEditor& e) { e.seT1Change(4, 9); }},
        {"T2", [](TChannelEditor& e) { e.seT2Change(4, 9); }},
        {"input", [](TChannelEditor& e) { e.btnEClick(4, 1); }},
        {"negation", [](TChannelEditor& e) { e.lblEClick(4); }},
    };
    for (const auto& k : edits) {
        SCOPED_TRACE(k.name);
        // Setting both records to the same value clears any mark left over from the previous edit.
        c.EditModel().Channels[4] = c.EditModel().ModuleChannels[4] =
            Rec(cfPulsePause, 0x10, 5, tbSec, 5, tbSec);
        c.Hooks->RefreshChannelPanel(c, 4);
        k.edit(editor);
        EXPECT_NE(c.Model.Channels[4], c.Model.ModuleChannels[4]);
        EXPECT_EQ(c.View.Panels[4].lblChanged, "Einstellungen veraendert");
    }
}

// ---------------------------------------------------------------- language, hooks

TEST_F(ChannelPanels, LanguageSwitchTranslatesPanelsAndKeepsSelections) {
    // Channel 6 has function 11 and T1 base 6, both out of range, while its T2 base is valid; the
    // test checks that retranslation keeps exactly the valid selections.
    c.EditModel().Channels[1] = Rec(cfPulsePause, 0x02, 5, tbMin, 15, tb100ms, 255);
    c.EditModel().Channels[6] = Rec(11, 0, 5, 6, 5, tbHour);
    // Channel 0 is edited before the switch, so the changed mark and the write caption must also
    // come back translated.
    editor.cbFuncSelect(0, cfDirect);
    MarkingTranslator english;
    c.SetTranslator(english);
    editor.RetranslateChannelPanels();

    EXPECT_EQ(editor.Panel(1).FuncIndex, cfPulsePause);
    EXPECT_EQ(editor.Panel(1).T1.UnitIndex, tbMin);
    EXPECT_EQ(editor.Panel(1).T2.UnitIndex, tb100ms);
    EXPECT_EQ(editor.Panel(1).Description, "<Puls> = 5<min>, <Pause> = 1500<ms>");
    EXPECT_EQ(editor.Panel(1).InputLabelText, "<gesteuert von Eingang> /<E>1");
    EXPECT_EQ(editor.Panel(6).FuncIndex, -1);
    EXPECT_EQ(editor.Panel(6).T1.UnitIndex, -1);
    EXPECT_EQ(editor.Panel(6).T2.UnitIndex, tbHour);
    EXPECT_EQ(editor.Panel(0).Description, "<A>0 = <E>0");
    EXPECT_EQ(c.View.Panels[0].lblChanged, "<Einstellungen veraendert>");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "<Modul ueberschreiben> ?");
}

// The program's one hooks object: channel refreshes reach the panels, the
// watchdog look reaches them too, the retry timer stops on the S reply, and
// what no part takes does its plain-data part.
TEST(DisplayHooks, RouteEachRefreshToItsPart) {
    // Here the editor is wired through TDisplayHooks instead of the fixture, so this test sees how
    // refreshes are routed.
    TConfigurator c;
    test::RecordingTransport wire;
    c.SetTransport(wire);
    TDisplayHooks hooks;
    c.SetHooks(hooks);

    TChannelEditor editor{c};
    // Without this pointer, Z replies would reach no panel.
    hooks.ChannelPanels = &editor;
    std::vector<int> shown;
    editor.OnPanelShown = [&](int n) { shown.push_back(n); };
    // One Z reply for channel 2 must redraw exactly that panel.
    DispatchReply(c, "Z2" + EncodeNibbles(Rec(cfDirect, 0, 0, tbSec)));
    EXPECT_EQ(shown, std::vector<int>{2});
    EXPECT_EQ(editor.Panel(2).Description, "A2 = E2");

    // The watchdog reply reserves outputs and every panel is shown again.
    shown.clear();
    DispatchReply(c, "D@J@E");
    // Counting distinct channels allows a panel to be drawn more than once, but requires every
    // panel, all kChannelCount of them, to be drawn at least once.
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(),
              static_cast<std::size_t>(kChannelCount));
    EXPECT_TRUE(c.View.Panels[2].WatchdogReserved);

    VirtualClock clock;
    TWaits waits(clock);
    Ttim tim(c, waits);
    // The retry timer is reachable through the hooks only once Timers is set; after StartTimers it
    // runs until the S reply stops it.
    hooks.Timers = &tim;
    tim.StartTimers();
    ASSERT_TRUE(tim.RetryActive());
    DispatchReply(c, "S" + std::string(16, '@'));
    EXPECT_FALSE(tim.RetryActive());
    // Puts c's hooks back to the defaults before the local hooks, declared after c, are destroyed.
    c.SetHooks(DefaultDisplayHooks());
}

} // namespace
