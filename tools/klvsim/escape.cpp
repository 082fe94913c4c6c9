/*
 * Converts bytes to and from a one-line text form. EscapeBytes writes backslash escapes for
 * backslash, CR, LF, TAB and every byte outside printable ASCII. UnescapeBytes reads them back and
 * yields nothing for malformed input. HexValue is also used by the Intel HEX record check.
 */
#include "tools/klvsim/escape.h"

#include "core/text.h"

namespace klvsim {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

} // namespace

int HexValue(char c) {
    return klv::HexDigitValue(c);
}

std::string EscapeBytes(std::string_view bytes) {
    std::string out;
    // This is only a lower bound; each escape adds characters beyond it.
    out.reserve(bytes.size());
    for (char c : bytes) {
        // The unsigned copy lets bytes of 0x80 and above compare correctly and index kHex.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b >= 0x20 && b <= 0x7E) {
                out.push_back(c);
            } else {
                out += "\\x";
                // High nibble, then low nibble. Byte 0x07 gives "\x07", and 0xEB gives "\xEB".
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 0x0F]);
            }
        }
    }
    return out;
}

std::optional<std::string> UnescapeBytes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // A backslash as the last character has nothing to escape and fails.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out.push_back('\\');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '0':
            out.push_back('\0');
            break;
        case 'x': {
            // Two characters must follow the x, at positions i + 1 and i + 2.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // "\x4a" gives 4 * 16 + 10 = 74. Adding 2 skips both digits, and the loop's ++i then
            // moves past them.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace klvsim
