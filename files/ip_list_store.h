// iplist.txt: the known IP addresses, one per line.
//
// Kept in the order of KnownIpList; see core/ip_list.h.
#pragma once

#include "core/ip_list.h"
#include "files/store_outcome.h"
#include "ports/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace klv {

inline constexpr char kIpListFileName[] = "iplist.txt";

// One address per line, CR LF or LF; blanks around a line are dropped, empty
// lines skipped, the list sorted again and duplicates dropped.
KnownIpList ParseIpList(std::string_view text);
// Each address followed by CR LF; an empty list gives an empty text.
std::string SerializeIpList(const KnownIpList& list);

// Start-up: iplist.txt when present; an absent file gives an empty list
// without report and is not created. A file that exists but cannot be read
// gives an empty list too, with the outcome UnreadKept, so that the close
// does not write the run's list over the addresses it holds.
TStoreLoad<KnownIpList> LoadIpListStore(IFileSystem& fs, const std::string& programDir);
// Close: written anew, also when empty.
TStoreOutcome SaveIpListStore(IFileSystem& fs, const std::string& programDir,
                              const KnownIpList& list);
// Close after a start-up that could not read iplist.txt: the file is read
// again, and when that works now the run's addresses are added to those it
// holds (a run only ever adds addresses, so the union loses nothing). When it
// still cannot be read it is left unchanged (NotSavedUnread); when it is gone
// the run's list is written as by SaveIpListStore.
TStoreOutcome MergeIntoIpListStore(IFileSystem& fs, const std::string& programDir,
                                   const KnownIpList& list);

} // namespace klv
