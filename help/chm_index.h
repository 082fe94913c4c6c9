// The index tables inside a compiled help file (CHM), read from their bytes:
// the context numbers with their topics (#IVB with #STRINGS), the project
// data (#SYSTEM: contents file, default topic, title) and the contents tree
// (the sitemap HTML of the .hhc file). Plain functions over bytes, so that a
// damaged file gives an empty table, never a read outside the data.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

// Context number -> topic path as the compiler stored it.
std::map<int, std::string> ParseContextMap(std::string_view ivb, std::string_view strings);

struct TChmSystem {
    std::string ContentsFile; // "klvset.hhc"
    std::string DefaultTopic; // "start.html"
    std::string Title;
};
TChmSystem ParseChmSystem(std::string_view system);

struct TChmTopic {
    std::string Name;  // as shown in the contents
    std::string Local; // topic path inside the file, may be empty for a heading
    int Level = 0;     // 0 for the top level
};
// The entries of a sitemap in document order with their nesting level.
std::vector<TChmTopic> ParseSitemap(std::string_view html);

// A path inside the file in its canonical form: '/' first, '\' as '/', an
// anchor ("#part") and a leading "./" removed.
std::string ChmObjectPath(std::string_view path);

} // namespace klv
