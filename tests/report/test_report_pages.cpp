// The report's texts and its four pages on the recording canvas (Arial 10
// is 33 units high there, so h = 33 and y0 = Bd.top + 7h = 706).
#include <gtest/gtest.h>

#include "report/report_pages.h"
#include "report/report_texts.h"
#include "support/recording_canvas.h"

using namespace klv;
using klv::test::CanvasOp;
using klv::test::RecordingCanvas;

namespace {

// Identity translation keeps the German report texts the assertions expect.
const IdentityTranslator kTr;
// Line height of Arial 10 on the recording canvas; kY0 is the body top plus seven lines, 475 + 231
// = 706, where page content starts.
constexpr int kH = 33;
constexpr int kY0 = 475 + 7 * kH;

// Starts from the default record and sets the function, the input mask and both times; each time
// defaults to one second.
TChannelRec Rec(int func, int mask, int t1 = 1, int b1 = tbSec, int t2 = 1, int b2 = tbSec) {
    TChannelRec r = DefaultChannelRec();
    r.Func() = static_cast<std::uint8_t>(func);
    r.InputMask() = static_cast<std::uint8_t>(mask);
    r.T1Value() = static_cast<std::uint8_t>(t1);
    r.T1Base() = static_cast<std::uint8_t>(b1);
    r.T2Value() = static_cast<std::uint8_t>(t2);
    r.T2Base() = static_cast<std::uint8_t>(b2);
    return r;
}

// Registers a 600 by 400 picture under the name the description page asks for, then draws one
// page, numbered from 1, on the A4 layout.
RecordingCanvas Draw(const TReportInput& in, int page) {
    RecordingCanvas canvas;
    canvas.pictures["klv_ke20r.jpg"] = {600, 400};
    DrawReportPage(canvas, MakeReportLayout(), in, kTr, page);
    return canvas;
}

// Returns pointers into cv.ops, so they stay valid only while that canvas lives and is not
// changed.
std::vector<const CanvasOp*> OfKind(const RecordingCanvas& cv, CanvasOp::Kind kind) {
    std::vector<const CanvasOp*> out;
    for (const auto& op : cv.ops)
        if (op.kind == kind)
            out.push_back(&op);
    return out;
}

} // namespace

TEST(ReportTexts, OutputSettings) {
    TChannelBlock ch = DefaultChannelBlock();
    ch[0] = Rec(cfPulsePause, 0, 5, tb100ms, 2, tbSec);
    ch[1] = Rec(cfPulsePeriod, 0x04, 5, tb100ms, 2, tbSec);
    ch[2] = Rec(cfDirect, 0x04); // reserved by the watchdog below
    ch[3] = Rec(cfDirect, 0x12);
    ch[4] = Rec(cfOnDelay, 0x08, 7, tbMin);
    ch[5] = Rec(cfNone, 0);
    ch[6] = Rec(cfRemote, 0x40);
    ch[7] = Rec(9, 0x80, 1, 7);
    // A time of 25 prints as 2.5 sec, and mask 0x04 makes index 2 belong to the watchdog in both
    // output and input texts, overriding channel 2's own direct setting.
    const TWatchdogSetting wd{25, 0x04, false};
    const struct {
        int k;
        const char *function, *parameter, *condition;
    } cases[] = {
        {0, "Takt (Puls/Pause)", "Puls (t1): 500 ms   -   Pause (t2): 2 sec", "Freilaufend"},
        {1, "Takt (Puls/Periode)", "Puls:   500 ms   -   Periode:   2 sec",
         "Gesteuert vom Eingang 2"},
        {2, "Watchdog Signal nach Zeitueberschreitung", "Ueberwachungszeit: 2.5 sec",
         "Ablauf der Ueberwachungszeit"},
        {3, "Direkt vom Eingang", "", "Gesteuert von Eingaengen 1,4"},
        {4, "Einschaltverzoegerung", "7 min", "Gesteuert vom Eingang 3"},
        {5, "Ohne Zeitfunktion", "", "Keine Verbindung zum Eingang"},
        {6, "Fern Eingang", "", "Gesteuert vom Fern-Eingang 6"},
        {7, "Daten fehlerhaft", "", ""},
    };
    // Masks name inputs by bit: 0x04 is input 2, 0x12 is inputs 1 and 4, and 0x40 is remote input
    // 6. A time is value times base, so 5 at tb100ms is 500 ms. Function 9 is not a known
    // function, so it gives the error text with both other columns empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(ReportFunctionText(ch, wd, c.k, kTr), c.function);
        EXPECT_EQ(ReportParameterText(ch, wd, c.k, kTr), c.parameter);
        EXPECT_EQ(ReportConditionText(ch, wd, c.k, kTr), c.condition);
    }
    // With the watchdog off its outputs are not reserved.
    const TWatchdogSetting off{0, 0x04, false};
    // A zero time turns the watchdog off, so channel 2 shows its own function again.
    EXPECT_EQ(ReportFunctionText(ch, off, 2, kTr), "Direkt vom Eingang");
    // An unknown time base prints its value without a unit name.
    EXPECT_EQ(ReportParameterText({Rec(cfOffDelay, 1, 3, 9)}, off, 0, kTr), "3 ?");
}

TEST(ReportTexts, InputSettings) {
    TChannelBlock ch = DefaultChannelBlock();
    ch[0] = Rec(cfDirect, 0x08);
    ch[5] = Rec(cfOnDelay, 0x08);
    ch[1] = Rec(cfDirect, 0x02);
    ch[2] = Rec(cfDirect, 0x04); // reserved below: input 2 prints the watchdog
    const TWatchdogSetting wd{25, 0x04, false};
    // Input 3 is in the masks of channels 0 and 5, so the plural form lists both outputs; a single
    // output gets the singular form.
    EXPECT_EQ(ReportInputText(ch, wd, 3, kTr), "Steuert Ausgaenge # 0,5");
    EXPECT_EQ(ReportInputText(ch, wd, 1, kTr), "Steuert Ausgang # 1");
    EXPECT_EQ(ReportInputText(ch, wd, 2, kTr), "Keine Verbindung zum Ausgang (Watchdog Signal)");
    EXPECT_EQ(ReportInputText(ch, wd, 7, kTr), "Keine Verbindung zum Ausgang");
    // An empty watchdog setting reserves nothing, so input 2 reports channel 2 normally.
    EXPECT_EQ(ReportInputText(ch, {}, 2, kTr), "Steuert Ausgang # 2");
}

TEST(ReportTexts, TelegramCellsInTheThreeNotations) {
    using N = TTelegramNotation;
    const struct {
        const char* cell;
        N mode;
        const char* text;
        TReportRgb color;
    } cases[] = {
        {"$41", N::Hex, "$41", kReportBlue},
        {"$41", N::Literal, "A", kReportBlack},
        {"$41", N::Decimal, "065", kReportBlue},
        {"LF", N::Hex, "LF", kReportRed},
        {"LF", N::Literal, "LF", kReportRed},
        {"LF", N::Decimal, "LF", kReportRed},
        {"A", N::Decimal, "065", kReportBlue},
        {"A", N::Hex, "$41", kReportBlue},
        {"A", N::Literal, "A", kReportBlack},
        {"010", N::Literal, "LF", kReportGreen},
        {"032", N::Literal, "SP", kReportGreen},
        {"  ", N::Literal, "SP", kReportGreen},
        {"   ", N::Decimal, "032", kReportBlue},
        {"200", N::Literal, "200", kReportRed},
        {"\xC3\xA4", N::Literal, "\xC3\xA4", kReportRed}, // one character from 0x80
        {"\xC3\xA4", N::Decimal, "228", kReportBlue},
        // The byte of a character is its Windows-1252 byte, as the grid sends it.
        {"\xE2\x82\xAC", N::Hex, "$80", kReportBlue}, // euro sign
        {"\xE2\x82\xAC", N::Decimal, "128", kReportBlue},
        {"\xE2\x82\xAC", N::Literal, "\xE2\x82\xAC", kReportRed},
        {"\xC5\xB8", N::Decimal, "159", kReportBlue}, // Y with diaeresis
        // A character without such a byte gives none: it prints as typed.
        {"\xCE\xA9", N::Hex, "\xCE\xA9", kReportRed}, // omega
        {"\xCE\xA9", N::Decimal, "\xCE\xA9", kReportRed},
        {"999", N::Hex, "$3E7", kReportBlue},
        // A sign is no number here: the text prints red, it never indexes
        // the control names.
        {"-5", N::Literal, "-5", kReportRed},
        {"$zz", N::Hex, "$zz", kReportRed},
    };
    // Colour shows how a cell was read: blue for a value shown in hex or decimal, black for a
    // printable character, and green for a control name taken from a value (010 gives LF, blanks
    // give SP). Red marks text shown as given, such as a typed name, a value from 0x80 in literal
    // form, or input that does not parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " mode " + std::to_string(static_cast<int>(c.mode)));
        const TTelegramCellText t = FormatTelegramCell(c.cell, c.mode);
        EXPECT_EQ(t.Text, c.text);
        EXPECT_EQ(t.Color, c.color);
    }
}

TEST(ReportInput, CollectedFromTheEditor) {
    TConfigurator c;
    c.EditModel().Identity.ModelText = "KE-20";
    c.EditModel().Identity.OutputKind = 'R';
    c.EditModel().Identity.InterfaceKind = 'E';
    c.EditModel().Identity.FirmwareText = "1.23";
    c.EditModel().Identity.SerialBytes = {0, 1, 2, 3, 4, 5, 6, 0};
    c.EditModel().Channels[0].Extra() = amTelegram;
    c.View.edModulCustomID = "Halle 3";
    c.View.lblCon[5] = "A1";
    c.View.lblWire[5] = "Pumpe";
    TReportExtras extras;
    extras.Memo = "memo";
    extras.ConfigName = "anlage";
    const TReportInput in = CollectReportInput(c, extras);
    // ModelCode joins the model text and the output kind letter, so "KE-20" and 'R' give "KE-20R".
    EXPECT_EQ(in.ModelCode, "KE-20R");
    EXPECT_EQ(in.ModuleName, "Halle 3");
    EXPECT_EQ(in.TerminalNames[5], "A1");
    EXPECT_EQ(in.WireLabels[5], "Pumpe");
    EXPECT_EQ(in.AutoMsgMode, amTelegram);
    // A configuration name is used as the file base name.
    EXPECT_EQ(ReportFileBaseName(in), "anlage");

    TReportInput unnamed = in;
    unnamed.ConfigName.clear();
    // Without a name the base comes from the serial bytes, here the values 6 down to 1, each
    // written as two hex digits.
    EXPECT_EQ(ReportFileBaseName(unnamed), "060504030201");
    // An editor with neither a name nor a serial falls back to "klv-report".
    EXPECT_EQ(ReportFileBaseName(CollectReportInput(TConfigurator{}, {})), "klv-report");
    // Folders with either separator, the extension and surrounding blanks are all stripped.
    for (const char* name : {"/home/tech/anlage.cfg", "C:\\KLV\\anlage.cfg", " anlage "}) {
        unnamed.ConfigName = name;
        EXPECT_EQ(ReportFileBaseName(unnamed), "anlage") << name;
    }

    const RecordingCanvas cv = Draw(in, 1);
    // The interface kind 'E' and the output kind 'R' choose the phrase that follows the model code
    // and firmware.
    EXPECT_TRUE(cv.FindText("KE-20R (Firmware: 1.23)   - KLV-Modul mit Ethernet Interface und "
                            "Relais Ausgang"));
    EXPECT_TRUE(cv.FindText("Halle 3"));
}

TEST(ReportPages, EveryPageHasHeaderTitleModuleBlockAndFooter) {
    TReportInput in; // no module connected
    in.DateTime = "24.03.2025 - 14:05";
    in.ProgramName = "klvset";
    const char* titles[] = {"Einstellungen", "Anschlussbelegung", "Modulbeschreibung",
                            "Daten Telegramme"};
    for (int page = 1; page <= kReportPageCount; ++page) {
        SCOPED_TRACE(page);
        const RecordingCanvas cv = Draw(in, page);
        // The header is right aligned at the frame's right edge 1893, 60 units below the header
        // top.
        const CanvasOp* header = cv.FindText("KLV-Modul");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->rect.Left, 1893);
        EXPECT_EQ(header->rect.Top, 138 + 60); // Hd.top + h18
        EXPECT_EQ(header->align, TTextAlign::Right);
        EXPECT_EQ(header->color, kReportGreen);
        EXPECT_EQ(header->font, (TReportFont{TReportFace::Arial, 40, true, false}));

        const CanvasOp* title = cv.FindText(titles[page - 1]);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->rect.Left, 138);
        EXPECT_EQ(title->rect.Top, 340);
        const CanvasOp* pageText =
            cv.FindText("24.03.2025 - 14:05  Seite: " + std::to_string(page) + " von 4");
        ASSERT_TRUE(pageText);
        EXPECT_EQ(pageText->align, TTextAlign::Right);

        // The module block of a report without a module.
        const CanvasOp* label = cv.FindText("Ueberwachung: ");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->rect.Left, 138);
        // The watchdog line is the third line of the module block: 475 - 33 + 3*33 = 541.
        EXPECT_EQ(label->rect.Top, 475 - kH + 3 * kH);
        const CanvasOp* wd = cv.FindText("Kommunikationsueberwachung - AUS");
        ASSERT_TRUE(wd);
        EXPECT_EQ(wd->rect.Left, 429);
        // An empty module name draws nothing, not a placeholder.
        EXPECT_TRUE(cv.FindText("Name ?") == nullptr); // the name box as given: empty

        const CanvasOp* maker = cv.FindText(std::string(kMakerName));
        ASSERT_TRUE(maker);
        EXPECT_EQ(maker->rect.Left, 1015);
        // The maker line sits half a line, 16 units, below the footer top 2583, in Tahoma.
        EXPECT_EQ(maker->rect.Top, 2583 + kH / 2);
        EXPECT_EQ(maker->font.Face, TReportFace::Tahoma);
        EXPECT_TRUE(cv.FindText(
            "--- Aktuelle Programmversion: klvset V 2.17 - Alle Rechte vorbehalten ---"));

        // Lines of pen width 2: header, title, module block, footer.
        int thick = 0;
        // Only the four separators of header, title, module block and footer have pen width 2 and
        // span the whole frame from 138 to 1893.
        for (const CanvasOp* line : OfKind(cv, CanvasOp::Kind::Line))
            thick += line->penWidth == 2 && line->rect.Left == 138 && line->rect.Right == 1893;
        EXPECT_EQ(thick, 4);
    }
}

TEST(ReportPages, SettingsPageBoxes) {
    TReportInput in;
    in.Channels[2] = Rec(cfDirect, 0x04);
    in.Watchdog = {25, 0x04, false};
    const RecordingCanvas cv = Draw(in, 1);
    // Eight output boxes come first, then eight input boxes. Output boxes are 112 high with a 22
    // gap, a pitch of 134; the first input box starts at kY0 + 8*134, is 68 high, and the next one
    // starts 90 lower.
    const auto frames = OfKind(cv, CanvasOp::Kind::Frame);
    ASSERT_EQ(frames.size(), 16u);
    EXPECT_EQ(frames[0]->rect, (TReportRect{138, kY0, 1893, kY0 + 112}));
    EXPECT_EQ(frames[1]->rect.Top, kY0 + 112 + 22);
    EXPECT_EQ(frames[8]->rect, (TReportRect{138, kY0 + 8 * 134, 1893, kY0 + 8 * 134 + 68}));
    EXPECT_EQ(frames[9]->rect.Top, kY0 + 8 * 134 + 90);

    const CanvasOp* label = cv.FindText("Ausgang # 2:");
    ASSERT_TRUE(label);
    // Labels are right aligned at 339, half a line into their box; output 2's box starts at kY0 +
    // 2*134.
    EXPECT_EQ(label->rect.Left, 339);
    EXPECT_EQ(label->align, TTextAlign::Right);
    EXPECT_EQ(label->rect.Top, kY0 + 2 * 134 + kH / 2);
    const CanvasOp* function = cv.FindText("Watchdog Signal nach Zeitueberschreitung");
    ASSERT_TRUE(function);
    // The function text starts one line right of 138 + 235 and is bold; the parameter starts at
    // column X[11], 138 + 11*97 = 1205.
    EXPECT_EQ(function->rect.Left, 138 + 235 + kH);
    EXPECT_TRUE(function->font.Bold);
    const CanvasOp* parameter = cv.FindText("Ueberwachungszeit: 2.5 sec");
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->rect.Left, 138 + 11 * 97);
    const CanvasOp* condition = cv.FindText("Bedingung: Ablauf der Ueberwachungszeit");
    ASSERT_TRUE(condition);
    // The condition sits one and a half lines below the label, in regular weight, after the prefix
    // "Bedingung: ".
    EXPECT_EQ(condition->rect.Top, label->rect.Top + kH + kH / 2);
    EXPECT_FALSE(condition->font.Bold);
    EXPECT_TRUE(cv.FindText("Keine Verbindung zum Ausgang (Watchdog Signal)"));
    EXPECT_TRUE(cv.FindText("Kommunikationsueberwachung - 2.5 sec"));
}

TEST(ReportPages, WiringPageListAndDrawing) {
    TReportInput in;
    for (int t = 0; t < kWireLabelCount; ++t) {
        in.TerminalNames[t] = "T" + std::to_string(t);
        in.WireLabels[t] = "L" + std::to_string(t);
    }
    in.InterfaceKind = 'E';
    const RecordingCanvas cv = Draw(in, 2);
    // The list: terminal 4 level with terminal 20, a gap after 3, 11 and 27.
    const struct {
        const char* name;
        int x, y;
    } rows[] = {
        {"T0", 1155, kY0},          {"T4", 1155, kY0 + 5 * kH},  {"T12", 1155, kY0 + 14 * kH},
        {"T20", 348, kY0 + 5 * kH}, {"T28", 348, kY0 + 14 * kH}, {"T35", 348, kY0 + 21 * kH}};
    for (const auto& r : rows) {
        const CanvasOp* op = cv.FindText(r.name);
        ASSERT_TRUE(op) << r.name;
        EXPECT_EQ(op->rect.Left, r.x) << r.name;
        EXPECT_EQ(op->rect.Top, r.y) << r.name;
    }
    // A wire label is drawn to the right of its terminal name, at 558 in the left column.
    EXPECT_EQ(cv.FindText("L20")->rect.Left, 558);

    // The drawing: housing, 36 terminals with labels, five groups, connector.
    const int yt = kY0 + 25 * kH;
    const TReportRect k{312, yt + 360, 1716, yt + 630};
    const auto fills = OfKind(cv, CanvasOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0]->rect, k);
    EXPECT_EQ(fills[0]->color, kReportSilver);
    // Counts the five light green terminal groups outlined in black.
    int groups = 0;
    for (const CanvasOp* f : fills)
        groups += f->color == kReportLightGreen && f->outline == kReportBlack;
    EXPECT_EQ(groups, 5);

    std::vector<const CanvasOp*> rotated = OfKind(cv, CanvasOp::Kind::Rotated);
    // Each of the 36 terminals adds a rotated name and a rotated label, 72 in all, and the
    // connector text adds one more.
    ASSERT_EQ(rotated.size(), 2u * kWireLabelCount + 1);
    // Terminal 0 at K.left + 3V; terminal 20 below terminal 4.
    EXPECT_EQ(rotated[0]->text, "T0");
    // Terminal 0 starts at 312 + 3*87 = 573; its name fills the housing's top 117 units, and its
    // label runs from yt down to 45 units above the housing.
    EXPECT_EQ(rotated[0]->rect, (TReportRect{573, k.Top, 573 + kH, k.Top + 117}));
    EXPECT_TRUE(rotated[0]->topAligned);
    EXPECT_EQ(rotated[1]->rect, (TReportRect{573, yt, 573 + kH, k.Top - 45}));
    EXPECT_FALSE(rotated[1]->topAligned);
    // Terminals are 33 + 16 = 49 apart, with one extra line after terminal 3, so terminal 4 is at
    // 573 + 4*49 + 33 = 802. Terminal t's name and label are ops 2t and 2t+1, hence 8 and 40.
    const int x4 = 573 + 4 * (kH + kH / 2) + kH;
    EXPECT_EQ(rotated[8]->text, "T4");
    EXPECT_EQ(rotated[8]->rect.Left, x4);
    EXPECT_EQ(rotated[40]->text, "T20");
    // Terminals from 20 sit in the bottom row under the terminal with the same x: the name in the
    // housing's bottom 117 units, the label from 45 below the housing down to yt + 990.
    EXPECT_EQ(rotated[40]->rect, (TReportRect{x4, k.Bottom - 117, x4 + kH, k.Bottom}));
    EXPECT_FALSE(rotated[40]->topAligned);
    EXPECT_EQ(rotated[41]->rect, (TReportRect{x4, k.Bottom + 45, x4 + kH, yt + 990}));
    EXPECT_TRUE(rotated[41]->topAligned);
    EXPECT_EQ(rotated.back()->font.Face, TReportFace::LucidaConsole);

    // The connector by interface kind.
    const int hk = k.Bottom - k.Top;
    const struct {
        char kind;
        const char* text;
        TReportRect box;
    } connectors[] = {
        {'E', " RJ45 ", {k.Left + kH, k.Top + hk / 4, k.Left + 5 * kH, k.Bottom}},
        {'S', " DSub9 ", {k.Left + 2 * kH, k.Top + hk / 4, k.Left + 4 * kH, k.Bottom - hk / 4}},
        {'U', " USB-B ", {k.Left + 2 * kH, k.Top + hk / 2, k.Left + 4 * kH, k.Bottom}},
    };
    for (const auto& c : connectors) {
        in.InterfaceKind = c.kind;
        const RecordingCanvas drawn = Draw(in, 2);
        const auto r = OfKind(drawn, CanvasOp::Kind::Rotated);
        EXPECT_EQ(r.back()->text, c.text);
        EXPECT_EQ(r.back()->rect, c.box) << c.kind;
        EXPECT_FALSE(r.back()->topAligned);
    }
    in.InterfaceKind = ' ';
    // A blank interface kind draws no connector text, leaving only the 72 terminal texts.
    EXPECT_EQ(OfKind(Draw(in, 2), CanvasOp::Kind::Rotated).size(), 2u * kWireLabelCount);
}

TEST(ReportPages, DescriptionPage) {
    TReportInput in;
    RecordingCanvas cv = Draw(in, 3);
    const CanvasOp* none = cv.FindText("Keine Notizen angelegt");
    ASSERT_TRUE(none);
    // With an empty input the page shows only the no-notes text, bold and underlined at 243, and
    // no picture.
    EXPECT_EQ(none->rect.Left, 243);
    EXPECT_EQ(none->rect.Top, kY0);
    EXPECT_TRUE(none->font.Bold && none->font.Underline);
    EXPECT_TRUE(OfKind(cv, CanvasOp::Kind::Picture).empty());

    // A known model with its picture; the description's lines below it.
    in.ModelCode = "KE-20R";
    in.Memo = "Erste Zeile\r\nZweite Zeile\r\n";
    cv = Draw(in, 3);
    const auto pictures = OfKind(cv, CanvasOp::Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    // The picture is centred across the frame, 138 + (1893 - 600)/2 = 784, with its top at kY0.
    EXPECT_EQ(pictures[0]->rect.Left, 138 + (1893 - 600) / 2);
    EXPECT_EQ(pictures[0]->rect.Top, kY0);
    // The remarks heading starts three lines below the picture's bottom, and each memo line split
    // at CRLF takes the next line.
    const int y = kY0 + 400 + 3 * kH;
    EXPECT_EQ(cv.FindText("Bemerkungen")->rect.Top, y);
    EXPECT_EQ(cv.FindText("Erste Zeile")->rect.Top, y + kH);
    EXPECT_EQ(cv.FindText("Zweite Zeile")->rect.Top, y + 2 * kH);
    // A non-empty memo replaces the no-notes text.
    EXPECT_FALSE(cv.FindText("Keine Notizen angelegt"));

    // A model without a picture file leaves the picture out.
    in.ModelCode = "KU-20L";
    // Draw registers only one picture, so a model with another code draws none.
    EXPECT_TRUE(OfKind(Draw(in, 3), CanvasOp::Kind::Picture).empty());
}

TEST(ReportPages, TelegramPageTables) {
    TReportInput in;
    in.TelegramCells[0][0].Text = "$41";
    in.TelegramCells[0][1].Text = "LF";
    in.TelegramCells[2][17].Text = "A";
    // The first index is the row (E0 to E7) and the second the column.
    RecordingCanvas cv = Draw(in, 4);
    // Without amTelegram the page states that messages are disabled.
    EXPECT_TRUE(cv.FindText("Messages are disabled, no message will be sent"));

    const std::vector<std::string> texts = cv.Texts();
    auto at = [&](const std::string& caption) {
        return std::find(texts.begin(), texts.end(), caption) - texts.begin();
    };
    // The cells of each table follow its caption, the rows' E0..E7 among them.
    const struct {
        const char* caption;
        std::vector<std::string> cells;
    } tables[] = {
        {"Messages in hex notation", {"$41", "LF", "$41"}},
        {"Messages in literal notation", {"A", "LF", "A"}},
        {"Messages in decimal notation", {"065", "LF", "065"}},
    };
    for (const auto& t : tables) {
        // at() gives texts.size() when a caption is missing, which the assertion catches before
        // the slice below.
        auto i = at(t.caption);
        ASSERT_LT(i, static_cast<long>(texts.size())) << t.caption;
        const std::vector<std::string> expected = {t.caption, "E0", t.cells[0], t.cells[1],
                                                   "E1",      "E2", t.cells[2], "E3"};
        // After its caption each table prints row by row the row name and then its filled cells,
        // so cells [0][0] and [0][1] follow E0, [2][17] follows E2, and empty rows show only their
        // names.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + i, texts.begin() + i + 8), expected);
    }
    const CanvasOp* lf = cv.FindText("LF");
    EXPECT_EQ(lf->color, kReportRed);
    EXPECT_EQ(lf->align, TTextAlign::Centre);
    // Cells are 83 wide and centred; column 1 lies two columns right of 243.
    EXPECT_EQ(lf->rect.Left, 243 + 2 * 83);

    // First table: caption at y0 + 3h, rows from y0 + 5h, 49 apart.
    const int rowY = kY0 + 5 * kH;
    EXPECT_EQ(cv.FindText("E0")->rect.Top, rowY);
    // Table rows are 49 apart, starting two lines below the caption.
    EXPECT_EQ(cv.FindText("E1")->rect.Top, rowY + 49);
    // 20 vertical grid lines per row and nine horizontal ones per table.
    int vertical = 0, horizontal = 0;
    for (const CanvasOp* l : OfKind(cv, CanvasOp::Kind::Line)) {
        // Thick lines belong to the page frame parts and are left out of the grid count.
        if (l->penWidth != 1)
            continue;
        vertical += l->rect.Left == l->rect.Right;
        horizontal += l->rect.Top == l->rect.Bottom;
        if (l->rect.Top == l->rect.Bottom) {
            EXPECT_EQ(l->rect.Right - l->rect.Left, 19 * 83);
        }
    }
    // 3 tables times 8 rows times 20 lines gives 480, and each horizontal line spans 19 columns,
    // 19*83 = 1577 wide.
    EXPECT_EQ(vertical, 3 * 8 * 20);
    EXPECT_EQ(horizontal, 3 * 9);

    in.AutoMsgMode = amTelegram;
    // With amTelegram the page states instead that messages are linked to the inputs.
    EXPECT_TRUE(Draw(in, 4).FindText("Messages are enabled and linked to inputs I0..7"));
}
