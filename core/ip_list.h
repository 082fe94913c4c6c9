// KnownIpList: the addresses at which a module answered an IP connection,
// kept sorted as text (not numerically) without regard to ASCII case, so
// 192.168.0.20 comes before 192.168.0.3. An address that equals one in the
// list without regard to case is not added a second time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace klv {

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

} // namespace klv
