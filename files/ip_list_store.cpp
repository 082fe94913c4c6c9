/*
 * Converts between iplist.txt text and KnownIpList, and loads, saves or merges that file in
 * programDir through the store-file helpers. Load and save map straight onto LoadStoreFile and
 * WriteStoreFile. The merge re-reads the file through ReadStoreForUpdate and writes the union of
 * its addresses and the run's.
 */
#include "files/ip_list_store.h"

#include "files/store_file.h"

#include <algorithm>

namespace klv {
KnownIpList ParseIpList(std::string_view text) {
    KnownIpList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        // Add drops the blanks around the line and skips an empty one.
        list.Add(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        pos = end == std::string_view::npos ? text.size() : end + 1;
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

// The callback fills load.Value and always returns true, since ParseIpList has no failing case.
TStoreLoad<KnownIpList> LoadIpListStore(IFileSystem& fs, const std::string& programDir) {
    TStoreLoad<KnownIpList> load;
    load.Outcome = LoadStoreFile(fs, PathJoin(programDir, kIpListFileName), TStoreFileRules{},
                                 [&load](std::string_view text) {
                                     load.Value = ParseIpList(text);
                                     return true;
                                 });
    return load;
}

TStoreOutcome SaveIpListStore(IFileSystem& fs, const std::string& programDir,
                              const KnownIpList& list) {
    return WriteStoreFile(fs, PathJoin(programDir, kIpListFileName), SerializeIpList(list));
}

TStoreOutcome MergeIntoIpListStore(IFileSystem& fs, const std::string& programDir,
                                   const KnownIpList& list) {
    const std::string path = PathJoin(programDir, kIpListFileName);
    const TStoreUpdateRead stored = ReadStoreForUpdate(fs, path);
    // A read failure returns before any write, so the file keeps what it holds.
    if (stored.Outcome.Failed())
        return stored.Outcome;
    KnownIpList merged;
    // When there is no content, merged starts empty and the run's list alone is written.
    if (stored.Content)
        merged = ParseIpList(*stored.Content); // its spelling wins for addresses in both
    for (const std::string& address : list.Items())
        merged.Add(address);
    return WriteStoreFile(fs, path, SerializeIpList(merged));
}

} // namespace klv
