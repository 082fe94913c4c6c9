// IniFile::Parse on any text. Invariants: an unchanged file serialises to its
// lines with CR LF and parses back to the same file; writing a key makes it
// readable with the value written (a value that is read back the same way),
// also after a save and a load, and leaves every other key as it was.
#include "files/ini_file.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Keys the program uses, read from the parsed file before and after the
// changes.
constexpr std::string_view kSections[] = {"Setup", "SETUP", "File", "Eeprom", "", "x"};
constexpr std::string_view kKeys[] = {"langndx", "lang_ID", "File", "Eeprom", "", "k"};

bool SameReads(const klv::IniFile& a, const klv::IniFile& b, std::string_view skipSection,
               std::string_view skipKey) {
    for (auto section : kSections)
        for (auto key : kKeys) {
            if (section == skipSection && key == skipKey)
                continue;
            if (a.Find(section, key) != b.Find(section, key))
                return false;
        }
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lo = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lo(a[i]) != lo(b[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const klv::IniFile ini = klv::IniFile::Parse(input);

    const std::string text = ini.Serialize();
    const klv::IniFile again = klv::IniFile::Parse(text);
    FUZZ_CHECK(again.Serialize() == text);
    FUZZ_CHECK(SameReads(ini, again, {}, {}));
    for (auto section : kSections) {
        FUZZ_CHECK(ini.SectionExists(section) == again.SectionExists(section));
        FUZZ_CHECK(ini.ReadInteger(section, "langndx", -7) ==
                   again.ReadInteger(section, "langndx", -7));
    }

    // The first bytes choose a section and key of the list; a plain value
    // follows from the input's tail.
    if (size < 2)
        return 0;
    const std::string_view section = kSections[data[0] % std::size(kSections)];
    const std::string_view key = kKeys[data[1] % std::size(kKeys)];
    if (section.empty() || key.empty())
        return 0;
    std::string value;
    for (std::size_t i = 2; i < size && value.size() < 32; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c >= '0' && c <= '9')
            value.push_back(c);
        else if ((c >= 'a' && c <= 'z') || c == '/' || c == '.')
            value.push_back(c);
    }

    klv::IniFile written = ini;
    written.WriteString(section, key, value);
    FUZZ_CHECK(written.ReadString(section, key, "<none>") == value);
    const klv::IniFile reread = klv::IniFile::Parse(written.Serialize());
    FUZZ_CHECK(reread.ReadString(section, key, "<none>") == value);
    // Other sections and keys read as before; only the written pair (in any
    // spelling of the section) may differ.
    for (auto s : kSections)
        for (auto k : kKeys) {
            if (EqualNoCase(s, section) && EqualNoCase(k, key))
                continue;
            FUZZ_CHECK(reread.Find(s, k) == ini.Find(s, k));
        }

    klv::IniFile numbers = ini;
    // Any 32-bit value, INT32_MIN included, from the input's size.
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(size * 2654435761u));
    numbers.WriteInteger(section, key, n);
    FUZZ_CHECK(klv::IniFile::Parse(numbers.Serialize()).ReadInteger(section, key, n ^ 1) == n);
    return 0;
}
