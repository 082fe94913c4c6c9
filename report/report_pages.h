// The four pages of the configuration report, drawn on a page canvas:
//
//   1 "Einstellungen"      the eight outputs and the eight inputs
//   2 "Anschlussbelegung"  the terminal list and a drawing of the module
//   3 "Modulbeschreibung"  the module picture and the description
//   4 "Daten Telegramme"   the telegram grid in hex, literal and decimal
//
// Every page starts with the header, its title line and the module block and
// ends with the footer. What does not fit runs past the body and is cut at
// the page edge; there is no continuation page.
#pragma once

#include <array>
#include <string>

#include "core/model.h"
#include "editing/telegram_grid.h"
#include "ports/translator.h"
#include "protocol/configurator.h"
#include "report/report_canvas.h"
#include "report/report_layout.h"
#include "report/report_texts.h"

namespace klv {

inline constexpr int kReportPageCount = 4;

// Everything a report prints, taken from the editor when "Drucken" is chosen,
// so that the pages do not depend on a window (display text is UTF-8).
struct TReportInput {
    std::string ModelCode;    // ModelText + OutputKind
    std::string FirmwareText; // empty: no firmware shown
    char InterfaceKind = ' '; // 'E', 'S', 'U'
    char OutputKind = ' ';    // 'L', 'R'
    std::string ModuleNumberText;
    std::string ModuleName; // the name box as it stands
    TWatchdogSetting Watchdog;
    TChannelBlock Channels = DefaultChannelBlock();
    std::array<std::string, kWireLabelCount> TerminalNames{};
    std::array<std::string, kWireLabelCount> WireLabels{};
    std::string Memo;       // the description; lines end with LF (CR is dropped)
    std::string ConfigName; // the configuration file's name, empty when none
    TGridCells TelegramCells{};
    int AutoMsgMode = amStandard;
    std::string ProgramName; // the executable's file name
    std::string DateTime;    // "dd.mm.yyyy - hh:mm"
};

// The report's own inputs that the configurator does not hold: the
// description and the configuration name come from the file side, the grid
// from the telegram tab.
struct TReportExtras {
    std::string Memo;
    std::string ConfigName;
    TGridCells TelegramCells{};
    std::string ProgramName;
    std::string DateTime;
    std::string PdfFolder; // where a PDF file is proposed
};

TReportInput CollectReportInput(const TConfigurator& c, const TReportExtras& extras);

// The name proposed for the PDF file, without extension: the configuration's
// name (without folder and extension), else the module number, else
// "klv-report".
std::string ReportFileBaseName(const TReportInput& in);

// The maker named in the footer.
inline constexpr std::string_view kMakerName = "KLV Modultechnik";
inline constexpr std::string_view kMakerWeb = "www.klv-module.example";
inline constexpr std::string_view kMakerMail = "info@klv-module.example";

// Draws the pages; one canvas per page.
class TReportPainter {
  public:
    TReportPainter(IReportCanvas& canvas, const TReportLayout& layout, const TReportInput& in,
                   const ITranslator& tr);

    // Page 1..kReportPageCount.
    void DrawPage(int page);

    void DrawPageHeader();
    void DrawPageTitle(std::string_view title, int page, int pages);
    // Returns the y below the block's closing line.
    int DrawModuleBlock(int y);
    void DrawPageFooter();
    void DrawSettingsPage();
    void DrawWiringPage();
    void DrawDescriptionPage();
    void DrawTelegramPage();

    int H() const { return m_h; }

  private:
    void PageStart(std::string_view title, int page);
    void DrawModuleDrawing(int yt);
    void DrawTelegramTable(int& y, TTelegramNotation mode);
    std::string T(std::string_view id) const { return m_tr.Translate(id); }

    IReportCanvas& m_cv;
    const TReportLayout& m_l;
    const TReportInput& m_in;
    const ITranslator& m_tr;
    int m_h = 0, m_h14 = 0, m_h18 = 0;
};

// Draws page `page` (1..4) of the report.
void DrawReportPage(IReportCanvas& canvas, const TReportLayout& layout, const TReportInput& in,
                    const ITranslator& tr, int page);

// The report's fonts, nominal size s handed over as CanvasFontSize(s).
TReportFont ArialFont(int nominal, bool bold, bool underline = false);

} // namespace klv
