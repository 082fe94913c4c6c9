// The program's version text, taken from two fixed keyword texts so that the
// version is written in one place and reads like a version-control keyword.
#pragma once

#include <string>
#include <string_view>

namespace klv {

inline constexpr std::string_view kVersionKeyword = "$Version: 2 $";
inline constexpr std::string_view kRevisionKeyword = "$Revision: 17 $";

// The number in a keyword text: from the character after the colon and its
// blank up to the first character below '0'. Empty when there is no colon.
std::string KeywordNumber(std::string_view keywordText);

// "V " + version + "." + revision: "V 2.17".
std::string VersionText();

} // namespace klv
