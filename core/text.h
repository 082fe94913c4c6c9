// Small helpers for the UTF-8 display text. The single-byte texts of the
// module and the files are converted in core/ansi_text.h.
#pragma once

#include <string>
#include <string_view>

namespace klv {

// Appends the UTF-8 form of code point cp (up to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

// The first n characters of a UTF-8 text (not bytes), so that a cut never
// splits a character.
std::string Utf8Left(std::string_view utf8, std::size_t n);

// The text with every CR removed.
std::string RemoveCR(std::string_view text);

// The value of one hexadecimal digit (either case), -1 for any other character.
constexpr int HexDigitValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

} // namespace klv
