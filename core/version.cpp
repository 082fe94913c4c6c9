#include "core/version.h"

namespace klv {

std::string KeywordNumber(std::string_view keywordText) {
    const auto colon = keywordText.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string out;
    // Skip the colon and the blank after it.
    for (std::size_t i = colon + 2; i < keywordText.size() && keywordText[i] >= '0'; ++i)
        out.push_back(keywordText[i]);
    return out;
}

std::string VersionText() {
    return "V " + KeywordNumber(kVersionKeyword) + "." + KeywordNumber(kRevisionKeyword);
}

} // namespace klv
