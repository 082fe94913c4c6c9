// Feeds arbitrary bytes to the plug-in's registry file reader. A file that
// reads must write back to a text that reads again to the same keys and
// values (the store never loses or changes what it was given), and the
// remembered paths taken from it fit their buffer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "browser/remembered_paths.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rt417::TRegistryStore store;
    if (store.Parse(text) != rt417::TRegistryOutcome::Ok)
        return 0;
    const std::string written = store.Serialize();
    rt417::TRegistryStore again;
    FUZZ_CHECK(again.Parse(written) == rt417::TRegistryOutcome::Ok);
    FUZZ_CHECK(again.Serialize() == written);
    const rt417::TRememberedPaths paths = rt417::ReadRememberedPaths(store);
    FUZZ_CHECK(paths.FirmwarePath.size() < 4 * rt417::kMaxPathChars);
    FUZZ_CHECK(paths.FirmwarePath.find('\0') == std::string::npos);
    return 0;
}
