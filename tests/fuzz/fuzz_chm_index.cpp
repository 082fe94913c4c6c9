// The index tables of a help file on any bytes: the first byte chooses how
// the rest is split into the context table and its strings; every topic
// found is a text that lies in the strings, the project data and the
// contents never read outside the data, and a canonical path stays so.
#include "fuzz_check.h"
#include "help/chm_index.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : static_cast<std::size_t>(data[0]) % size;
    const std::string_view ivb = input.substr(0, cut);
    const std::string_view strings = input.substr(cut);

    for (const auto& [context, topic] : klv::ParseContextMap(ivb, strings)) {
        FUZZ_CHECK(!topic.empty());
        FUZZ_CHECK(topic.find('\0') == std::string::npos);
        FUZZ_CHECK(strings.find(topic) != std::string_view::npos);
    }

    const klv::TChmSystem system = klv::ParseChmSystem(input);
    FUZZ_CHECK(system.Title.size() <= size);
    FUZZ_CHECK(system.ContentsFile.find('\0') == std::string::npos);

    for (const klv::TChmTopic& t : klv::ParseSitemap(input)) {
        FUZZ_CHECK(t.Level >= 0);
        FUZZ_CHECK(!t.Name.empty() || !t.Local.empty());
        const std::string path = klv::ChmObjectPath(t.Local);
        FUZZ_CHECK(!path.empty() && path.front() == '/');
        FUZZ_CHECK(klv::ChmObjectPath(path) == path);
    }
    return 0;
}
