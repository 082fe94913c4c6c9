/*
 * Turns grid cell text into bytes and back. EditCell tidies and colours a finished edit, CellByte
 * gives the byte a cell text stands for, and ShowByte writes a byte in the form of one of the
 * three views. RowToTelegram builds one record from a row through CellByte, and GridToTable and
 * GridToTableSkippingBadRows run it over the rows. TableToGrid and ShowTableInView go the other
 * way through ShowByte. Characters are counted by a local UTF-8 decoder, so a single typed
 * character is told apart from a multi-character name or number whatever its byte length.
 */
#include "editing/telegram_grid.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/ansi_text.h"
#include "core/text.h"

namespace klv {

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
// Entered in the decoded list for each byte that does not begin a well-formed sequence; callers
// here only use the number of entries.
constexpr char32_t kReplacement = 0xFFFD;

// The code points of a UTF-8 text; a byte that does not start a valid
// sequence counts as one character of its own.
std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three. Any other lead byte, a stray continuation byte included,
        // gives -1.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // A lead byte whose sequence would run past the end also counts as one replacement, and
        // decoding goes on at the next byte, so a lone 0xC3 at the end of a text yields one
        // character.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask 0x3F >> extra is 0x1F, 0x0F or 0x07
        // for two-, three- and four-byte sequences.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        // On a bad continuation byte only the lead byte is consumed; the bytes after it are
        // decoded again on their own.
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Only a to z are raised, so the bytes of multi-byte UTF-8 characters pass unchanged.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The value of the digits after "$"; nullopt when there are none or one is
// not a hexadecimal digit.
std::optional<int> HexValue(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    int v = 0;
    for (char ch : digits) {
        const int d = HexDigitValue(ch);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// Digits only: a sign is not part of a decimal cell.
std::optional<int> DecimalValue(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    int v = 0;
    for (char ch : digits) {
        if (!IsDigit(ch))
            return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    return v;
}

// A case-insensitive match against kControlNames; the index found is the control code, so "esc"
// gives 27.
std::optional<int> ControlCode(std::string_view text) {
    const std::string upper = UpperAscii(text);
    for (std::size_t i = 0; i < kControlNames.size(); ++i)
        if (kControlNames[i] == upper)
            return static_cast<int>(i);
    return std::nullopt;
}

// An empty text is not blank here; both callers handle empty text before they get this far.
bool AllBlanks(std::string_view s) {
    return !s.empty() && s.find_first_not_of(' ') == std::string_view::npos;
}

// A number below 256 as a cell may hold it: "$" and hexadecimal digits, or
// decimal digits.
std::optional<int> CellNumber(std::string_view text) {
    // "$1f" gives 31 and "255" gives 255, while "$100" and "300" give nullopt because they are 256
    // or more.
    const auto v = !text.empty() && text[0] == '$' ? HexValue(text.substr(1)) : DecimalValue(text);
    if (v && *v < 256)
        return v;
    return std::nullopt;
}

} // namespace

TGridCell EditCell(std::string_view typed) {
    if (typed.empty())
        return {};
    const auto chars = CodePoints(typed);
    // A single character is kept as typed, so a lone digit such as "5" stands for its character,
    // not the number 5, and is not coloured blue.
    if (chars.size() == 1) {
        if (typed == " ")
            return {"SP", TColor::Default};
        // A character without a Windows-1252 byte cannot go into a telegram.
        const bool oneByte = AnsiByte(chars[0]).has_value();
        return {std::string(typed), oneByte ? TColor::Default : TColor::Red};
    }
    // Control names are tested before blanks and numbers; "cr" becomes green "CR".
    if (ControlCode(typed))
        return {UpperAscii(typed), TColor::Green};
    if (AllBlanks(typed))
        return {"SP", TColor::Default};
    const std::string upper = UpperAscii(typed);
    if (upper == "SP" || upper == "DEL")
        return {upper, TColor::Default};
    // "$1f" becomes blue "$1F", while "$1g" and "300" fall through to red.
    if (CellNumber(typed))
        return {upper, TColor::Blue};
    return {std::string(typed), TColor::Red};
}

TCellByte CellByte(std::string_view text) {
    using K = TCellByte::Kind;
    if (text.empty())
        return {K::Empty, 0};
    const auto chars = CodePoints(text);
    // As in EditCell, one character means its own Windows-1252 byte: "5" gives 0x35, and a lone
    // "$" gives the byte of '$' rather than BadHex.
    if (chars.size() == 1) {
        // A character the table cannot hold as one byte gives none.
        const auto byte = AnsiByte(chars[0]);
        if (!byte)
            return {K::NoByte, 0};
        return {K::Byte, *byte};
    }
    // Only a text of more than one character starting with "$" can be BadHex. A well-formed value
    // of 256 or more is NoByte and is skipped without stopping the conversion.
    if (text[0] == '$') {
        const auto v = HexValue(text.substr(1));
        if (!v)
            return {K::BadHex, 0};
        return *v < 256 ? TCellByte{K::Byte, static_cast<std::uint8_t>(*v)}
                        : TCellByte{K::NoByte, 0};
    }
    const std::string upper = UpperAscii(text);
    if (upper == "SP" || AllBlanks(text))
        return {K::Byte, kSpace};
    if (upper == "DEL")
        return {K::Byte, kDelete};
    // Numbers are tried before control names. A text that matches neither, such as "xyz", is
    // NoByte.
    if (const auto v = DecimalValue(text); v && *v < 256)
        return {K::Byte, static_cast<std::uint8_t>(*v)};
    if (const auto code = ControlCode(text))
        return {K::Byte, static_cast<std::uint8_t>(*code)};
    return {K::NoByte, 0};
}

TGridCell ShowByte(std::uint8_t value, int view) {
    char buf[8];
    switch (view) {
    case gvAscii:
        if (value == kSpace)
            return {"SP", TColor::Default};
        if (value == kDelete)
            return {"DEL", TColor::Default};
        if (value < kSpace)
            return {std::string(kControlNames[value]), TColor::Green};
        // Bytes from 0x21 up, 0x80 and above included, are shown as their Windows-1252 character
        // converted to UTF-8.
        return {AnsiToUtf8(std::string(1, static_cast<char>(value))), TColor::Default};
    case gvDez:
        // Zero-padded to three digits: 7 gives "007".
        std::snprintf(buf, sizeof buf, "%.3d", value);
        return {buf, TColor::Blue};
    case gvHex:
    default:
        // 10 gives "$0A". The buffer of 8 bytes holds the longest form, four characters plus the
        // NUL.
        std::snprintf(buf, sizeof buf, "$%.2X", value);
        return {buf, TColor::Blue};
    }
}

std::optional<TGridConversionError> RowToTelegram(const TGridRow& row, int rowIndex,
                                                  TTelegramRec& rec) {
    // The record is built aside and assigned only at the end, so an error leaves rec untouched.
    TTelegramRec built;
    for (int col = 0; col < kGridDataColumns; ++col) {
        const TCellByte b = CellByte(row[static_cast<std::size_t>(col)].Text);
        if (b.kind == TCellByte::Kind::BadHex)
            return TGridConversionError{rowIndex, col + 1};
        if (b.kind != TCellByte::Kind::Byte)
            continue;
        // The byte stays at its column index while the count counts only Byte cells. "$41" in
        // column 1, nothing in column 2 and "B" in column 3 give count 2, with 0x42 at index 2,
        // beyond the count.
        built.TelegramData[static_cast<std::size_t>(col)] = b.Value;
        ++built.TelegramCount;
    }
    rec = built;
    return std::nullopt;
}

std::optional<TGridConversionError> GridToTable(const TGridCells& cells, TTelegramTable& table) {
    // When an error is returned, the rows before the failing one have already been written into
    // the table.
    for (int k = 0; k < kTelegramCount; ++k)
        if (auto error = RowToTelegram(cells[static_cast<std::size_t>(k)], k,
                                       table[static_cast<std::size_t>(k)]))
            return error;
    return std::nullopt;
}

void GridToTableSkippingBadRows(const TGridCells& cells, TTelegramTable& table) {
    for (int k = 0; k < kTelegramCount; ++k)
        RowToTelegram(cells[static_cast<std::size_t>(k)], k, table[static_cast<std::size_t>(k)]);
}

void TableToGrid(TTelegramTable& table, TGridCells& cells) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        auto& rec = table[k];
        cells[k] = TGridRow{};
        // Clamping writes back into the table, which is why the table is taken by non-const
        // reference; a stored count above kTelegramDataSize is lowered to it.
        rec.TelegramCount = std::min<std::uint8_t>(rec.TelegramCount, kTelegramDataSize);
        for (int i = 0; i < rec.TelegramCount; ++i)
            cells[k][static_cast<std::size_t>(i)] =
                ShowByte(rec.TelegramData[static_cast<std::size_t>(i)], gvHex);
    }
}

void ShowTableInView(const TTelegramTable& table, TGridCells& cells, int view) {
    // Cells past each count are not cleared, so text typed there stays in the grid.
    for (std::size_t k = 0; k < table.size(); ++k) {
        const auto& rec = table[k];
        const int count = std::min<int>(rec.TelegramCount, kTelegramDataSize);
        for (int i = 0; i < count; ++i)
            cells[k][static_cast<std::size_t>(i)] =
                ShowByte(rec.TelegramData[static_cast<std::size_t>(i)], view);
    }
}

void ClearGridCells(TGridCells& cells) {
    for (auto& row : cells)
        row = TGridRow{};
}

} // namespace klv
