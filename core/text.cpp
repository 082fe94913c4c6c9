/*
 * UTF-8 helpers for display text: encoding one code point, cutting a text after a number of
 * characters without splitting a sequence, and dropping carriage returns; the functions share no
 * state.
 */
#include "core/text.h"

#include <cstdint>

namespace klv {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Two bytes carry up to 11 bits: 0xE9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {
// Length of the UTF-8 sequence that starts with lead byte u, 0 when u cannot
// start one.
int SequenceLength(std::uint8_t u) {
    if (u < 0x80)
        return 1;
    if ((u & 0xE0) == 0xC0)
        return 2;
    if ((u & 0xF0) == 0xE0)
        return 3;
    if ((u & 0xF8) == 0xF0)
        return 4;
    return 0;
}
} // namespace

std::string Utf8Left(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < utf8.size() && count < n) {
        const int len = SequenceLength(static_cast<std::uint8_t>(utf8[i]));
        // A byte that cannot start a sequence counts as one character of one byte, so the loop
        // always advances.
        i += len == 0 ? 1 : static_cast<std::size_t>(len);
        ++count;
    }
    // A lead byte near the end can promise more bytes than remain: a 3-byte text of one ASCII byte
    // and a 4-byte lead reaches i = 5, cut back to 3.
    if (i > utf8.size())
        i = utf8.size();
    return std::string(utf8.substr(0, i));
}

std::string RemoveCR(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out.push_back(c);
    return out;
}

} // namespace klv
