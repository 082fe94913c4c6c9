// Single-byte texts on the wire (module name, user, password, the module's
// replies) and on disk (configuration files, description files, the label
// register, data telegrams) are Windows-1252, the code page of the machines
// the modules and files come from and go to. The window shows UTF-8.
//
// The conversion is a small table of its own: Qt's converters do not offer
// Windows-1252 on every build, and the core knows no Qt anyway.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klv {

// Every byte has a character: the five bytes Windows-1252 leaves unassigned
// come back as the control characters of the same number, as Windows reads
// them, so that such a byte survives a round trip.
std::string AnsiToUtf8(std::string_view ansi);

// A character without a Windows-1252 form (and any byte that is not valid
// UTF-8) is written as '?'; lost is set then and left alone otherwise.
std::string Utf8ToAnsi(std::string_view utf8, bool* lost = nullptr);

// The Windows-1252 byte of one character, nullopt when it has none.
std::optional<std::uint8_t> AnsiByte(char32_t cp);
// The character of one Windows-1252 byte.
char32_t AnsiChar(std::uint8_t byte);

} // namespace klv
