/*
 * Checks how terminal names and wire labels follow the module's output kind and the translator. It
 * also checks how replies passed to DispatchReply rebuild the configurator's view, and how label
 * edits and the clear and default buttons change the model and the view. Each test builds its own
 * TConfigurator, edits the model through EditModel and then reads the View fields back. Order
 * matters, because some edits only show once a later reply rebuilds the view.
 */
#include <gtest/gtest.h>

#include <map>

#include "protocol/dispatcher.h"
#include "protocol/wiring_view.h"

using namespace klv;

namespace {
// Maps four label fragments to English and returns any other id unchanged, so untranslated parts
// of a label still appear as given.
class English : public ITranslator {
  public:
    std::string Translate(std::string_view id) const override {
        // std::less<> makes the map transparent, so find takes the string_view directly without
        // building a std::string first.
        static const std::map<std::string, std::string, std::less<>> t{
            {"Us (Relais)", "Us (relay)"},
            {"Ausgang", "Output"},
            {"Eingang", "Input"},
            {"Ub (Logik)", "Ub (logic)"}};
        const auto it = t.find(id);
        return it == t.end() ? std::string(id) : it->second;
    }
};
} // namespace

TEST(Wiring, TerminalNamesByOutputKind) {
    const auto l = TerminalNames('L');
    const auto r = TerminalNames('R');
    const auto other = TerminalNames(' ');
    // Outputs use terminals 4 to 19 in plus and minus pairs, so index 19 is output (19-4)/2 = 7,
    // minus; with 'R' both terminals of a pair share one name.
    EXPECT_EQ(l[4], "O0+");
    EXPECT_EQ(l[5], "O0-");
    EXPECT_EQ(l[19], "O7-");
    EXPECT_EQ(r[4], "O0");
    EXPECT_EQ(r[5], "O0");
    // Any kind other than 'L', here a blank, gets the same names as 'R'.
    EXPECT_EQ(r, other);
    for (const auto* names : {&l, &r}) {
        EXPECT_EQ((*names)[0], "Ub+");
        EXPECT_EQ((*names)[3], "Us-");
        EXPECT_EQ((*names)[20], "I0+");
        EXPECT_EQ((*names)[35], "I7-");
        for (const auto& n : *names)
            EXPECT_LE(n.size(), kTerminalNameMax);
    }
}

TEST(Wiring, DefaultLabels) {
    const IdentityTranslator german;
    const auto l = MakeDefaultWireLabels('L', german);
    EXPECT_EQ(l[0], "Ub (Logik) +");
    EXPECT_EQ(l[1], "Ub (Logik) -");
    EXPECT_EQ(l[2], "Us (Last) +");
    EXPECT_EQ(MakeDefaultWireLabels(' ', german)[3], "Us (2) -");
    // Both terminals of an output share one label, while input labels from index 20 end in + or -:
    // index 35 is input (35-20)/2 = 7, minus.
    EXPECT_EQ(l[4], "Ausgang Bit 0");
    EXPECT_EQ(l[5], "Ausgang Bit 0");
    EXPECT_EQ(l[20], "Eingang Bit 0 +");
    EXPECT_EQ(l[35], "Eingang Bit 7 -");
    const auto e = MakeDefaultWireLabels('R', English());
    EXPECT_EQ(e[2], "Us (relay) +");
    EXPECT_EQ(e[3], "Us (relay) -");
    EXPECT_EQ(e[21], "Input Bit 0 -");
}

TEST(Wiring, UserLabelsOnlyWithTheFlagAndAKnownKind) {
    TConfigurator c;
    c.SetDefaultWireLabels(MakeDefaultWireLabels('L', *c.Tr));
    c.EditModel().WireLabels[8] = "Pumpe 3";
    c.EditModel().UseUserLabels = false;
    DispatchReply(c, "ULKE-20"); // a module reports its type: the view is rebuilt
    // Index 8 is output (8-4)/2 = 2, plus; with UseUserLabels false the shown wire label is the
    // default even though the model holds a user label.
    EXPECT_EQ(c.View.lblCon[8], "O2+");
    EXPECT_EQ(c.View.lblWire[8], "Ausgang Bit 2");
    c.EditModel().UseUserLabels = true;
    DispatchReply(c, "ULKE-20");
    EXPECT_EQ(c.View.lblWire[8], "Pumpe 3");
    EXPECT_EQ(c.View.sgWireLabel[8], "Pumpe 3");
    DispatchReply(c, "UXKE-20"); // unknown kind: always the defaults
    EXPECT_EQ(c.View.lblWire[8], "Ausgang Bit 2");

    // Clearing turns the flag off and empties the grid; the shown label stays empty only until the
    // next reply rebuilds the view from the defaults.
    btnClearLabelClick(c);
    EXPECT_FALSE(c.Model.UseUserLabels);
    EXPECT_EQ(c.View.lblWire[8], "");
    EXPECT_EQ(c.View.sgWireLabel[0], "");
    DispatchReply(c, "ULKE-20");
    EXPECT_EQ(c.View.lblWire[8], "Ausgang Bit 2");

    c.EditModel().UseUserLabels = true;
    btnDefaultLabelClick(c);
    EXPECT_FALSE(c.Model.UseUserLabels);
    EXPECT_EQ(c.View.sgWireLabel, c.DefaultWireLabels);
}

TEST(Wiring, TypingShowsTheLabelAtOnceCutToTwentyCharacters) {
    TConfigurator c;
    sgWireLabelEditChange(c, 8, "Pumpe 3");
    EXPECT_EQ(c.View.lblWire[8], "Pumpe 3");
    EXPECT_EQ(c.View.sgWireLabel[8], "Pumpe 3");
    // Twenty characters, not bytes: an umlaut is not split.
    const std::string umlauts = "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
                                "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
                                "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4xyz";
    sgWireLabelEditChange(c, 35, umlauts);
    // Twenty two-byte characters fill the first 40 bytes, so the cut drops only "xyz".
    EXPECT_EQ(c.View.lblWire[35], umlauts.substr(0, 40));
    // Indices outside 0..35 are not written; the test only requires these calls to return without
    // effect.
    sgWireLabelEditChange(c, 36, "out of range"); // ignored
    sgWireLabelEditChange(c, -1, "out of range");
}

TEST(Wiring, AnInputReplyOfFiveLightsInputsZeroAndTwoOnly) {
    TConfigurator c;
    c.View.ledI.fill(true);
    // 0x05 has only bits 0 and 2 set, and lighting every LED first shows that the reply also
    // switches the other six off.
    DispatchReply(c, "I@E"); // 0x05
    const std::array<bool, 8> lit{true, false, true, false, false, false, false, false};
    EXPECT_EQ(c.View.ledI, lit);
    EXPECT_TRUE(c.View.ledUb);
}
