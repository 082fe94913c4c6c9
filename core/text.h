// Conversions between the module's 8-bit text and the UTF-8 display text.
#pragma once

#include <string>
#include <string_view>

namespace klv {

// Appends the UTF-8 form of code point cp (up to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

// Module and file text is one byte per character (Latin-1); the window shows
// UTF-8. Both directions keep every character that Latin-1 can hold; a
// character outside it becomes '?'.
std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToLatin1(std::string_view utf8);

// The first n characters of a UTF-8 text (not bytes), so that a cut never
// splits a character.
std::string Utf8Left(std::string_view utf8, std::size_t n);

// The text with every CR removed.
std::string RemoveCR(std::string_view text);

} // namespace klv
