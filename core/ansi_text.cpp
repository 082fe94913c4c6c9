/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes below 0x80 and from 0xA0 up map to the code
 * point of the same number, and the 32 bytes in between map through kHighControls in both
 * directions. Utf8ToAnsi walks the UTF-8 text with NextCodePoint and maps each code point back
 * through AnsiByte, so a malformed sequence and a character with no byte both end up as a single
 * '?'.
 */
#include "core/ansi_text.h"

#include "core/text.h"

#include <array>
#include <cstdint>

namespace klv {

namespace {

// The characters of bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The next code point of utf8 from i, advancing i; -1 for a malformed
// sequence (one byte is then skipped).
long NextCodePoint(std::string_view utf8, std::size_t& i) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    int len = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // The lead byte gives the length and its payload bits: 110xxxxx starts two bytes, 1110xxxx
    // three and 11110xxx four. A stray continuation byte, or a lead of 0xF8 and above, falls to
    // the error branch.
    if ((lead & 0xE0) == 0xC0)
        len = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        len = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        len = 4, cp = lead & 0x07;
    else {
        ++i;
        return -1;
    }
    // A sequence cut off by the end of the text is an error. Only the lead byte is skipped, so
    // each following byte is read again on its own; a lone "\xC3" at the end gives -1 and then the
    // loop ends.
    if (i + static_cast<std::size_t>(len) > utf8.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto cont = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return static_cast<long>(cp);
}

int AnsiByteOf(long cp) {
    if (cp < 0)
        return -1;
    const auto byte = AnsiByte(static_cast<char32_t>(cp));
    return byte ? *byte : -1;
}

} // namespace

std::optional<std::uint8_t> AnsiByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<std::uint8_t>(cp);
    // Bytes 0x80..0x9F are found by a linear search of the 32 entries, and the index k gives the
    // byte 0x80 + k.
    for (std::size_t k = 0; k < kHighControls.size(); ++k)
        if (kHighControls[k] == cp)
            return static_cast<std::uint8_t>(0x80 + k);
    return std::nullopt;
}

char32_t AnsiChar(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        AppendUtf8(out, AnsiChar(static_cast<std::uint8_t>(c)));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lost) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A -1 from NextCodePoint passes through AnsiByteOf as -1, so malformed input takes the
        // same '?' path as an unmappable character.
        const int byte = AnsiByteOf(NextCodePoint(utf8, i));
        if (byte < 0) {
            out.push_back('?');
            if (lost)
                *lost = true;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

} // namespace klv
