// The telegram grid: cell rules, grid <-> table, the views, the two
// sequences in virtual time and the automatic-message group.
#include <gtest/gtest.h>

#include "editing/telegram_editor.h"
#include "link/virtual_clock.h"
#include "protocol/dispatcher.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;

namespace {

// The MAC prefix that the link puts in front of every command; Wire and Sent() cut off this many
// characters to get the bare command.
const std::string kPrefix = "002000000001002003";

// Fills the row's cells from the left with the given texts; the remaining cells keep empty text.
TGridRow Row(std::initializer_list<const char*> texts) {
    TGridRow row{};
    std::size_t i = 0;
    for (const char* t : texts)
        row[i++].Text = t;
    return row;
}

} // namespace

// EditCell normalises typed text: names of control codes and $-hex are upper-cased, so "lf"
// becomes "LF". Named controls except SP and DEL are green, $-hex and zero-padded decimals are
// blue, and single characters keep the default colour. Any amount of blank text becomes "SP". Text
// that gives no byte stays as typed but turns red.
TEST(TelegramCells, EditingShowsTheCellsTextAndColour) {
    struct Case {
        const char* typed;
        const char* shown;
        TColor color;
    } cases[] = {
        {"lf", "LF", TColor::Green},
        {"$1b", "$1B", TColor::Blue},
        {"300", "300", TColor::Red},
        {"A", "A", TColor::Default},
        {"5", "5", TColor::Default},
        {"005", "005", TColor::Blue},
        {" ", "SP", TColor::Default},
        {"   ", "SP", TColor::Default},
        {"sp", "SP", TColor::Default},
        {"dEl", "DEL", TColor::Default},
        {"esc", "ESC", TColor::Green},
        {"xy", "xy", TColor::Red},
        {"$1g", "$1g", TColor::Red},
        {"-1", "-1", TColor::Red},
        {"\xC3\xA9", "\xC3\xA9", TColor::Default},         // e acute: one byte, 0xE9
        {"\xE2\x82\xAC", "\xE2\x82\xAC", TColor::Default}, // the euro sign: 0x80
        {"\xCE\xA9", "\xCE\xA9", TColor::Red},             // omega has no byte
        {"", "", TColor::Default},
    };
    // Each case reports the typed text, so a failure names the entry that broke.
    for (const auto& k : cases) {
        const TGridCell cell = EditCell(k.typed);
        EXPECT_EQ(cell.Text, k.shown) << k.typed;
        EXPECT_EQ(cell.Color, k.color) << k.typed;
    }
}

// A single character is its own code ("5" gives 0x35, "$" gives 0x24), and two or more digits read
// as decimal up to 255 ("05" gives 5, "256" none). A "$" followed by hex reads as hex. A malformed
// hex entry is BadHex, kept apart from NoByte because it stops a grid conversion. A single
// non-ASCII character maps to one byte when it has one (e acute to 0xE9).
TEST(TelegramCells, ByteOfACell) {
    using K = TCellByte::Kind;
    struct Case {
        const char* text;
        K kind;
        int value;
    } cases[] = {
        {"LF", K::Byte, 0x0A},       {"lf", K::Byte, 0x0A},
        {"$1B", K::Byte, 0x1B},      {"300", K::NoByte, 0},
        {"A", K::Byte, 0x41},        {"5", K::Byte, 0x35},
        {"005", K::Byte, 5},         {"05", K::Byte, 5},
        {"$05", K::Byte, 5},         {"$", K::Byte, 0x24},
        {"SP", K::Byte, 0x20},       {"DEL", K::Byte, 0x7F},
        {"NUL", K::Byte, 0},         {"US", K::Byte, 31},
        {"255", K::Byte, 255},       {"256", K::NoByte, 0},
        {"-1", K::NoByte, 0},        {"xy", K::NoByte, 0},
        {"", K::Empty, 0},           {"$1G", K::BadHex, 0},
        {"$$", K::BadHex, 0},        {"$ 1", K::BadHex, 0},
        {"\xC3\xA9", K::Byte, 0xE9}, {"\xE2\x82\xAC", K::Byte, 0x80},
        {"\xC5\x93", K::Byte, 0x9C}, {"\xCE\xA9", K::NoByte, 0},
        {"\xFF", K::NoByte, 0}, // a lone invalid UTF-8 byte
    };
    for (const auto& k : cases) {
        const TCellByte b = CellByte(k.text);
        EXPECT_EQ(b.kind, k.kind) << k.text;
        // Value carries meaning only for Kind::Byte, so it is checked for those cases alone.
        if (k.kind == K::Byte) {
            EXPECT_EQ(b.Value, k.value) << k.text;
        }
    }
}

// For all 256 values in each view, the shown text must parse back to the same byte, so ShowByte
// never produces text that CellByte cannot read.
TEST(TelegramCells, EveryByteShownInEveryViewConvertsBackToItself) {
    for (int view = 0; view < kGridViewCount; ++view) {
        for (int v = 0; v < 256; ++v) {
            const TGridCell shown = ShowByte(static_cast<std::uint8_t>(v), view);
            const TCellByte back = CellByte(shown.Text);
            ASSERT_EQ(back.kind, TCellByte::Kind::Byte) << view << " " << v;
            EXPECT_EQ(back.Value, v) << view << " " << shown.Text;
        }
    }
    // Hex view shows "$" with two upper-case digits in blue. ASCII view shows control codes by
    // name in green, except SP and DEL, and shows 0x80 as the euro sign. Decimal view pads to
    // three digits in blue.
    EXPECT_EQ(ShowByte(0x0A, gvHex), (TGridCell{"$0A", TColor::Blue}));
    EXPECT_EQ(ShowByte(0x0A, gvAscii), (TGridCell{"LF", TColor::Green}));
    EXPECT_EQ(ShowByte(0x20, gvAscii), (TGridCell{"SP", TColor::Default}));
    EXPECT_EQ(ShowByte(0x7F, gvAscii), (TGridCell{"DEL", TColor::Default}));
    EXPECT_EQ(ShowByte(0x80, gvAscii), (TGridCell{"\xE2\x82\xAC", TColor::Default}));
    EXPECT_EQ(ShowByte(7, gvDez), (TGridCell{"007", TColor::Blue}));
}

// The record is pre-filled with 0xEE to show that every unfilled position is zeroed. Each byte
// stays at its cell's column. The count is the number of cells that give a byte, so the empty cell
// and the red "300" both leave 0 and the count is 2.
TEST(TelegramRows, BytesStayAtTheirColumnWhileTheCountCountsFilledCells) {
    TTelegramRec rec;
    rec.TelegramData.fill(0xEE);
    ASSERT_FALSE(RowToTelegram(Row({"A", "", "$1B", "300"}), 0, rec));
    EXPECT_EQ(rec.TelegramCount, 2);
    EXPECT_EQ(rec.TelegramData[0], 'A');
    EXPECT_EQ(rec.TelegramData[1], 0);
    EXPECT_EQ(rec.TelegramData[2], 0x1B);
    EXPECT_EQ(rec.TelegramData[3], 0); // the red cell gives no byte
    EXPECT_EQ(rec.TelegramData[17], 0);
}

// Every record starts with count 1 and 0x99, so untouched rows can be told apart from converted
// ones.
TEST(TelegramRows, MalformedHexStopsTheConversionAndNamesTheCell) {
    TTelegramTable table{};
    for (auto& rec : table) {
        rec.TelegramCount = 1;
        rec.TelegramData[0] = 0x99;
    }
    TGridCells cells{};
    cells[0] = Row({"A"});
    cells[1] = Row({"B"});
    cells[2] = Row({"C", "D", "$Q"});
    cells[3] = Row({"E"});

    const auto error = GridToTable(cells, table);
    ASSERT_TRUE(error);
    // The error names row 2 and column 3, the column counted from 1, because "$Q" is the row's
    // third cell.
    EXPECT_EQ(*error, (TGridConversionError{2, 3}));
    EXPECT_EQ(table[0].TelegramData[0], 'A'); // converted before the bad row
    EXPECT_EQ(table[1].TelegramData[0], 'B');
    EXPECT_EQ(table[2].TelegramCount, 1); // the bad row is not half converted
    EXPECT_EQ(table[2].TelegramData[0], 0x99);
    EXPECT_EQ(table[3].TelegramData[0], 0x99); // rows after it keep their record

    // This variant converts every row except the bad one, so row 3 takes 'E' and the empty row 4
    // gets count 0, while row 2 keeps its old record.
    GridToTableSkippingBadRows(cells, table); // the close keeps every good row
    EXPECT_EQ(table[2].TelegramData[0], 0x99);
    EXPECT_EQ(table[3].TelegramData[0], 'E');
    EXPECT_EQ(table[4].TelegramCount, 0);
}

// TableToGrid also writes back a count above kTelegramDataSize, clamped, into the table (30
// becomes 18). It shows only the counted bytes, in hex, and empties every cell beyond the count,
// even cells with old text.
TEST(TelegramRows, TableToGridLimitsTheCountAndShowsHex) {
    TTelegramTable table{};
    table[3].TelegramCount = 30;
    for (int i = 0; i < kTelegramDataSize; ++i)
        table[3].TelegramData[i] = static_cast<std::uint8_t>(i);
    table[5].TelegramCount = 1;
    table[5].TelegramData[0] = 0xAB;
    table[5].TelegramData[1] = 0xCD; // beyond the count: not shown
    TGridCells cells{};
    cells[5][4].Text = "old";

    TableToGrid(table, cells);
    EXPECT_EQ(table[3].TelegramCount, 18);
    EXPECT_EQ(cells[3][0].Text, "$00");
    EXPECT_EQ(cells[3][17].Text, "$11");
    EXPECT_EQ(cells[5][0], (TGridCell{"$AB", TColor::Blue}));
    EXPECT_EQ(cells[5][1].Text, "");
    EXPECT_EQ(cells[5][4].Text, ""); // emptied
}

namespace {

// The editor on a MAC link in virtual time; the module double answers each T
// request a little later unless it is silent.
class TelegramTab : public ::testing::Test {
  protected:
    // Records every write. A broadcast "T" request with digit s is answered 20 virtual ms later
    // with half of module telegram s / 2: the first kTelegramHalfSize bytes for even s, and the
    // rest for odd s. For example, '7' serves the second half of telegram 3.
    class Wire final : public ITransportPort {
      public:
        explicit Wire(TelegramTab& t) : m_t(t) {}
        bool SerialWrite(std::string_view b) override { return rec.SerialWrite(b); }
        bool UdpSend(std::string_view b, const std::string& a, std::uint16_t p) override {
            return rec.UdpSend(b, a, p);
        }
        bool UdpBroadcast(std::string_view b, std::uint16_t p) override {
            // Each broadcast's virtual time is kept so the tests can check the spacing between
            // sends.
            times.push_back(m_t.clock.NowMs());
            const std::string cmd(b.substr(kPrefix.size()));
            if (cmd.size() == 2 && cmd[0] == 'T' && !m_t.silent) {
                // The sixteen halves are numbered '0' to '?', so '?' - '0' gives 15 in ASCII.
                const int s = cmd[1] - '0';
                const auto& stored = m_t.module[static_cast<std::size_t>(s / 2)];
                std::string data;
                const int from = s % 2 == 0 ? 0 : kTelegramHalfSize;
                const int to = s % 2 == 0
                                   ? std::min(static_cast<int>(stored.size()), kTelegramHalfSize)
                                   : static_cast<int>(stored.size());
                for (int i = from; i < to; ++i)
                    data.push_back(stored[static_cast<std::size_t>(i)]);
                const std::string reply = "T" + std::string(1, cmd[1]) + EncodeNibbles(data);
                // The reply is posted on the clock rather than dispatched here, so it reaches the
                // configurator only while the editor waits in virtual time.
                m_t.clock.Post(20, [this, reply] { DispatchReply(m_t.c, reply); });
            }
            return rec.UdpBroadcast(b, p);
        }
        RecordingTransport rec;
        std::vector<std::int64_t> times;

      private:
        TelegramTab& m_t;
    };

    // Telegram mode is chosen last, so the grid is editable when a test begins; errors are
    // collected instead of shown.
    void SetUp() override {
        c.SetTransport(wire);
        c.EditLink().LinkKind = lkMac;
        c.EditLink().MacPrefix = kPrefix;
        c.EditFlags().LinkOpen = true;
        editor.ShowError = [this](const std::string& text) { errors.push_back(text); };
        editor.ChooseMode(amTelegram);
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : wire.rec.sent)
            out.push_back(s.bytes.substr(kPrefix.size()));
        return out;
    }
    // Columns passed to CellEdited count from 1, so column 1 lands in Cells[row][0].
    void Type(int row, std::initializer_list<const char*> texts) {
        int col = 1;
        for (const char* t : texts)
            editor.CellEdited(row, col++, t);
    }

    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    Wire wire{*this};
    TTelegramEditor editor{c, waits};
    std::vector<std::string> errors;
    // What the module double holds for each telegram; Wire serves replies from it.
    std::array<std::string, kTelegramCount> module{};
    bool silent = false;
};

} // namespace

// Each row goes out as two halves, t(2k) and t(2k+1). Row 0's nine bytes fill t0 and leave t1
// empty, and row 2's twelve split nine and three. The sixteen sends are 500 ms apart, so the last
// one goes at 15 × 500 = 7500.
TEST_F(TelegramTab, SendTelegramsSendsTwoHalvesPerRowHalfASecondApart) {
    Type(0, {"A", "B", "C", "D", "E", "F", "G", "H", "I"});                    // 9 bytes
    Type(2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "$0A", "lf", "cr"}); // 12 bytes
    editor.SendTelegrams();

    std::vector<std::string> expected = {
        "t0" + EncodeNibbles("ABCDEFGHI"),   "t1", "t2", "t3", "t4" + EncodeNibbles("123456789"),
        "t5" + EncodeNibbles("\x0A\x0A\x0D")};
    for (char s = '6'; s <= '?'; ++s)
        expected.push_back(std::string("t") + s); // empty rows clear their telegrams
    EXPECT_EQ(Sent(), expected);
    ASSERT_EQ(wire.times.size(), 16u);
    EXPECT_EQ(wire.times[1], 500);
    EXPECT_EQ(wire.times[15], 7500);
    EXPECT_EQ(c.Model.Telegrams[2].TelegramCount, 12);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "");
    EXPECT_FALSE(c.View.BusyCursor);
    EXPECT_TRUE(errors.empty());
}

// The clear at 1200 ms falls between sends, yet t< (row 6, first half) still carries "AB". The
// send works from the rows it took when it started, while the grid itself ends up empty.
TEST_F(TelegramTab, SendKeepsTheRowsItStartedWithWhenAModuleReadEmptiesTheGrid) {
    Type(6, {"A", "B"});
    clock.Post(1200, [this] { editor.ClearTelegramGrid(); }); // a read of the module
    editor.SendTelegrams();
    EXPECT_EQ(Sent()[12], "t<" + EncodeNibbles("AB"));
    EXPECT_EQ(editor.Grid().Cells[6][0].Text, "");
}

// Row 0 goes out whole, then "$X" in row 1 stops the send before either of its halves. The error
// names E1 and column 2, and busy state and status panel are reset.
TEST_F(TelegramTab, SendStopsAtAMalformedCellAndSaysWhere) {
    c.View.StatusPanels[2].Text = "";
    Type(0, {"A"});
    Type(1, {"B", "$X"});
    editor.SendTelegrams();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"t0" + EncodeNibbles("A"), "t1"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Keine gueltige Hexadezimalzahl in E1, Spalte 2");
    EXPECT_FALSE(c.View.BusyCursor);
    EXPECT_FALSE(editor.Busy());
    EXPECT_EQ(c.View.StatusPanels[2].Text, "");
}

// Reading first empties the grid and forces the hex view. The row typed into row 5 is lost because
// the module's telegram 5 is empty. 'o' at index 4 shows as $6F, and each count comes from the
// reply lengths (12 for telegram 3).
TEST_F(TelegramTab, ReadTelegramsFillsAnEmptiedGrid) {
    module[0] = "Hello";
    module[3] = std::string("0123456789AB", 12);
    module[7] = std::string(18, '\x1B');
    Type(5, {"x", "y"});
    editor.rgSgViewClick(gvAscii);
    editor.ReadTelegrams();

    ASSERT_EQ(wire.rec.sent.size(), 16u);
    EXPECT_EQ(Sent()[15], "T?");
    EXPECT_EQ(editor.Grid().View, gvHex);
    const auto& cells = editor.Grid().Cells;
    EXPECT_EQ(cells[0][4].Text, "$6F");
    EXPECT_EQ(cells[0][5].Text, "");
    EXPECT_EQ(cells[3][11].Text, "$42");
    EXPECT_EQ(cells[7][17].Text, "$1B");
    EXPECT_EQ(cells[5][0].Text, ""); // the module's telegram 5 is empty
    EXPECT_EQ(c.Model.Telegrams[3].TelegramCount, 12);
    EXPECT_FALSE(c.View.BusyCursor);
}

// With no reply, reading gives up after the first request once kTelegramReplyWaitMs has passed. It
// still leaves an empty hex grid and a status message.
TEST_F(TelegramTab, ReadFromASilentModuleAbortsWithAnEmptyGrid) {
    silent = true;
    Type(0, {"A"});
    editor.rgSgViewClick(gvDez);
    editor.ReadTelegrams();
    EXPECT_EQ(Sent(), std::vector<std::string>{"T0"}); // stops after the first half
    EXPECT_EQ(clock.NowMs(), kTelegramReplyWaitMs);
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Modul antwortet nicht! Abbruch!");
    EXPECT_EQ(editor.Grid().Cells[0][0].Text, "");
    EXPECT_EQ(editor.Grid().View, gvHex);
    EXPECT_FALSE(c.View.BusyCursor);
}

// The count is 2 (A and lf), so only cells 0 and 1 are rewritten: the empty cell shows "000", and
// the "lf" at position 2 lies beyond the count.
TEST_F(TelegramTab, ViewChangeRewritesOnlyTheCountedCells) {
    Type(0, {"A", "", "lf"}); // count 2: A, 0
    editor.rgSgViewClick(gvDez);
    const auto& row = editor.Grid().Cells[0];
    EXPECT_EQ(row[0].Text, "065");
    EXPECT_EQ(row[1].Text, "000");
    EXPECT_EQ(row[2].Text, "LF"); // beyond the count: left as typed

    // A malformed cell in any row stops the conversion, so the view change is refused with an
    // error naming the cell.
    Type(1, {"$Z"});
    editor.rgSgViewClick(gvAscii);
    EXPECT_EQ(editor.Grid().View, gvDez); // a grid that does not convert keeps its view
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Keine gueltige Hexadezimalzahl in E1, Spalte 1");
}

// In standard mode the edit is ignored. A double click clears just that cell, and selecting a cell
// enables a clear that empties the selection and then disables itself.
TEST_F(TelegramTab, EditingAndClearing) {
    editor.ChooseMode(amStandard);
    editor.CellEdited(0, 1, "A"); // the grid is editable only for data telegrams
    EXPECT_EQ(editor.Grid().Cells[0][0].Text, "");
    editor.ChooseMode(amTelegram);
    Type(0, {"A", "B"});
    Type(4, {"C"});
    editor.CellDoubleClicked(0, 2);
    EXPECT_EQ(editor.Grid().Cells[0][1].Text, "");
    EXPECT_EQ(editor.Grid().Cells[0][0].Text, "A");

    EXPECT_FALSE(editor.Grid().btnSgSelClearEnabled);
    editor.CellSelected(4, 1);
    EXPECT_TRUE(editor.Grid().btnSgSelClearEnabled);
    editor.btnSgSelClearClick();
    EXPECT_EQ(editor.Grid().Cells[4][0].Text, "");
    EXPECT_EQ(editor.Grid().Cells[0][0].Text, "A");
    EXPECT_FALSE(editor.Grid().btnSgSelClearEnabled);

    // After the save, clearing all cells leaves the model's table as saved.
    ASSERT_TRUE(editor.btnSgSaveClick());
    editor.ClearAllCells();
    EXPECT_EQ(editor.Grid().Cells[0][0].Text, "");
    EXPECT_EQ(c.Model.Telegrams[0].TelegramCount, 1); // the table keeps its content
}

// The interval is offered in Standard and Outputs-off modes, and the grid only in Telegram mode.
// Sending writes channel 0 as z0 and channel 1 as z1, with the chosen interval in channel 1's
// Extra.
TEST_F(TelegramTab, AutomaticMessageModesAndSending) {
    struct Case {
        int mode;
        bool interval, grid;
    } cases[] = {{amStandard, true, false},
                 {amAllOff, false, false},
                 {amTelegram, false, true},
                 {amOutputsOff, true, false}};
    for (const auto& k : cases) {
        editor.ChooseMode(k.mode);
        EXPECT_EQ(c.Model.Channels[0].Extra(), k.mode);
        EXPECT_EQ(c.View.lbAMIntervallEnabled, k.interval) << k.mode;
        EXPECT_EQ(c.View.sgMessageEnabled, k.grid) << k.mode;
    }
    editor.ChooseMode(amAllOff);
    editor.ChooseInterval(4);
    editor.btnAMSendClick();
    TChannelRec ch1 = c.Model.Channels[1];
    ch1.Extra() = 4;
    EXPECT_EQ(Sent(), (std::vector<std::string>{"z0" + EncodeNibbles(c.Model.Channels[0]),
                                                "z1" + EncodeNibbles(ch1)}));
    EXPECT_EQ(c.Model.Channels[0].Extra(), amAllOff);
}
