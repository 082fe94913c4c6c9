// The label register's formatter on any format text: it either refuses or
// composes a line, never reads an argument it was not given, and the line
// stays bounded by the format and the arguments.
#include "files/label_register.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    const klv::TRegisterArgs args = {"20250324", "KS-20R", "00001A2B3C4D", "02-00-00-01-02-03"};
    const auto line = klv::FormatRegisterLine(format, args);
    if (line) {
        // Each directive adds at most one argument padded to a width below
        // the formatter's bound.
        FUZZ_CHECK(line->size() <= format.size() * (1000 + 20) + 1);
        // With no '%' at all the line is the format itself.
        if (format.find('%') == std::string::npos)
            FUZZ_CHECK(*line == format);
    }
    return 0;
}
