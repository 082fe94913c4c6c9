// IniFile: a small INI reader and writer with the rules of Windows profile
// files, which settings.ini follows:
//
// - section and key names compare without regard to ASCII case;
// - values are text; surrounding blanks and one pair of matching surrounding
//   quotes are not part of the value;
// - a section or key that occurs twice: the first one counts, for reading and
//   for writing;
// - writing a key of an existing section keeps that section's header and the
//   key's name as they stand (a section "Setup" stays "Setup" when "SETUP" is
//   written); a new section is appended with the name as given;
// - every other line (comments starting with ';', blank lines, junk, keys in
//   front of the first section) is kept as it stands.
//
// QSettings does neither the case rule nor the exact header, hence this class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

class IniFile {
  public:
    // Never fails: CRLF or LF line ends, a missing last line end, blank lines,
    // comments, junk lines and binary bytes are all accepted.
    static IniFile Parse(std::string_view text);
    // Every line ended by CR LF.
    std::string Serialize() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Optional sign and decimal digits only, within 32 bits; anything else
    // (an absent key, empty text, other characters, overflow) gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

    // A value is one line: it ends before its first CR or LF.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

  private:
    struct Line {
        std::string raw; // the line as it will be written
        bool isKey = false;
        std::string key; // trimmed, only when isKey
        std::string value;
    };
    struct Section {
        bool hasHeader = false; // the lines in front of the first header have none
        std::string name;
        std::vector<Line> lines;
    };

    static Line ClassifyLine(std::string_view raw, bool* isHeader, std::string* headerName);
    void AppendLine(std::string_view raw);
    Section* FindSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;

    std::vector<Section> m_sections;
};

// "-12" -> -12; nullopt for anything but an optional sign and decimal digits
// within 32 bits.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

} // namespace klv
