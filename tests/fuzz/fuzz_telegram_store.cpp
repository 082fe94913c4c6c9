// DecodeTelegramTable on any bytes, and on the input cut or padded to the
// table size. The codec keeps every byte, so encode(decode(x)) == x.
#include "files/telegram_store.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    constexpr auto kSize = static_cast<std::size_t>(klv::kTelegramTableSize);

    const auto table = klv::DecodeTelegramTable(input);
    FUZZ_CHECK(table.has_value() == (size == kSize));
    if (table)
        FUZZ_CHECK(klv::EncodeTelegramTable(*table) == input);

    std::string sized = input;
    sized.resize(kSize, '\0');
    const auto padded = klv::DecodeTelegramTable(sized);
    FUZZ_CHECK(padded.has_value());
    FUZZ_CHECK(klv::EncodeTelegramTable(*padded) == sized);
    FUZZ_CHECK(klv::DecodeTelegramTable(klv::EncodeTelegramTable(*padded)) == padded);
    return 0;
}
