// The boot loader's check of one Intel HEX record line.
#pragma once

#include <cstddef>
#include <string_view>

namespace klvsim {

enum class HexRecordKind {
    Data,      // type 00
    EndOfFile, // type 01
    Other,     // types 02..05: segment and linear addresses, start addresses
    Invalid,   // no colon, odd or wrong length, non-hex digit, bad checksum, unknown type
};

struct HexRecordCheck {
    HexRecordKind kind = HexRecordKind::Invalid;
    std::size_t dataBytes = 0;
};

// line: ':' followed by hex digits, without the line end. Upper- and
// lower-case digits are accepted. The record's byte count must match its
// length and all bytes including the checksum must add up to 0 (mod 256).
HexRecordCheck CheckHexRecord(std::string_view line);

} // namespace klvsim
