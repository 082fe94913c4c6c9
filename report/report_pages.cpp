/*
 * Builds the report pages 1 to 4 on an IReportCanvas from a snapshot of the editor.
 * CollectReportInput copies model, view and extras into a TReportInput. DrawReportPage creates a
 * short-lived TReportPainter, which measures three text heights once and dispatches on the page
 * number. Every page begins with PageStart (header, title with page count, module block) and ends
 * with the footer. In between, it lays out its body from the shared TReportLayout stops and the
 * measured line height m_h.
 */
#include "report/report_pages.h"

#include "core/ansi_text.h"
#include "core/module_attr.h"
#include "core/text.h"
#include "core/version.h"
#include "report/report_texts.h"

namespace klv {

namespace {

// Only spaces are stripped, not tabs or line breaks; a string made only of spaces gives an empty
// result.
std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// The description's lines; an empty description has none, and a final line
// break does not start another line.
std::vector<std::string> MemoLines(std::string_view memo) {
    std::vector<std::string> lines;
    const std::string text = RemoveCR(memo);
    std::size_t start = 0;
    // The loop stops once start reaches the end, so "a\n" yields one line and "a\n\nb" yields
    // three, the middle one empty.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TReportFont TahomaFont(int nominal, bool bold) {
    return {TReportFace::Tahoma, CanvasFontSize(nominal), bold, false};
}

TReportFont LucidaFont() {
    return {TReportFace::LucidaConsole, CanvasFontSize(10), false, false};
}

// The terminals of the two rows of the module drawing: where a group of
// terminals ends and a gap follows.
constexpr bool EndsTopGroup(int t) {
    // These ends split the top row into the groups 0..3, 4..11 and 12..19, matching both the
    // wiring list and the drawing.
    return t == 3 || t == 11;
}
constexpr bool EndsBottomGroup(int t) {
    // Terminal 27 splits the bottom row into 20..27 and 28 up to the last terminal.
    return t == 27;
}

} // namespace

TReportFont ArialFont(int nominal, bool bold, bool underline) {
    return {TReportFace::Arial, CanvasFontSize(nominal), bold, underline};
}

TReportInput CollectReportInput(const TConfigurator& c, const TReportExtras& extras) {
    const TModuleIdentity& id = c.Model.Identity;
    TReportInput in;
    in.ModelCode = Trimmed(ModelAndKindText(id));
    in.FirmwareText = AnsiToUtf8(id.FirmwareText);
    in.InterfaceKind = id.InterfaceKind;
    in.OutputKind = id.OutputKind;
    in.ModuleNumberText = FormatModuleNumber(c);
    in.ModuleName = c.View.edModulCustomID;
    in.Watchdog = c.Model.Watchdog;
    in.Channels = c.Model.Channels;
    in.TerminalNames = c.View.lblCon;
    in.WireLabels = c.View.lblWire;
    in.Memo = extras.Memo;
    in.ConfigName = extras.ConfigName;
    in.TelegramCells = extras.TelegramCells;
    // The auto-message mode is taken from channel 0's Extra only.
    in.AutoMsgMode = c.Model.Channels[0].Extra();
    in.ProgramName = extras.ProgramName;
    in.DateTime = extras.DateTime;
    return in;
}

std::string ReportFileBaseName(const TReportInput& in) {
    // A configuration name may come with its folder and extension.
    std::string config = in.ConfigName;
    // For example, "C:\cfg\plant.kls" becomes "plant". The dot > 0 test keeps a name such as
    // ".cfg", which starts with its dot, whole.
    if (const auto slash = config.find_last_of("/\\"); slash != std::string::npos)
        config.erase(0, slash + 1);
    if (const auto dot = config.rfind('.'); dot != std::string::npos && dot > 0)
        config.erase(dot);
    config = Trimmed(config);
    if (!config.empty())
        return config;
    // The number text carries the link after the twelve digits.
    const std::string number = in.ModuleNumberText.substr(0, in.ModuleNumberText.find(' '));
    // A number made only of zeros counts as no number, so the fixed name is used.
    if (!number.empty() && number.find_first_not_of('0') != std::string::npos)
        return number;
    return "klv-report";
}

TReportPainter::TReportPainter(IReportCanvas& canvas, const TReportLayout& layout,
                               const TReportInput& in, const ITranslator& tr)
    : m_cv(canvas), m_l(layout), m_in(in), m_tr(tr) {
    // The heights come from the canvas, so every vertical step follows the actual font metrics;
    // m_h is the line step of 10-point body text.
    m_h = m_cv.TextHeight(ArialFont(10, false));
    m_h14 = m_cv.TextHeight(ArialFont(14, true));
    m_h18 = m_cv.TextHeight(ArialFont(18, true));
}

void TReportPainter::DrawPage(int page) {
    // Page numbers outside 1..4 draw nothing at all.
    switch (page) {
    case 1:
        DrawSettingsPage();
        break;
    case 2:
        DrawWiringPage();
        break;
    case 3:
        DrawDescriptionPage();
        break;
    case 4:
        DrawTelegramPage();
        break;
    default:
        break;
    }
}

void TReportPainter::DrawPageHeader() {
    const TReportRect& hd = m_l.Header;
    // The program title is right-aligned on the header's right edge, one 18-point line below the
    // header top.
    m_cv.Text(hd.Right, hd.Top + m_h18, T("KLV-Modul"), ArialFont(18, true), TTextAlign::Right,
              kReportGreen);
    m_cv.Line(m_l.Title.Left, hd.Bottom, m_l.Title.Right, hd.Bottom, 2);
}

void TReportPainter::DrawPageTitle(std::string_view title, int page, int pages) {
    const TReportRect& ti = m_l.Title;
    m_cv.Text(ti.Left, ti.Top, title, ArialFont(14, true), TTextAlign::Left, kReportBlack);
    // The DateTime text comes first, then the page as "n" of "pages" with translated words.
    const std::string right = m_in.DateTime + "  " + T("Seite") + ": " + std::to_string(page) +
                              " " + T("von") + " " + std::to_string(pages);
    m_cv.Text(ti.Right, ti.Top, right, ArialFont(10, true), TTextAlign::Right, kReportBlack);
    // The rule sits one and a half 14-point lines below the title's top.
    const int y = ti.Top + m_h14 + m_h14 / 2;
    m_cv.Line(ti.Left, y, ti.Right, y, 2);
}

int TReportPainter::DrawModuleBlock(int y) {
    std::string module = m_in.ModelCode;
    if (!m_in.FirmwareText.empty())
        module += FormatReportText(" (Firmware: %s)", {m_in.FirmwareText});
    module += ReportInterfaceLine(m_in.InterfaceKind, m_in.OutputKind, m_tr);
    const std::array<std::pair<std::string, std::string>, 4> rows{{
        {T("Modul") + ": ", module},
        {T("Serien-Nummer") + ": ", m_in.ModuleNumberText},
        {T("Modul-Name") + ": ", m_in.ModuleName},
        {T("Ueberwachung") + ": ", ReportWatchdogText(m_in.Watchdog, m_tr)},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The four rows are one line apart. Labels are at stop x0 and values at stop x3.
        const int ry = y + static_cast<int>(i) * m_h;
        m_cv.Text(m_l.X[0], ry, rows[i].first, ArialFont(10, true), TTextAlign::Left, kReportBlack);
        m_cv.Text(m_l.X[3], ry, rows[i].second, ArialFont(10, false), TTextAlign::Left,
                  kReportBlack);
    }
    // The rule comes after a fifth line's space, at y + 5·m_h.
    const int below = y + 5 * m_h;
    m_cv.Line(m_l.Title.Left, below, m_l.Title.Right, below, 2);
    return below;
}

void TReportPainter::DrawPageFooter() {
    const TReportRect& ft = m_l.Footer;
    m_cv.Line(m_l.Title.Left, ft.Top, m_l.Title.Right, ft.Top, 2);
    const int xc = ft.Left + (ft.Right - ft.Left) / 2;
    const int f = m_h;
    // The three centred footer lines start half a line below the footer's rule and are one line
    // apart.
    const int y = ft.Top + f / 2;
    m_cv.Text(xc, y, kMakerName, TahomaFont(10, true), TTextAlign::Centre, kReportBlack);
    m_cv.Text(xc, y + f, std::string(kMakerWeb) + " --- " + std::string(kMakerMail),
              TahomaFont(8, false), TTextAlign::Centre, kReportBlack);
    m_cv.Text(
        xc, y + 2 * f,
        FormatReportText("--- %s: %s %s - %s ---", {T("Aktuelle Programmversion"), m_in.ProgramName,
                                                    VersionText(), T("Alle Rechte vorbehalten")}),
        TahomaFont(8, false), TTextAlign::Centre, kReportBlack);
}

void TReportPainter::PageStart(std::string_view title, int page) {
    DrawPageHeader();
    DrawPageTitle(title, page, kReportPageCount);
    // The block starts one line above Body.Top, so its rule falls at Body.Top + 4·m_h. Page bodies
    // start at Body.Top + 7·m_h, three lines further down.
    DrawModuleBlock(m_l.Body.Top - m_h);
}

void TReportPainter::DrawSettingsPage() {
    PageStart(T("Einstellungen"), 1);
    const TReportRect& bd = m_l.Body;
    const int u = m_l.U;
    // X[1] already includes Body.Left. With the default layout, labelX is 138 + 235 − 34 = 339,
    // and the labels end there because they are right-aligned.
    const int labelX = bd.Left + m_l.X[1] - m_l.X[0] / 4;
    const int textX = bd.Left + m_l.X[1] + m_h;
    int y = bd.Top + 7 * m_h;
    for (int k = 0; k < kChannelCount; ++k) {
        // Output boxes are U + U/4 tall: with U=90 that is 112, followed by a 22 gap.
        const TReportRect box{bd.Left, y, bd.Right, y + u + u / 4};
        const int ty = y + m_h / 2;
        m_cv.Text(labelX, ty, T("Ausgang") + " # " + std::to_string(k) + ":", ArialFont(10, true),
                  TTextAlign::Right, kReportBlack);
        const auto& ch = m_in.Channels;
        const auto& wd = m_in.Watchdog;
        m_cv.Text(textX, ty, ReportFunctionText(ch, wd, k, m_tr), ArialFont(10, true),
                  TTextAlign::Left, kReportBlack);
        m_cv.Text(m_l.X[11], ty, ReportParameterText(ch, wd, k, m_tr), ArialFont(10, true),
                  TTextAlign::Left, kReportBlack);
        // The condition line sits one and a half lines below the function line, inside the same
        // box.
        m_cv.Text(textX, ty + m_h + m_h / 2,
                  T("Bedingung") + ": " + ReportConditionText(ch, wd, k, m_tr),
                  ArialFont(10, false), TTextAlign::Left, kReportBlack);
        m_cv.Frame(box);
        // y advances by box plus gap, so the input boxes follow the last output box directly.
        y = box.Bottom + u / 4;
    }
    for (int k = 0; k < kChannelCount; ++k) {
        // Input boxes hold a single line and are U − U/4 tall: 68 when U is 90.
        const TReportRect box{bd.Left, y, bd.Right, y + u - u / 4};
        const int ty = y + m_h / 2;
        m_cv.Text(labelX, ty, T("Eingang") + " # " + std::to_string(k) + ":", ArialFont(10, true),
                  TTextAlign::Right, kReportBlack);
        m_cv.Text(textX, ty, ReportInputText(m_in.Channels, m_in.Watchdog, k, m_tr),
                  ArialFont(10, false), TTextAlign::Left, kReportBlack);
        m_cv.Frame(box);
        y = box.Bottom + u / 4;
    }
    DrawPageFooter();
}

void TReportPainter::DrawWiringPage() {
    PageStart(T("Anschlussbelegung"), 2);
    const TReportRect& bd = m_l.Body;
    const int y0 = bd.Top + 7 * m_h;
    const int xm = bd.Left + (bd.Right - bd.Left) / 2;
    // The divider spans 22 lines, which is exactly what the 20 top terminals take with their two
    // extra group gaps.
    m_cv.Line(xm, y0, xm, y0 + 22 * m_h, 2);

    const TReportFont normal = ArialFont(10, false);
    int y = y0;
    for (int t = 0; t < 20; ++t) {
        m_cv.Text(m_l.R[1], y, m_in.TerminalNames[t], normal, TTextAlign::Left, kReportBlack);
        m_cv.Text(m_l.R[3], y, m_in.WireLabels[t], normal, TTextAlign::Left, kReportBlack);
        // Each group end adds a blank line, so the list mirrors the groups of the drawing.
        y += EndsTopGroup(t) ? 2 * m_h : m_h;
    }
    // The bottom terminals are listed in the left half, starting five lines below the top of the
    // list.
    y = y0 + 5 * m_h;
    for (int t = 20; t < kWireLabelCount; ++t) {
        m_cv.Text(m_l.L[2], y, m_in.TerminalNames[t], normal, TTextAlign::Left, kReportBlack);
        m_cv.Text(m_l.L[4], y, m_in.WireLabels[t], normal, TTextAlign::Left, kReportBlack);
        y += EndsBottomGroup(t) ? 2 * m_h : m_h;
    }
    const int ye = y;
    DrawPageFooter();
    // The drawing starts three lines below the last entry of the left-hand list.
    DrawModuleDrawing(ye + 3 * m_h);
}

void TReportPainter::DrawModuleDrawing(int yt) {
    const TReportRect& bd = m_l.Body;
    const int u = m_l.U, v = m_l.V, h = m_h;
    // The drawing area d is 11U tall. The housing k is its middle 3U, which leaves 4U above and
    // below for the label boxes: with U=90, d is 990 tall and k is 270.
    const TReportRect d{bd.Left + v, yt, bd.Right - u, yt + 11 * u};
    const TReportRect k{d.Left + v, d.Top + 4 * u, d.Right - v, d.Bottom - 4 * u};
    m_cv.FillRect(k, kReportSilver, kReportBlack);
    m_cv.Text(k.Left + 3 * v + 3 * h, k.Top + (k.Bottom - k.Top) / 2, m_in.ModelCode,
              ArialFont(10, true), TTextAlign::Centre, kReportBlack);

    // With U=90, terminals are 117 tall and the gap to the labels is 45.
    const int terminalHeight = RoundHalfEven(13LL * u, 10); // [1.3U]
    const int labelGap = RoundHalfEven(5LL * u, 10);        // [0.5U]
    // Terminals are one line wide and one and a half lines apart, leaving half a line between
    // neighbours; a group end adds another full line.
    const int step = h + h / 2;
    const TReportFont lucida = LucidaFont();

    struct Terminal {
        TReportRect Box, Label;
    };
    std::array<Terminal, kWireLabelCount> terminals{};
    // The group rectangle runs from the first box's top left to the last box's bottom right. It is
    // drawn after the group's boxes so that its black outline encloses them all.
    auto group = [&](int first, int last) {
        const TReportRect& a = terminals[first].Box;
        const TReportRect& b = terminals[last].Box;
        m_cv.FillRect({a.Left, a.Top, b.Right, b.Bottom}, kReportLightGreen, kReportBlack);
    };

    // Top row: terminals 0..19 in the groups 0..3, 4..11, 12..19.
    int x = k.Left + 3 * v;
    int bottomStart = x;
    int groupStart = 0;
    for (int t = 0; t < 20; ++t) {
        Terminal& term = terminals[t];
        term.Box = {x, k.Top, x + h, k.Top + terminalHeight};
        // Label boxes run from the drawing's top down to the gap above the housing. The pen-4 line
        // joins each terminal to its label.
        term.Label = {x, d.Top, x + h, k.Top - labelGap};
        m_cv.FillRect(term.Box, kReportLightGreen, kReportLightGreen);
        m_cv.Frame(term.Label);
        m_cv.Line(x + h / 2, k.Top, x + h / 2, term.Label.Bottom - 1, 4);
        x += step;
        if (EndsTopGroup(t))
            x += h;
        // The bottom row starts under the second top group, past terminal 3 and its gap.
        if (t == 3)
            bottomStart = x;
        // Terminal 19 has no group mark, so it closes the last top group explicitly; the bottom
        // row does the same with its last terminal.
        if (EndsTopGroup(t) || t == 19) {
            group(groupStart, t);
            groupStart = t + 1;
        }
    }
    // Bottom row: terminals 20..35 in the groups 20..27 and 28..35.
    x = bottomStart;
    groupStart = 20;
    for (int t = 20; t < kWireLabelCount; ++t) {
        Terminal& term = terminals[t];
        term.Box = {x, k.Bottom - terminalHeight, x + h, k.Bottom};
        term.Label = {x, k.Bottom + labelGap, x + h, d.Bottom};
        m_cv.FillRect(term.Box, kReportLightGreen, kReportLightGreen);
        m_cv.Frame(term.Label);
        m_cv.Line(x + h / 2, k.Bottom - 1, x + h / 2, term.Label.Top, 4);
        x += step;
        if (EndsBottomGroup(t))
            x += h;
        if (EndsBottomGroup(t) || t == kWireLabelCount - 1) {
            group(groupStart, t);
            groupStart = t + 1;
        }
    }
    // The names and labels over the boxes and groups.
    for (int t = 0; t < kWireLabelCount; ++t) {
        const bool top = t < 20;
        m_cv.RotatedText(terminals[t].Box, m_in.TerminalNames[t], lucida, top);
        m_cv.RotatedText(terminals[t].Label, m_in.WireLabels[t], lucida, !top);
    }

    // The connector at the housing's left end.
    const int hk = k.Bottom - k.Top;
    TReportRect box;
    std::string text;
    // Only the interface letters 'E', 'S' and 'U' get a connector drawing; any other letter ends
    // the drawing here.
    switch (m_in.InterfaceKind) {
    case 'E':
        box = {k.Left + h, k.Top + hk / 4, k.Left + 5 * h, k.Bottom};
        text = "RJ45";
        break;
    case 'S':
        box = {k.Left + 2 * h, k.Top + hk / 4, k.Left + 4 * h, k.Bottom - hk / 4};
        text = "DSub9";
        break;
    case 'U':
        box = {k.Left + 2 * h, k.Top + hk / 2, k.Left + 4 * h, k.Bottom};
        text = "USB-B";
        break;
    default:
        return;
    }
    m_cv.FillRect(box, kReportLightYellow, kReportLightYellow);
    m_cv.Frame(box);
    // The connector name is padded with a space on each side and reads up from the box's bottom
    // end.
    m_cv.RotatedText(box, " " + text + " ", lucida, false);
}

void TReportPainter::DrawDescriptionPage() {
    PageStart(T("Modulbeschreibung"), 3);
    const TReportRect& bd = m_l.Body;
    int y = bd.Top + 7 * m_h;
    if (const TModuleAttributes* attr = FindModuleAttr(m_in.ModelCode)) {
        // The picture is drawn only when the model has attributes and the canvas can size the
        // file. Otherwise the notes start at the body start.
        if (const auto size = m_cv.PictureSize(attr->PictureFile)) {
            m_cv.Picture(bd.Left + (bd.Right - size->Width) / 2, y, attr->PictureFile);
            y += size->Height + 3 * m_h;
        }
    }
    const std::vector<std::string> lines = MemoLines(m_in.Memo);
    const TReportFont heading = ArialFont(10, true, true);
    // Without memo lines, a single "no notes" heading replaces the "remarks" heading.
    if (lines.empty()) {
        m_cv.Text(m_l.L[1], y, T("Keine Notizen angelegt"), heading, TTextAlign::Left,
                  kReportBlack);
    } else {
        m_cv.Text(m_l.L[1], y, T("Bemerkungen"), heading, TTextAlign::Left, kReportBlack);
        for (const std::string& line : lines) {
            // Each memo line is placed one line below the previous one.
            y += m_h;
            m_cv.Text(m_l.L[1], y, line, ArialFont(10, false), TTextAlign::Left, kReportBlack);
        }
    }
    DrawPageFooter();
}

void TReportPainter::DrawTelegramTable(int& y, TTelegramNotation mode) {
    constexpr int kColumns = 1 + kGridDataColumns; // 19
    const TReportRect& bd = m_l.Body;
    const int s = (bd.Right - bd.Left) / (kColumns + 2);
    const int hr = m_h + m_h / 2;
    // The grid starts half a cell left of L[1]. The row label, centred on L[1], then fills the
    // first cell, and data cell c is centred on L[1] + c·s.
    const int left = m_l.L[1] - s / 2;
    const int right = left + kColumns * s;
    const TReportFont normal = ArialFont(10, false);
    // The top border is drawn once. Each row adds its vertical lines and its bottom rule, one and
    // a half lines tall and starting a quarter line above the text.
    m_cv.Line(left, y - m_h / 4, right, y - m_h / 4, 1);
    for (int row = 0; row < kTelegramCount; ++row) {
        const int top = y - m_h / 4;
        for (int c = 0; c <= kColumns; ++c)
            m_cv.Line(left + c * s, top, left + c * s, top + hr, 1);
        m_cv.Line(left, top + hr, right, top + hr, 1);
        m_cv.Text(m_l.L[1], y, T("E") + std::to_string(row), normal, TTextAlign::Centre,
                  kReportBlack);
        for (int c = 1; c < kColumns; ++c) {
            const std::string& cell = m_in.TelegramCells[row][c - 1].Text;
            // Empty cells stay blank. FormatTelegramCell picks the text and colour for the
            // requested notation.
            if (cell.empty())
                continue;
            const TTelegramCellText shown = FormatTelegramCell(cell, mode);
            m_cv.Text(m_l.L[1] + c * s, y, shown.Text, normal, TTextAlign::Centre, shown.Color);
        }
        // y is passed by reference, so the caller continues below the table.
        y += hr;
    }
}

void TReportPainter::DrawTelegramPage() {
    PageStart(T("Daten Telegramme"), 4);
    int y = m_l.Body.Top + 7 * m_h;
    // Only amTelegram gives the "enabled" sentence; every other mode gives the "disabled" one.
    m_cv.Text(m_l.L[0], y,
              T(m_in.AutoMsgMode == amTelegram ? "Messages are enabled and linked to inputs I0..7"
                                               : "Messages are disabled, no message will be sent"),
              ArialFont(10, true), TTextAlign::Left, kReportBlack);
    y += 3 * m_h;
    const std::array<std::pair<std::string_view, TTelegramNotation>, 3> tables{{
        {"Messages in hex notation", TTelegramNotation::Hex},
        {"Messages in literal notation", TTelegramNotation::Literal},
        {"Messages in decimal notation", TTelegramNotation::Decimal},
    }};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Tables are three lines apart, and each caption sits two lines above its table.
        if (i > 0)
            y += 3 * m_h;
        m_cv.Text(m_l.L[1], y, T(tables[i].first), ArialFont(10, false), TTextAlign::Left,
                  kReportBlack);
        y += 2 * m_h;
        DrawTelegramTable(y, tables[i].second);
    }
    DrawPageFooter();
}

void DrawReportPage(IReportCanvas& canvas, const TReportLayout& layout, const TReportInput& in,
                    const ITranslator& tr, int page) {
    // A new painter per call means the text heights are measured again for every page.
    TReportPainter(canvas, layout, in, tr).DrawPage(page);
}

} // namespace klv
