// The data-telegram grid sgMessage as plain data, its cell rules and the
// conversions between the grid and the telegram table.
//
// The grid has one row per telegram (E0..E7) and one data column per byte
// (columns 1..18; column 0 is the row header). A cell holds what the user
// typed, at most kCellMaxChars characters, as display text (UTF-8). The table
// is what gets sent, stored and read back; the grid is only taken into the
// table when asked to ("Save", a view change, "Send to Module", closing).
//
// A row's bytes stay at their column's position while the count counts the
// filled cells, so a telegram is meant to be entered from column 1 without
// gaps: cells 1 and 3 filled give the count 2 and the bytes (cell 1, 0).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model.h"
#include "core/window_state.h"

namespace klv {

inline constexpr int kGridDataColumns = kTelegramDataSize;
inline constexpr int kCellMaxChars = 3;

// The views of rgSgView, in their radio order.
enum TGridView : int { gvHex = 0, gvAscii = 1, gvDez = 2 };
inline constexpr int kGridViewCount = 3;

// The 32 ASCII control abbreviations, code 0 first.
inline constexpr std::array<std::string_view, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

struct TGridCell {
    std::string Text; // UTF-8, at most kCellMaxChars characters
    TColor Color = TColor::Default;
    friend bool operator==(const TGridCell&, const TGridCell&) = default;
};

using TGridRow = std::array<TGridCell, kGridDataColumns>;
using TGridCells = std::array<TGridRow, kTelegramCount>;

// What a cell shows once its edit ended: "SP" for blanks, control names and
// "SP"/"DEL" in upper case, numbers below 256 (decimal, or hexadecimal after
// "$") in upper case and blue, everything else unchanged and red.
TGridCell EditCell(std::string_view typed);

// The byte a cell stands for when its row is converted.
struct TCellByte {
    enum class Kind : std::uint8_t {
        Empty,  // nothing typed: the column is skipped
        Byte,   // Value holds the byte
        NoByte, // a red entry: skipped, not counted
        BadHex, // "$" followed by something that is not a hexadecimal number
    };
    Kind kind = Kind::Empty;
    std::uint8_t Value = 0;
};
TCellByte CellByte(std::string_view text);

// A byte as the view shows it.
TGridCell ShowByte(std::uint8_t value, int view);

// Where a conversion stopped: the telegram row (0..7) and the data column
// (1..18) of the malformed "$" cell.
struct TGridConversionError {
    int Row = 0;
    int Column = 0;
    friend bool operator==(const TGridConversionError&, const TGridConversionError&) = default;
};

// Builds the record from one grid row. On a malformed "$" cell the record is
// left exactly as it was and the cell is named: a half-converted record is
// never sent or stored.
std::optional<TGridConversionError> RowToTelegram(const TGridRow& row, int rowIndex,
                                                  TTelegramRec& rec);
// All rows in order; stops at the first malformed row, whose record and those
// after it keep their previous content.
std::optional<TGridConversionError> GridToTable(const TGridCells& cells, TTelegramTable& table);
// Every row that converts; a malformed row keeps its record. For the close,
// where nobody can correct the cell any more.
void GridToTableSkippingBadRows(const TGridCells& cells, TTelegramTable& table);

// Empties each row, limits each count to kTelegramDataSize (written back to
// the table) and shows the first count bytes in the "Hex" view.
void TableToGrid(TTelegramTable& table, TGridCells& cells);
// Rewrites the first count cells of each row in the view's form; other cells
// and the counts stay.
void ShowTableInView(const TTelegramTable& table, TGridCells& cells, int view);

void ClearGridCells(TGridCells& cells);

} // namespace klv
