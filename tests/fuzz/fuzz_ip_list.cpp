// ParseIpList on any text: the list is sorted, free of duplicates, survives a
// save and a load unchanged, and Add/Remove keep it so.
#include "files/ip_list_store.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = Lower(c);
    return out;
}

void CheckSortedUnique(const klv::KnownIpList& list) {
    const auto& items = list.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        FUZZ_CHECK(!items[i].empty());
        FUZZ_CHECK(items[i].find_first_of("\r\n") == std::string::npos);
        if (i > 0) {
            const std::string a = Folded(items[i - 1]);
            const std::string b = Folded(items[i]);
            // strictly ascending as unsigned bytes
            FUZZ_CHECK(std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                }));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    klv::KnownIpList list = klv::ParseIpList(input);
    CheckSortedUnique(list);

    const std::string text = klv::SerializeIpList(list);
    FUZZ_CHECK(klv::ParseIpList(text) == list);
    FUZZ_CHECK(klv::SerializeIpList(klv::ParseIpList(text)) == text);

    // Every item is found in any case; adding it again changes nothing;
    // removing all of them empties the list.
    for (const std::string& item : list.Items()) {
        FUZZ_CHECK(list.Contains(item));
        FUZZ_CHECK(list.Contains(Folded(item)));
    }
    klv::KnownIpList copy = list;
    for (const std::string& item : list.Items())
        FUZZ_CHECK(!copy.Add(item));
    FUZZ_CHECK(copy == list);
    for (const std::string& item : list.Items())
        FUZZ_CHECK(copy.Remove(item));
    FUZZ_CHECK(copy.Empty());
    return 0;
}
