// The grid cell rules and the row conversion on any text. What a cell shows
// after its edit must agree with what the conversion makes of it: a red cell
// gives no byte, any other non-empty cell gives one, and editing the shown
// text again changes nothing. A converted row never counts more bytes than it
// has cells.
#include "editing/telegram_grid.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using klv::TCellByte;
    const std::string input(reinterpret_cast<const char*>(data), size);

    klv::TGridRow row{};
    std::size_t cell = 0;
    for (std::size_t pos = 0; pos < input.size() && cell < row.size(); pos += 3, ++cell) {
        const std::string typed = input.substr(pos, 3);
        const klv::TGridCell shown = klv::EditCell(typed);
        const klv::TGridCell again = klv::EditCell(shown.Text);
        FUZZ_CHECK(again == shown);
        const TCellByte b = klv::CellByte(shown.Text);
        if (shown.Text.empty())
            FUZZ_CHECK(b.kind == TCellByte::Kind::Empty);
        else if (shown.Color == klv::TColor::Red)
            FUZZ_CHECK(b.kind == TCellByte::Kind::NoByte || b.kind == TCellByte::Kind::BadHex);
        else
            FUZZ_CHECK(b.kind == TCellByte::Kind::Byte);
        row[cell] = shown;
    }

    klv::TTelegramRec rec;
    rec.TelegramCount = 7;
    const klv::TTelegramRec before = rec;
    const auto error = klv::RowToTelegram(row, 0, rec);
    if (error) {
        FUZZ_CHECK(rec == before);
        FUZZ_CHECK(error->Column >= 1 && error->Column <= klv::kGridDataColumns);
    } else {
        FUZZ_CHECK(rec.TelegramCount <= cell);
    }
    return 0;
}
