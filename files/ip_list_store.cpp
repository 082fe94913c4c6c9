#include "files/ip_list_store.h"

#include <algorithm>

namespace klv {
namespace {

std::string_view TrimLine(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

KnownIpList ParseIpList(std::string_view text) {
    KnownIpList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string_view line =
            TrimLine(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty())
            list.Add(line);
    }
    return list;
}

std::string SerializeIpList(const KnownIpList& list) {
    std::string out;
    for (const std::string& item : list.Items()) {
        out += item;
        out += "\r\n";
    }
    return out;
}

KnownIpList LoadIpListStore(IFileSystem& fs, const std::string& programDir, std::string* error,
                            bool* unread) {
    if (error)
        error->clear();
    if (unread)
        *unread = false;
    const std::string path = PathJoin(programDir, kIpListFileName);
    if (!fs.Exists(path))
        return {};
    const auto text = fs.ReadAll(path);
    if (!text) {
        if (error)
            *error = UnreadAtStartMessage(path);
        if (unread)
            *unread = true;
        return {};
    }
    return ParseIpList(*text);
}

std::string SaveIpListStore(IFileSystem& fs, const std::string& programDir,
                            const KnownIpList& list) {
    return fs.WriteAtomic(PathJoin(programDir, kIpListFileName), SerializeIpList(list));
}

std::string MergeIntoIpListStore(IFileSystem& fs, const std::string& programDir,
                                 const KnownIpList& list) {
    const std::string path = PathJoin(programDir, kIpListFileName);
    KnownIpList merged;
    if (fs.Exists(path)) {
        const auto text = fs.ReadAll(path);
        if (!text)
            return UnreadAtCloseMessage(path);
        merged = ParseIpList(*text); // its spelling wins for addresses in both
    }
    for (const std::string& address : list.Items())
        merged.Add(address);
    return fs.WriteAtomic(path, SerializeIpList(merged));
}

} // namespace klv
