// Byte escaping for transcripts, state files and the client's output: printable
// ASCII stays as it is, everything else becomes a C-style escape, so binary
// wire text (twenty 0x00 of a name clear, boot-loader bytes) stays on one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace klvsim {

// The value of a hexadecimal digit in either case; -1 for any other character.
int HexValue(char c);

// '\\' -> "\\\\", CR -> "\\r", LF -> "\\n", TAB -> "\\t", other bytes outside
// 0x20..0x7E -> "\\xNN" (two upper-case hex digits).
std::string EscapeBytes(std::string_view bytes);

// The inverse; also accepts "\\0". Returns nothing for a dangling backslash,
// an unknown escape or a malformed "\\x".
std::optional<std::string> UnescapeBytes(std::string_view text);

} // namespace klvsim
