/*
 * Reads the index tables of a compiled help file from raw bytes. Every read checks its bounds and
 * is little-endian, so a parser stops or yields less when the data runs short. ParseContextMap
 * pairs the #IVB entries with NUL-terminated texts in #STRINGS, and ParseChmSystem walks the
 * code/length records of #SYSTEM. ParseSitemap scans the sitemap's tags, using Attribute for tag
 * values and DecodeEntities for entry names. ChmObjectPath brings a topic path into the form that
 * names an object in the file. The helpers share no state; each call works only on the views it is
 * given.
 */
#include "help/chm_index.h"

#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace klv {

namespace {

// Little-endian: the byte at at + 3 ends up highest, so bytes 01 00 00 00 give 1. Testing at >
// size() before size() - at keeps the subtraction from wrapping for an offset past the end.
bool ReadU32(std::string_view bytes, std::size_t at, std::uint32_t& out) {
    if (at > bytes.size() || bytes.size() - at < 4)
        return false;
    out = 0;
    for (int i = 3; i >= 0; --i)
        out = (out << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return true;
}

// Little-endian as well: bytes 34 12 give 0x1234.
bool ReadU16(std::string_view bytes, std::size_t at, std::uint16_t& out) {
    if (at > bytes.size() || bytes.size() - at < 2)
        return false;
    out = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    return true;
}

// The NUL-terminated text at an offset; empty when the offset lies outside.
std::string CString(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size())
        return {};
    // Without a NUL the text runs to the end of the data, since substr with npos takes all the
    // rest.
    const std::size_t end = bytes.find('\0', at);
    return std::string(bytes.substr(at, end == std::string_view::npos ? end : end - at));
}

// Lowers byte by byte, so the result has the input's length and a position found in it is the same
// position in the original; Attribute relies on this.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

// The value of attribute `name` in the tag text (between '<' and '>'), with
// or without quotes; empty when absent.
std::string Attribute(std::string_view tag, std::string_view name) {
    const std::string lower = Lower(tag);
    std::size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // A match counts only after whitespace, so name is not found inside filename=, and the
        // element name at position 0 is never taken for an attribute.
        const bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
        std::size_t p = at + name.size();
        while (p < lower.size() && std::isspace(static_cast<unsigned char>(lower[p])))
            ++p;
        // Not followed by '=' after optional blanks: search on for the next occurrence.
        if (!startsWord || p >= lower.size() || lower[p] != '=') {
            at += name.size();
            continue;
        }
        ++p;
        while (p < lower.size() && std::isspace(static_cast<unsigned char>(lower[p])))
            ++p;
        if (p >= tag.size())
            return {};
        // The value is cut from the original tag and keeps its case: for param name="Local" this
        // gives "Local". An opening quote without its partner takes the rest of the tag.
        if (tag[p] == '"' || tag[p] == '\'') {
            const char quote = tag[p];
            const std::size_t end = tag.find(quote, p + 1);
            return std::string(
                tag.substr(p + 1, end == std::string_view::npos ? end : end - p - 1));
        }
        // An unquoted value ends at whitespace or '>'.
        std::size_t end = p;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) &&
               tag[end] != '>')
            ++end;
        return std::string(tag.substr(p, end - p));
    }
    return {};
}

// The entities a sitemap uses in its names (the names are in the file's
// code page otherwise, so German letters come as entities): the markup's
// own, the German letters and numeric ones, into UTF-8.
std::string DecodeEntities(std::string_view text) {
    // Names are matched case-sensitively, so "Auml" and "auml" give different letters.
    static const std::pair<std::string_view, std::uint32_t> named[] = {
        {"amp", '&'},   {"lt", '<'},     {"gt", '>'},    {"quot", '"'},     {"apos", '\''},
        {"auml", 0xE4}, {"ouml", 0xF6},  {"uuml", 0xFC}, {"Auml", 0xC4},    {"Ouml", 0xD6},
        {"Uuml", 0xDC}, {"szlig", 0xDF}, {"nbsp", 0xA0}, {"ndash", 0x2013}, {"hellip", 0x2026}};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // At most nine characters between '&' and ';' count as an entity; a farther ';' leaves the
        // '&' as plain text.
        if (semi != std::string_view::npos && semi - i <= 10) {
            const std::string_view name = text.substr(i + 1, semi - i - 1);
            std::uint32_t cp = 0;
            // Numeric entities: "&#228;" and "&#xE4;" both give 0xE4.
            if (name.size() > 1 && name[0] == '#') {
                const bool hex = name[1] == 'x' || name[1] == 'X';
                for (char ch : name.substr(hex ? 2 : 1)) {
                    const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                      : hex && std::isxdigit(static_cast<unsigned char>(ch))
                                          ? std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10
                                          : -1;
                    // Checking the bound before each step keeps cp within 32 bits, at most
                    // 0x10FFFF * 16 + 15.
                    if (digit < 0 || cp > 0x10FFFF) {
                        cp = 0;
                        break;
                    }
                    cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
                }
                // Values past Unicode and surrogate values count as undecodable.
                if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    cp = 0;
            } else {
                for (const auto& [entity, value] : named)
                    if (name == entity)
                        cp = value;
            }
            // A code point of 0 means undecodable, as for "&#0;" or an unknown name; then only the
            // '&' is copied and the scan goes on after it, so the entity stays as written.
            if (cp != 0) {
                AppendUtf8(out, cp);
                i = semi + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace

// The #IVB data begins with a byte count for the pairs that follow, then 8-byte pairs of context
// number and offset into #STRINGS.
std::map<int, std::string> ParseContextMap(std::string_view ivb, std::string_view strings) {
    std::map<int, std::string> map;
    std::uint32_t size = 0;
    if (!ReadU32(ivb, 0, size))
        return map;
    // The pairs that the stated size covers and the data really holds.
    const std::size_t end = std::min<std::size_t>(4 + static_cast<std::size_t>(size), ivb.size());
    // Example: a count of 16 gives pairs at 4 and 12; if the data holds only 18 bytes, end is 18
    // and only the pair at 4 is read. Only whole pairs are taken, so the two reads below always
    // succeed.
    for (std::size_t at = 4; at + 8 <= end; at += 8) {
        std::uint32_t id = 0;
        std::uint32_t offset = 0;
        ReadU32(ivb, at, id);
        ReadU32(ivb, at + 4, offset);
        std::string topic = CString(strings, offset);
        // Empty topics are dropped, and for a repeated number the first pair wins.
        if (!topic.empty() && map.find(static_cast<int>(id)) == map.end())
            map.emplace(static_cast<int>(id), std::move(topic));
    }
    return map;
}

// #SYSTEM holds a 4-byte version, then records of a 16-bit code, a 16-bit length and that many
// bytes of data.
TChmSystem ParseChmSystem(std::string_view system) {
    TChmSystem out;
    std::size_t at = 4; // the format version
    std::uint16_t code = 0;
    std::uint16_t length = 0;
    while (ReadU16(system, at, code) && ReadU16(system, at + 2, length)) {
        at += 4;
        // The header reads above succeeded, so at is within the data and the subtraction cannot
        // wrap. A record longer than the rest ends the walk and keeps what was read so far.
        if (system.size() - at < length)
            break;
        const std::string_view data = system.substr(at, length);
        // The text is the record's data up to its first NUL.
        const std::string text = CString(data, 0);
        switch (code) {
        case 0:
            out.ContentsFile = text;
            break;
        case 2:
            out.DefaultTopic = text;
            break;
        case 3:
            out.Title = text;
            break;
        // Other codes are passed over by their length.
        default:
            break;
        }
        at += length;
    }
    return out;
}

std::vector<TChmTopic> ParseSitemap(std::string_view html) {
    std::vector<TChmTopic> topics;
    int depth = 0;
    bool inObject = false;
    TChmTopic current;
    std::size_t at = 0;
    // Each tag is the text from '<' to the next '>'; an unclosed '<' ends the scan.
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const std::size_t close = html.find('>', at);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = html.substr(at + 1, close - at - 1);
        at = close + 1;
        std::size_t nameEnd = 0;
        while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd])))
            ++nameEnd;
        // The element name runs to the first whitespace and is compared in lowercase, so </UL>
        // reads as "/ul".
        const std::string name = Lower(tag.substr(0, nameEnd));
        if (name == "ul") {
            ++depth;
        } else if (name == "/ul") {
            // Clamped so that a stray </ul> cannot make the depth negative.
            depth = std::max(0, depth - 1);
        } else if (name == "object" && Lower(Attribute(tag, "type")) == "text/sitemap") {
            inObject = true;
            current = TChmTopic{};
            // Entries sit inside at least one <ul>, so the first list is level 0: depth 1 gives 0,
            // a nested list gives 1.
            current.Level = std::max(0, depth - 1);
        } else if (name == "param" && inObject) {
            const std::string param = Lower(Attribute(tag, "name"));
            // Only the first name and the first local param of an object are kept; names are
            // decoded, paths are not.
            if (param == "name" && current.Name.empty())
                current.Name = DecodeEntities(Attribute(tag, "value"));
            else if (param == "local" && current.Local.empty())
                current.Local = Attribute(tag, "value");
        } else if (name == "/object" && inObject) {
            inObject = false;
            // An object with neither a name nor a path is dropped; params outside a sitemap object
            // never reach here.
            if (!current.Name.empty() || !current.Local.empty())
                topics.push_back(current);
        }
    }
    return topics;
}

// Example: ".\html\start.html#top" loses its anchor, turns into "./html/start.html", then
// "html/start.html", then "/html/start.html". Backslashes are replaced first, so ".\" is removed
// too. An empty path gives "/".
std::string ChmObjectPath(std::string_view path) {
    std::string out(path.substr(0, path.find('#')));
    std::replace(out.begin(), out.end(), '\\', '/');
    while (out.rfind("./", 0) == 0)
        out.erase(0, 2);
    if (out.empty() || out.front() != '/')
        out.insert(out.begin(), '/');
    return out;
}

} // namespace klv
