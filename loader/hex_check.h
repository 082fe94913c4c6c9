// The firmware file checked whole before the module is touched: a file the
// boot loader would refuse halfway leaves the module without firmware, so
// every record is read here first, the way the boot loader will read it.
//
// A fault names its line (from 1) and what is wrong; the summary says what
// will be loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

// The longest line the boot loader's line buffer takes: with its CR and a
// terminating zero it fills the 64 bytes.
inline constexpr std::size_t kMaxHexLineLength = 62;

struct THexFault {
    std::size_t Line = 0; // from 1; a missing end names the line after the last
    std::string Reason;   // a message id: "wrong checksum, expected"
    std::string Detail;   // the numbers that follow it: "41"; may be empty
};

struct THexSummary {
    std::size_t Records = 0;       // every record, the end-of-file record included
    std::uint64_t DataBytes = 0;   // bytes of the data records
    std::uint32_t LowAddress = 0;  // address of the lowest data byte (0 without data)
    std::uint32_t HighAddress = 0; // address of the highest data byte (0 without data)
    std::uint32_t Crc32 = 0;       // CRC-32 of the data bytes in address order
};

struct THexCheck {
    std::optional<THexFault> Fault;
    THexSummary Summary;            // complete when there is no fault
    std::vector<std::string> Lines; // the lines as the loader sends them, without line ends
};

// Checks the file's text: every line a record (':' and hex digits, nothing
// else), short enough for the boot loader with its CR, the byte count
// matching the record's length, the checksum, a known record type (00 data,
// 01 end of file, 02..05 addresses) with the length that type has, no data
// record overlapping another, and exactly one end-of-file record, on the last
// line. The first fault in the file is reported; overlaps name the later line.
THexCheck CheckHexFile(std::string_view content);

using THexWords = std::function<std::string(std::string_view)>;

// "1025 records, 16384 bytes, 0000-3FFF, CRC-32 1A2B3C4D": what will be
// loaded. Addresses above 0xFFFF get eight digits. `words` translates
// "records" and "bytes"; unset, they stay English.
std::string HexSummaryText(const THexSummary& s, const THexWords& words = {});

// "line 12: wrong checksum, expected 41", translated by `words`.
std::string HexFaultText(const THexFault& f, const THexWords& words = {});

} // namespace klv
