// The texts of the configuration report: the settings of each output and
// input, the telegram cells in the three notations, the interface line of
// the module block. All of them are message ids passed through the
// translator, so the report prints in the window's language.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "ports/translator.h"
#include "report/report_canvas.h"

namespace klv {

// An output is reserved while the watchdog is on and holds its bit.
bool OutputReserved(const TWatchdogSetting& wd, int k);

std::string ReportFunctionText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                               const ITranslator& tr);
std::string ReportParameterText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                                const ITranslator& tr);
std::string ReportConditionText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                                const ITranslator& tr);
// Input k: the outputs it controls.
std::string ReportInputText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                            const ITranslator& tr);

// The three tables of the telegram page.
enum class TTelegramNotation : std::uint8_t { Hex, Literal, Decimal };

struct TTelegramCellText {
    std::string Text;
    TReportRgb Color = kReportBlack;
    friend bool operator==(const TTelegramCellText&, const TTelegramCellText&) = default;
};
// A grid cell (UTF-8, as typed or shown) in one notation.
TTelegramCellText FormatTelegramCell(std::string_view text, TTelegramNotation mode);

// "   - KLV-Modul mit Ethernet Interface und Relais Ausgang"; empty when the
// interface or the output kind is unknown.
std::string ReportInterfaceLine(char interfaceKind, char outputKind, const ITranslator& tr);
// "Kommunikationsueberwachung - 2.5 sec" or "... - AUS".
std::string ReportWatchdogText(const TWatchdogSetting& wd, const ITranslator& tr);

// Every message id the report and its preview window print.
const std::vector<const char*>& ReportMessageIds();

// Replaces each "%s" or "%d" of the pattern by the next argument, in order.
std::string FormatReportText(std::string_view pattern, std::initializer_list<std::string> args);

} // namespace klv
