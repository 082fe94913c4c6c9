// klvctl's check of a firmware file: the same check the window makes before
// "Update", on its own (firmware --check) and before every download.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "loader/hex_check.h"
#include "ports/file_system.h"

namespace klv::ctl {

// The file read and checked. A file that cannot be read or that holds a
// fault is reported on err ("klvctl: firmware: FILE line 12: wrong
// checksum, expected 41") and gives nullopt with the exit code in `code`.
std::optional<THexCheck> ReadFirmwareFile(IFileSystem& fs, const std::string& path,
                                          std::ostream& err, int& code);

// "FILE: 1025 records, 16384 bytes, 0000-3FFF, CRC-32 1A2B3C4D".
void PrintFirmwareSummary(const std::string& path, const THexSummary& s, std::ostream& out);

// firmware --check FILE: reads and checks the file only; nothing is opened.
int RunFirmwareCheck(IFileSystem& fs, const std::string& path, std::ostream& out,
                     std::ostream& err);

} // namespace klv::ctl
