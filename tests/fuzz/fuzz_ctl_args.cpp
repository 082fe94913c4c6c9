// klvctl's command line on any arguments (the input split at NUL bytes): a
// LINK that is taken names itself so that it is taken again as the same
// link, and a value given to --password never appears in a message.
#include "ctl/ctl_args.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool SameLink(const klv::TLinkTarget& a, const klv::TLinkTarget& b) {
    return a.Kind == b.Kind && a.ComPort == b.ComPort && a.MacText == b.MacText && a.Ip == b.Ip;
}

void CheckLinkRoundTrip(const std::string& text) {
    std::string error;
    const auto link = klv::ctl::ParseLinkArg(text, error);
    FUZZ_CHECK(link.has_value() == error.empty());
    if (!link)
        return;
    const auto again = klv::ctl::ParseLinkArg(klv::ctl::LinkName(*link), error);
    FUZZ_CHECK(again && SameLink(*again, *link));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0') {
            args.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    for (const auto& a : args)
        CheckLinkRoundTrip(a);

    const auto r = klv::ctl::ParseCtlArgs(args, nullptr);
    if (r.Target)
        CheckLinkRoundTrip(klv::ctl::LinkName(*r.Target));
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string secret;
        if (args[i] == "--password" && i + 1 < args.size())
            secret = args[i + 1];
        else if (args[i].rfind("--password=", 0) == 0)
            secret = args[i].substr(11);
        // Short values occur in any message by chance; a value of stars only
        // may meet the stars that stand for it.
        if (secret.size() < 4 || secret.find_first_not_of('*') == std::string::npos)
            continue;
        for (const auto& e : r.Errors)
            FUZZ_CHECK(e.find(secret) == std::string::npos);
    }
    return 0;
}
