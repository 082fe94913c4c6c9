// KnownIpList and iplist.txt.
//
// The addresses at which a module answered an IP connection, kept sorted as
// text (not numerically) without regard to ASCII case, so 192.168.0.20 comes
// before 192.168.0.3. An address that equals one in the list without regard to
// case is not added a second time.
#pragma once

#include "protocol/file_port.h"

#include <string>
#include <string_view>
#include <vector>

namespace klv {

inline constexpr char kIpListFileName[] = "iplist.txt";

class KnownIpList {
  public:
    // Blanks around the address are dropped. False when it (ignoring case) is
    // already there, or is empty or holds a line break.
    bool Add(std::string_view address);
    // False when it was not there.
    bool Remove(std::string_view address);
    bool Contains(std::string_view address) const;
    const std::vector<std::string>& Items() const { return m_items; }
    bool Empty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }

    friend bool operator==(const KnownIpList&, const KnownIpList&) = default;

  private:
    std::vector<std::string> m_items;
};

// One address per line, CR LF or LF; blanks around a line are dropped, empty
// lines skipped, the list sorted again and duplicates dropped.
KnownIpList ParseIpList(std::string_view text);
// Each address followed by CR LF; an empty list gives an empty text.
std::string SerializeIpList(const KnownIpList& list);

// Start-up: iplist.txt when present; an absent file gives an empty list
// without report. A file that exists but cannot be read gives an empty list
// too, its text goes to *error and *unread becomes true (both when given), so
// that the close does not write the run's list over the addresses it holds.
KnownIpList LoadIpListStore(IFileSystem& fs, const std::string& programDir,
                            std::string* error = nullptr, bool* unread = nullptr);
// Close: written anew, also when empty; returns the error text, empty on
// success.
std::string SaveIpListStore(IFileSystem& fs, const std::string& programDir,
                            const KnownIpList& list);
// Close after a start-up that could not read iplist.txt: the file is read
// again, and when that works now the run's addresses are added to those it
// holds (a run only ever adds addresses, so the union loses nothing). When it
// still cannot be read it is left unchanged and the error text returned; when
// it is gone the run's list is written as by SaveIpListStore.
std::string MergeIntoIpListStore(IFileSystem& fs, const std::string& programDir,
                                 const KnownIpList& list);

} // namespace klv
