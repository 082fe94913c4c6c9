// The label register: a semicolon-separated text file (Windows-1252, lines
// ended by CR LF) into which a production technician enters each module that
// gets a printed label. It has no state in memory beyond the lines shown:
// every entry reads the file and writes it anew as a whole.
//
// The format field's text is composed with four texts (date, model code,
// module number, MAC text) by a small formatter of our own that knows only
// text arguments: "%s", "%N:s" (N = 0..3), an optional "-", width and
// ".precision", and "%%". Any other directive, or one that asks for a fifth
// argument, refuses the format; nothing is written then.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/config_files.h"
#include "ports/file_dialogs.h"
#include "ports/file_system.h"
#include "ports/translator.h"

namespace klv {

inline constexpr char kRegisterHeader[] = "Date;Name;ID;MAC";
inline constexpr char kDefaultRegisterFormat[] = "%s;KLV-Modul;%s-%s;%s";
inline constexpr char kRegisterExtension[] = "csv";
inline constexpr int kRegisterArgCount = 4;

using TRegisterArgs = std::array<std::string, kRegisterArgCount>;

// The composed line; nullopt when the format does not take four texts.
std::optional<std::string> FormatRegisterLine(std::string_view format, const TRegisterArgs& args);

// The date as the register writes it: eight digits, year, month, day.
std::string RegisterDate(int year, int month, int day);

struct TRegisterEntry {
    std::string Date;      // RegisterDate of today
    std::string ModelCode; // ModelText and OutputKind, display text
    std::string Number;    // ModuleNumber, 12 hex digits
    std::string MacText;   // MenuMacText, may be empty
};

class TLabelRegister {
  public:
    TLabelRegister(IFileSystem& fs, IFileDialogs& dialogs, const ITranslator& tr);

    // The file field (a path, empty: the register does nothing) and the
    // format field, display text.
    std::string FileName;
    std::string FormatString = kDefaultRegisterFormat;
    // The list lbCsvList: the lines of the file as display text.
    std::vector<std::string> Lines;
    // Set when the last operation refused the format text.
    bool FormatRefused = false;

    // Re-reads the file into the list.
    TFileReport edLabelFileDblClick();
    // "Serienummer eintragen".
    TFileReport btnWriteCSVClick(const TRegisterEntry& entry);
    // "Datei leeren".
    TFileReport btnCsvFileClearClick();

  private:
    TFileReport ReadLines();

    IFileSystem& m_fs;
    IFileDialogs& m_dialogs;
    const ITranslator& m_tr;
};

} // namespace klv
