/*
 * Parses a batch inventory text into one TInventoryLine per module line and writes CSV fields back
 * out. ParseInventory walks the text line by line, skips blanks and comments, drops one leading
 * header, splits each line with SplitCsvLine, then checks the field count, the file, the LINK
 * through ParseLinkArg and the name length. Every failure is stored on its line instead of
 * stopping the parse. A last check against earlier lines refuses a second line for the same link.
 * CsvField is the writing counterpart and quotes only when needed.
 */
#include "ctl/inventory.h"

#include <cctype>

#include "core/text.h"
#include "ctl/link_arg.h"

namespace klv::ctl {

namespace {

// Only spaces and tabs are trimmed; a trailing carriage return is removed by the caller first.
std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string Lower(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A header is link,file or link,file,name in any letter case; any other field count is not a
// header.
bool IsHeader(const std::vector<std::string>& f) {
    return (f.size() == 2 || f.size() == 3) && Lower(f[0]) == "link" && Lower(f[1]) == "file" &&
           (f.size() == 2 || Lower(f[2]) == "name");
}

} // namespace

bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            // Inside quotes every character is kept; a doubled quote adds one quote and skips the
            // second, a single quote closes the quoting, and text after it is appended untrimmed.
            if (ch != '"')
                field += ch;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                field += line[++i];
            else
                quoted = false;
        } else if (ch == '"' && Trim(field).empty()) {
            // A quote opens quoting only when nothing but blanks came before it in the field;
            // those blanks are dropped, e.g. '  "a, b"' gives a, b.
            quoted = wasQuoted = true;
            field.clear();
        } else if (ch == ',') {
            // A quoted field keeps its blanks as written; an unquoted one is trimmed.
            fields.push_back(wasQuoted ? field : Trim(field));
            field.clear();
            wasQuoted = false;
        } else {
            field += ch;
        }
    }
    // An open quote at the line's end fails the whole line; fields then holds only the fields
    // finished before it.
    if (quoted)
        return false;
    // The last field is always pushed, so an empty line yields one empty field and a,b, yields
    // three.
    fields.push_back(wasQuoted ? field : Trim(field));
    return true;
}

std::string CsvField(std::string_view text) {
    // Text without comma, quote or line end is written as is; otherwise it is wrapped in quotes
    // with each inner quote doubled, e.g. a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char ch : text) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    return out + "\"";
}

std::vector<TInventoryLine> ParseInventory(std::string_view text, const std::string& folder,
                                           std::string& error) {
    std::vector<TInventoryLine> lines;
    // A UTF-8 byte order mark at the very start is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool first = true;
    int number = 0;
    std::vector<std::string> f;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // number counts every physical line, blank and comment lines included, so errors name the
        // line an editor shows.
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const std::string trimmed = Trim(raw);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        TInventoryLine line;
        line.LineNumber = number;
        // The raw line, not the trimmed one, is split, so quoted fields keep their inner blanks.
        const bool split = SplitCsvLine(raw, f);
        // Only the first non-blank, non-comment line can be a header; a header-like line later is
        // parsed as a module line and fails on its LINK.
        if (first && split && IsHeader(f)) {
            first = false;
            continue;
        }
        first = false;
        // LinkText falls back to the trimmed line when the split failed, so the error still shows
        // what was written.
        line.LinkText = split && !f.empty() ? f[0] : trimmed;
        if (!split)
            line.Error = "a quote is not closed";
        else if (f.size() < 2 || f.size() > 3)
            line.Error = "expects link,file or link,file,name; has " + std::to_string(f.size()) +
                         " field(s)";
        else if (f[1].empty())
            line.Error = "no file named";
        if (line.Error.empty()) {
            std::string why;
            line.Link = ParseLinkArg(f[0], why);
            if (!line.Link)
                line.Error = why;
            // The file is joined even when the LINK failed; a leading '/' or an empty folder keeps
            // the name as written.
            line.File = f[1][0] == '/' || folder.empty() ? f[1] : folder + "/" + f[1];
            if (f.size() == 3 && !f[2].empty()) {
                // Utf8Left cuts to kModuleNameMaxSent characters; a changed result means the name
                // is longer, and the name is still stored for the report.
                if (Utf8Left(f[2], kModuleNameMaxSent) != f[2])
                    line.Error = "the name has more than " + std::to_string(kModuleNameMaxSent) +
                                 " characters";
                line.Name = f[2];
            }
        }
        // One module, one line: two operations on one module at once would
        // interleave their commands, and a serial port opens only once.
        if (line.Error.empty())
            for (const auto& earlier : lines)
                if (earlier.Link && *earlier.Link == *line.Link) {
                    // The first earlier line with the same link is named; an earlier line that
                    // failed on its name still holds its parsed link and counts too.
                    line.Error = "the same module as line " + std::to_string(earlier.LineNumber);
                    break;
                }
        lines.push_back(std::move(line));
    }
    // error is set only when no line at all was kept; an inventory whose lines all failed still
    // returns them.
    if (lines.empty())
        error = "no module in the inventory (one line a module: link,file[,name])";
    return lines;
}

} // namespace klv::ctl
