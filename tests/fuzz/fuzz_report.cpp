// The report's telegram cells and its description and telegram pages on any
// text. A cell prints in the literal table with at most three characters; in
// the hex and decimal tables a blue text is a number ("$" and hexadecimal
// digits, or decimal digits) and anything else is red. The pages draw any
// description and any grid without failing.
#include "fuzz_check.h"
#include "report/report_pages.h"
#include "report/report_texts.h"
#include "support/recording_canvas.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

bool IsNumberText(const std::string& text, klv::TTelegramNotation mode) {
    std::size_t start = 0;
    if (mode == klv::TTelegramNotation::Hex) {
        if (text.empty() || text[0] != '$')
            return false;
        start = 1;
    }
    if (text.size() <= start)
        return false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool hex = mode == klv::TTelegramNotation::Hex && c >= 'A' && c <= 'F';
        if (!digit && !hex)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using klv::TTelegramNotation;
    const std::string input(reinterpret_cast<const char*>(data), size);

    klv::TReportInput in;
    std::size_t cell = 0;
    for (std::size_t pos = 0; pos < input.size() && cell < 2 * klv::kGridDataColumns;
         pos += 3, ++cell) {
        const std::string text = input.substr(pos, 3);
        const auto literal = klv::FormatTelegramCell(text, TTelegramNotation::Literal);
        FUZZ_CHECK(Characters(literal.Text) <= 3);
        for (TTelegramNotation mode : {TTelegramNotation::Hex, TTelegramNotation::Decimal}) {
            const auto shown = klv::FormatTelegramCell(text, mode);
            if (shown.Color == klv::kReportBlue)
                FUZZ_CHECK(IsNumberText(shown.Text, mode));
            else
                FUZZ_CHECK(shown.Color == klv::kReportRed && Characters(shown.Text) <= 3);
        }
        in.TelegramCells[cell / klv::kGridDataColumns][cell % klv::kGridDataColumns].Text = text;
    }
    in.Memo = input;
    in.ModelCode = input.substr(0, 8);
    if (!input.empty())
        in.InterfaceKind = input[0];

    const klv::IdentityTranslator tr;
    const klv::TReportLayout layout = klv::MakeReportLayout();
    for (int page = 1; page <= klv::kReportPageCount; ++page) {
        klv::test::RecordingCanvas canvas;
        klv::DrawReportPage(canvas, layout, in, tr, page);
        FUZZ_CHECK(!canvas.ops.empty());
    }
    return 0;
}
