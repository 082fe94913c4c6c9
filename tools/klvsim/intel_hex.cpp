/*
 * Checks one Intel HEX record line the way the boot loader does. It decodes hex pairs into bytes,
 * checks the byte count against the line length and verifies the checksum, then classifies the
 * record type. Every failure returns the default result: Invalid with zero data bytes.
 */
#include "tools/klvsim/intel_hex.h"
#include "tools/klvsim/escape.h"

#include <cstdint>
#include <vector>

namespace klvsim {

namespace {
// Byte count, two address bytes, type, checksum.
constexpr std::size_t kRecordOverhead = 5;
} // namespace

HexRecordCheck CheckHexRecord(std::string_view line) {
    if (line.empty() || line[0] != ':')
        return {};
    line.remove_prefix(1);
    // The shortest record is the colon plus 10 hex digits: five bytes and no data.
    if (line.size() % 2 != 0 || line.size() < 2 * kRecordOverhead)
        return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(line.size() / 2);
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const int hi = HexValue(line[i]);
        const int lo = HexValue(line[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    // For ":00000001FF" the bytes are 00 00 00 01 FF. The count is 0, the size is 5, the sum is
    // 0x100, which is 0 mod 256, and the type 01 makes it EndOfFile.
    const std::size_t count = bytes[0];
    if (bytes.size() != count + kRecordOverhead)
        return {};
    std::uint8_t sum = 0;
    for (auto b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0)
        return {};
    switch (bytes[3]) {
    case 0x00:
        return {HexRecordKind::Data, count};
    case 0x01:
        // An end-of-file record that claims data bytes is invalid.
        return count == 0 ? HexRecordCheck{HexRecordKind::EndOfFile, 0} : HexRecordCheck{};
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
        return {HexRecordKind::Other, 0};
    default:
        return {};
    }
}

} // namespace klvsim
