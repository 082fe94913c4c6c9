/*
 * Keeps a register text file: it appends one line formatted from FormatString with %s fields,
 * keeps Lines as a UTF-8 copy of the file's lines, and can reset the file to its header. The
 * public FileName, FormatString, Lines and FormatRefused carry the state between calls. An empty
 * FileName makes every action do nothing. Each action returns a TFileReport for the caller to
 * show.
 */
#include "files/label_register.h"

#include <cstdio>

#include "core/ansi_text.h"
#include "files/store_file.h"

namespace klv {

namespace {

constexpr char kLineEnd[] = "\r\n";

// Splits file text at CR LF, CR or LF; a last line end makes no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            // CR LF counts as one line end, so "a\r\nb" gives {"a", "b"}, while "a\n\nb" keeps the
            // empty middle line.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(ch);
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Reads digits from format at i; false when there are none.
bool ReadNumber(std::string_view format, std::size_t& i, std::size_t& value) {
    const std::size_t start = i;
    value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + static_cast<std::size_t>(format[i] - '0');
        // The check comes after each digit, so value stays far below size_t overflow.
        if (value > 1000)
            return false; // no field is that wide; keeps the output bounded
        ++i;
    }
    return i > start;
}

} // namespace

// "%1:-5.2s|%s" with args {"ab", "cdef", "x"} takes "cdef", cuts it to "cd" and pads it on the
// right to "cd   ". The plain %s then takes args[2], giving "cd   |x". A lone '%' at the end, a
// missing 's' or an index out of range gives nullopt.
std::optional<std::string> FormatRegisterLine(std::string_view format, const TRegisterArgs& args) {
    std::string out;
    std::size_t next = 0; // the argument a plain "%s" takes
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out.push_back(format[i++]);
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] "s"
        std::size_t index = next;
        std::size_t number = 0;
        const std::size_t mark = i;
        // Digits not followed by ':' are read again below as the width: in "%5s" the number 5 is
        // read, the position goes back to mark, and 5 becomes the width.
        if (ReadNumber(format, i, number) && i < format.size() && format[i] == ':') {
            index = number;
            ++i;
        } else {
            i = mark;
        }
        bool left = false;
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        std::size_t width = 0;
        if (i < format.size() && IsDigit(format[i]) && !ReadNumber(format, i, width))
            return std::nullopt;
        std::optional<std::size_t> precision;
        if (i < format.size() && format[i] == '.') {
            ++i;
            std::size_t p = 0;
            if (!ReadNumber(format, i, p))
                return std::nullopt;
            precision = p;
        }
        if (i >= format.size() || (format[i] != 's' && format[i] != 'S'))
            return std::nullopt;
        ++i;
        if (index >= args.size())
            return std::nullopt;
        std::string text = args[index];
        if (precision && text.size() > *precision)
            text.resize(*precision);
        const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
        out += left ? text + pad : pad + text;
        // A later plain %s continues after the last argument used, even one chosen by an index.
        next = index + 1;
    }
    return out;
}

// Year, month and day are zero-padded to four, two and two digits and joined without separators.
std::string RegisterDate(int year, int month, int day) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

TLabelRegister::TLabelRegister(IFileSystem& fs, IFileDialogs& dialogs, const ITranslator& tr)
    : m_fs(fs), m_dialogs(dialogs), m_tr(tr) {}

// Lines is cleared first, so a missing or unreadable file leaves it empty. A missing file is not a
// failure.
TFileReport TLabelRegister::ReadLines() {
    TFileReport report;
    Lines.clear();
    if (!m_fs.Exists(FileName))
        return report;
    const auto content = m_fs.ReadAll(FileName);
    if (!content) {
        report.Failures.push_back({TStoreOutcomeKind::ReadFailed, FileName, {}});
        return report;
    }
    for (const std::string& line : SplitLines(*content))
        Lines.push_back(AnsiToUtf8(line));
    return report;
}

TFileReport TLabelRegister::edLabelFileDblClick() {
    if (FileName.empty())
        return {};
    return ReadLines();
}

// Arguments 0 to 3 are Date, ModelCode, Number and MacText, in that order.
TFileReport TLabelRegister::btnWriteCSVClick(const TRegisterEntry& entry) {
    FormatRefused = false;
    if (FileName.empty())
        return {};
    const auto line = FormatRegisterLine(
        FormatString, {entry.Date, entry.ModelCode, entry.Number, entry.MacText});
    if (!line) {
        FormatRefused = true;
        return {};
    }
    TFileReport report;
    Bytes content;
    if (m_fs.Exists(FileName)) {
        const auto old = m_fs.ReadAll(FileName);
        if (!old) {
            report.Failures.push_back({TStoreOutcomeKind::ReadFailed, FileName, {}});
            return report;
        }
        content = *old;
        const std::string title = m_tr.Translate("Serien-Nummer: ") + entry.Number;
        // Any line that contains the number as a substring counts. The number "12" also matches a
        // line holding "123".
        for (const std::string& existing : SplitLines(content)) {
            if (existing.find(entry.Number) == std::string::npos)
                continue;
            const std::string yes = m_tr.Translate("MB_Ja");
            const std::string no = m_tr.Translate("MB_Nein");
            // Declining returns before anything is written, with an empty report.
            if (!m_dialogs.Ask(title, m_tr.Translate("Bereits vorhanden, erneut eintragen?"), yes,
                               no))
                return report;
            // The register is only ever appended to, whatever the answer.
            m_dialogs.Ask(title, m_tr.Translate("Ueberschreiben?"), yes, no);
        }
        // A line end is added to a file whose last line lacks one, so the new line does not run on
        // from it.
        if (!content.empty() && content.back() != '\n' && content.back() != '\r')
            content += kLineEnd;
    } else {
        content = std::string(kRegisterHeader) + kLineEnd;
    }
    bool lost = false;
    content += Utf8ToAnsi(*line, &lost) + kLineEnd;
    if (lost)
        report.LossyFields.push_back(m_tr.Translate("Format"));
    CollectFailure(report.Failures, WriteStoreFile(m_fs, FileName, content));
    // Lines is read back from the file after the write, and any read failure is added to the
    // write's failures.
    const TFileReport read = ReadLines();
    report.Failures.insert(report.Failures.end(), read.Failures.begin(), read.Failures.end());
    return report;
}

TFileReport TLabelRegister::btnCsvFileClearClick() {
    if (FileName.empty())
        return {};
    // Lines is set to the header alone without reading the file, whether or not the write that
    // follows succeeds.
    Lines.assign(1, kRegisterHeader);
    TFileReport report;
    CollectFailure(report.Failures,
                   WriteStoreFile(m_fs, FileName, std::string(kRegisterHeader) + kLineEnd));
    return report;
}

} // namespace klv
