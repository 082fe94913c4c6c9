/*
 * Validates an Intel HEX firmware text record by record before anything is sent, and builds the
 * summary the user is shown. CheckHexFile splits the text into lines and has ReadRecord parse and
 * check each one. It tracks the address base that type 02 and 04 records set, and collects each
 * non-empty data record as a Piece pointing into its stored line. After the last line it sorts the
 * pieces by address to find overlaps. It then runs a zlib CRC-32 over their bytes in that order
 * and derives the lowest and highest data address. The first fault ends the check and leaves the
 * summary partial.
 */
#include "loader/hex_check.h"

#include "core/text.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "loader/firmware_loader.h"

namespace klv {

namespace {

// Byte count, two address bytes, type, checksum.
constexpr std::size_t kRecordOverhead = 5;

// Record types as the type byte gives them; ReadRecord refuses any other value.
enum : std::uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kSegmentAddress = 0x02,
    kStartSegment = 0x03,
    kLinearAddress = 0x04,
    kStartLinear = 0x05,
};

// Uppercase hex, zero-padded to at least `digits` places: Hex(0x41, 2) gives "41", Hex(0x12345, 4)
// gives "12345".
std::string Hex(std::uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// The data of one data record, where it lands.
struct Piece {
    // The absolute address: the current base plus the record's 16-bit offset.
    std::uint64_t Address;
    std::size_t Line;
    std::string_view Digits; // the data's hex digits in the line
};

THexFault Fault(std::size_t line, std::string reason, std::string detail = {}) {
    return {line, std::move(reason), std::move(detail)};
}

// The record of one line, or the fault that stops it.
struct Record {
    std::uint8_t Count = 0;
    std::uint16_t Offset = 0;
    std::uint8_t Type = 0;
    std::string_view Data; // hex digits
};

// The checks run in a fixed order, so the reason reported is the first that applies: a line with a
// bad digit and a bad checksum is reported for the digit. Columns count the colon as column 1, so
// the first digit after it is column 2.
std::optional<THexFault> ReadRecord(std::string_view text, std::size_t line, Record& r) {
    if (text.empty())
        return Fault(line, "empty line");
    if (text[0] != ':')
        return Fault(line, "no colon at the start");
    if (text.size() > kMaxHexLineLength)
        return Fault(line, "too long for the boot loader, characters:",
                     std::to_string(text.size()) + " > " + std::to_string(kMaxHexLineLength));
    const std::string_view digits = text.substr(1);
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (HexDigitValue(digits[i]) < 0)
            return Fault(line, "not a hexadecimal digit in column", std::to_string(i + 2));
    if (digits.size() % 2 != 0)
        return Fault(line, "odd number of digits");
    // At least the five overhead bytes must be there: count, two address bytes, type, checksum.
    if (digits.size() < 2 * kRecordOverhead)
        return Fault(line, "too short for a record");
    std::uint8_t sum = 0;
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(HexDigitValue(digits[2 * i]) * 16 +
                                             HexDigitValue(digits[2 * i + 1]));
        // All bytes, the checksum included, must sum to 0 modulo 256.
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    r.Count = bytes[0];
    if (bytes.size() != r.Count + kRecordOverhead)
        return Fault(line, "byte count does not match the record's length:",
                     std::to_string(r.Count) + " / " +
                         std::to_string(bytes.size() - kRecordOverhead));
    if (sum != 0) {
        // The checksum byte that would have made the sum zero. Bytes 02 00 00 00 12 34 sum to 48;
        // with a stored C0 the total is 08, and C0 minus 08 gives B8.
        const auto needed = static_cast<std::uint8_t>(bytes.back() - sum);
        return Fault(line, "wrong checksum, expected", Hex(needed, 2));
    }
    r.Offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    r.Type = bytes[3];
    // The data follows the count, offset and type, eight hex digits past the colon.
    r.Data = digits.substr(8, 2 * std::size_t{r.Count});
    std::size_t wanted = r.Count;
    switch (r.Type) {
    // Data records take any count, zero included.
    case kData:
        return std::nullopt;
    case kEndOfFile:
        wanted = 0;
        break;
    case kSegmentAddress:
    case kLinearAddress:
        wanted = 2;
        break;
    case kStartSegment:
    case kStartLinear:
        wanted = 4;
        break;
    default:
        return Fault(line, "unknown record type", Hex(r.Type, 2));
    }
    if (r.Count != wanted)
        return Fault(line, "wrong byte count for record type",
                     Hex(r.Type, 2) + ": " + std::to_string(r.Count) + " / " +
                         std::to_string(wanted));
    return std::nullopt;
}

// Reads the digits as one big-endian number: "1000" gives 0x1000.
std::uint32_t DataValue(std::string_view digits) {
    std::uint32_t v = 0;
    for (char c : digits)
        v = v * 16 + static_cast<std::uint32_t>(HexDigitValue(c));
    return v;
}

} // namespace

THexCheck CheckHexFile(std::string_view content) {
    THexCheck out;
    // Lines keeps the text without line ends; these are the strings the loader sends.
    out.Lines = SplitFirmwareLines(content);
    if (out.Lines.empty()) {
        out.Fault = Fault(1, "the file holds no records");
        return out;
    }
    std::vector<Piece> pieces;
    std::uint64_t base = 0;
    std::size_t endLine = 0;
    THexSummary& s = out.Summary;
    for (std::size_t i = 0; i < out.Lines.size(); ++i) {
        const std::size_t line = i + 1;
        // Any line after the end-of-file record is a fault, even a valid record.
        if (endLine != 0) {
            out.Fault =
                Fault(line, "after the end-of-file record of line", std::to_string(endLine));
            return out;
        }
        Record r;
        if (auto f = ReadRecord(out.Lines[i], line, r)) {
            out.Fault = std::move(f);
            return out;
        }
        ++s.Records;
        switch (r.Type) {
        case kData:
            // Empty data records count as records but add no piece, so they can neither overlap
            // nor widen the address range.
            if (r.Count > 0) {
                pieces.push_back({base + r.Offset, line, r.Data});
                s.DataBytes += r.Count;
            }
            break;
        case kEndOfFile:
            endLine = line;
            break;
        case kSegmentAddress:
            // A segment base counts in 16-byte units: data 1000 sets the base to 0x10000.
            base = std::uint64_t{DataValue(r.Data)} << 4;
            break;
        case kLinearAddress:
            // A linear base gives the upper 16 bits: data 0001 sets the base to 0x10000.
            // Start-address records (03, 05) leave the base alone.
            base = std::uint64_t{DataValue(r.Data)} << 16;
            break;
        default:
            break;
        }
    }
    if (endLine == 0) {
        // The line count plus one names the line where the end-of-file record was expected.
        out.Fault = Fault(out.Lines.size() + 1, "no end-of-file record");
        return out;
    }
    // In address order; a piece that starts before the end of one already
    // placed overlaps it. The later line of the two is the one named.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.Address < b.Address; });
    const auto end = [](const Piece& p) { return p.Address + p.Digits.size() / 2; };
    std::optional<THexFault> overlap;
    std::size_t reach = 0; // the piece before k that reaches farthest
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        const Piece& prev = pieces[reach];
        const Piece& cur = pieces[k];
        if (end(cur) > end(prev))
            reach = k;
        if (cur.Address < end(prev)) {
            const Piece& later = cur.Line > prev.Line ? cur : prev;
            const Piece& earlier = cur.Line > prev.Line ? prev : cur;
            // Of all overlaps found, the one whose later line comes first in the file is kept, so
            // the report matches reading the file from the top.
            if (!overlap || later.Line < overlap->Line)
                overlap =
                    Fault(later.Line, "overlaps the data of line", std::to_string(earlier.Line));
        }
    }
    if (overlap) {
        out.Fault = std::move(overlap);
        return out;
    }
    // The CRC covers only data bytes, joined in address order, whatever the gaps between pieces or
    // the order of their lines in the file.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<Bytef> data;
    for (const Piece& p : pieces) {
        data.clear();
        for (std::size_t i = 0; i + 1 < p.Digits.size(); i += 2)
            data.push_back(static_cast<Bytef>(HexDigitValue(p.Digits[i]) * 16 +
                                              HexDigitValue(p.Digits[i + 1])));
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    }
    s.Crc32 = static_cast<std::uint32_t>(crc);
    if (!pieces.empty()) {
        s.LowAddress = static_cast<std::uint32_t>(pieces.front().Address);
        std::uint64_t high = 0;
        for (const Piece& p : pieces)
            high = std::max(high, p.Address + p.Digits.size() / 2 - 1);
        s.HighAddress = static_cast<std::uint32_t>(high);
    }
    return out;
}

std::string HexSummaryText(const THexSummary& s, const THexWords& words) {
    const auto w = [&](std::string_view id) { return words ? words(id) : std::string(id); };
    // Eight digits once any data lies above 0xFFFF, so both ends of the range share one width.
    const int digits = s.HighAddress > 0xFFFF ? 8 : 4;
    std::string text = std::to_string(s.Records) + " " + w("records") + ", " +
                       std::to_string(s.DataBytes) + " " + w("bytes");
    // Without data bytes the range is left out; Low and High are both 0 then.
    if (s.DataBytes > 0)
        text += ", " + Hex(s.LowAddress, digits) + "-" + Hex(s.HighAddress, digits);
    return text + ", CRC-32 " + Hex(s.Crc32, 8);
}

std::string HexFaultText(const THexFault& f, const THexWords& words) {
    const auto w = [&](std::string_view id) { return words ? words(id) : std::string(id); };
    // Reason is a message id and gets translated; Detail holds numbers and is appended as it is.
    std::string text = w("line") + " " + std::to_string(f.Line) + ": " + w(f.Reason);
    if (!f.Detail.empty())
        text += " " + f.Detail;
    return text;
}

} // namespace klv
