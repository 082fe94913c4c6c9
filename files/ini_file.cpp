/*
 * Parses INI text into a list of sections, each holding its lines with the raw text kept, so
 * Serialize gives back the file as read plus any writes, with every line ended by CR LF. The first
 * section has no header and holds the lines in front of the first header. Lookups walk the
 * sections and lines in order and take the first case-insensitive match. Writes rewrite a matching
 * key line, insert a new one, or append a new section through the same classification the parser
 * uses.
 */
#include "files/ini_file.h"

#include <limits>

namespace klv {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnd = "\r\n";

// Only spaces and tabs count as blanks. " a b\t" gives first 1 and last 3, and so "a b"; an
// all-blank line gives empty.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Only A to Z are folded, so bytes outside ASCII letters must match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Windows profile files drop one pair of matching quotes around a value.
std::string_view Unquote(std::string_view v) {
    // "'x'" gives x. "\"x'" and a lone quote stay as they are, since the ends must match and the
    // length must be at least 2.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Text without CR or LF is kept whole, because find gives npos.
std::string_view OneLine(std::string_view s) {
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

// "-2147483648" sets limit to 2147483648. value reaches that number without exceeding it, and the
// result is its negation. "2147483648" exceeds the positive limit 2147483647 and gives nullopt.
// Checking after each digit keeps value far from int64 overflow. Blanks are rejected.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    // A lone "+" or "-" has no digits.
    if (i == text.size())
        return std::nullopt;
    // Accumulate towards the limit of the sign so that INT32_MIN is reachable.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Blank lines, ';' comments and lines without '=' come back as non-key lines that keep only their
// raw text.
IniFile::Line IniFile::ClassifyLine(std::string_view raw, bool* isHeader, std::string* headerName) {
    Line line;
    line.raw = std::string(raw);
    *isHeader = false;
    const std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';')
        return line;
    if (t.front() == '[') {
        // A header: the name runs to the first ']' (or to the end of a header
        // that lacks one).
        std::string_view name = t.substr(1);
        // "[ Setup ] x" gives the name "Setup"; text after ']' is ignored.
        name = name.substr(0, name.find(']'));
        *isHeader = true;
        *headerName = std::string(Trim(name));
        return line;
    }
    // The key ends at the first '=', so "a = b=c" gives key "a" and value "b=c". "=x" gives a key
    // line with an empty key.
    const auto eq = t.find('=');
    if (eq != std::string_view::npos) {
        line.isKey = true;
        line.key = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Unquote(Trim(t.substr(eq + 1))));
    }
    return line;
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    ini.m_sections.push_back(Section{}); // lines in front of the first header
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        // Text that ends in "\n" stops the loop exactly at the end, so no empty last line is
        // added.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        ini.AppendLine(raw);
    }
    return ini;
}

// A header line becomes the first line of its new section, so Serialize writes it out again.
void IniFile::AppendLine(std::string_view raw) {
    bool isHeader = false;
    std::string name;
    Line line = ClassifyLine(raw, &isHeader, &name);
    if (isHeader) {
        Section s;
        s.hasHeader = true;
        s.name = std::move(name);
        s.lines.push_back(std::move(line));
        m_sections.push_back(std::move(s));
    } else {
        m_sections.back().lines.push_back(std::move(line));
    }
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const Section& s : m_sections)
        for (const Line& line : s.lines) {
            out += line.raw;
            out += kLineEnd;
        }
    return out;
}

// The headerless first section never matches. For a duplicate section name, the earlier section
// wins.
const IniFile::Section* IniFile::FindSection(std::string_view section) const {
    for (const Section& s : m_sections)
        if (s.hasHeader && EqualNoCase(s.name, section))
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view section) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(section));
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

// Only the first matching section is searched, so keys in a later duplicate of that section are
// never found.
std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    for (const Line& line : s->lines)
        if (line.isKey && EqualNoCase(line.key, key))
            return line.value;
    return std::nullopt;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Find(section, key).has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    if (auto v = Find(section, key))
        return *v;
    return std::string(defaultValue);
}

// Values were already trimmed and unquoted when parsed, so " '12' " reads as 12, while "12abc"
// gives the default.
std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    if (auto v = Find(section, key))
        if (auto n = ParseDecimalInt32(*v))
            return *n;
    return defaultValue;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Each part is cut to one line so that the file keeps its line structure;
    // the written lines are classified as the parser would read them back.
    section = OneLine(section);
    key = OneLine(key);
    value = OneLine(value);
    // Only an IniFile that did not come from Parse can have no sections; the headerless front
    // section is made first.
    if (m_sections.empty())
        m_sections.push_back(Section{});
    Section* s = FindSection(section);
    if (!s) {
        // The pointer is taken after the push_back, so growth of the vector cannot leave it
        // dangling.
        AppendLine("[" + std::string(section) + "]");
        s = &m_sections.back();
    }
    bool isHeader = false;
    std::string ignored;
    for (Line& line : s->lines) {
        if (line.isKey && EqualNoCase(line.key, key)) {
            // Keep the key's own spelling, as the header's.
            line = ClassifyLine(line.key + "=" + std::string(value), &isHeader, &ignored);
            return;
        }
    }
    Line line = ClassifyLine(std::string(key) + "=" + std::string(value), &isHeader, &ignored);
    // A key starting with '[' would read back as a header.
    if (isHeader)
        return; // a key that would read back as a header is not written
    // A new key goes after the section's last non-blank line, so that a blank
    // line separating it from the next section stays where it is.
    std::size_t at = s->lines.size();
    while (at > 1 && Trim(s->lines[at - 1].raw).empty())
        --at;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// std::to_string writes plain decimal with an optional '-', which ParseDecimalInt32 reads back.
void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

} // namespace klv
