// Fault injection on a module's replies: silence, truncation and junk. Lost
// datagrams and latency belong to the transports (see Simulator).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace klvsim {

struct ReplyFaults {
    bool silent = false;  // never answer
    int silentAfter = -1; // answer this many replies, then fall silent; < 0: never
    int truncate = 0;     // characters cut from the end of every text reply (the letter stays)
    int junkBefore = 0;   // random bytes put before every framed reply
    int junkAfter = 0;    // random bytes put after every framed reply
    std::uint32_t seed = 1;
};

class ReplyShaper {
  public:
    explicit ReplyShaper(ReplyFaults faults = {}) : m_faults(faults), m_rng(faults.seed) {}

    const ReplyFaults& faults() const { return m_faults; }
    void setFaults(const ReplyFaults& f) {
        m_faults = f;
        m_rng.seed(f.seed);
        m_sent = 0;
    }

    // Counts one reply; false when it must be swallowed.
    bool admit() {
        if (m_faults.silent)
            return false;
        if (m_faults.silentAfter >= 0 && m_sent >= m_faults.silentAfter)
            return false;
        ++m_sent;
        return true;
    }

    std::string cut(std::string text) const {
        if (m_faults.truncate <= 0 || text.size() <= 1)
            return text;
        const std::size_t keep = text.size() > static_cast<std::size_t>(m_faults.truncate)
                                     ? text.size() - m_faults.truncate
                                     : 1;
        text.resize(std::max<std::size_t>(keep, 1));
        return text;
    }

    std::string wrap(std::string framed) {
        if (m_faults.junkBefore > 0)
            framed.insert(0, junk(m_faults.junkBefore));
        if (m_faults.junkAfter > 0)
            framed += junk(m_faults.junkAfter);
        return framed;
    }

  private:
    std::string junk(int n) {
        std::string out;
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<char>(byte(m_rng)));
        return out;
    }

    ReplyFaults m_faults;
    std::mt19937 m_rng;
    int m_sent = 0;
};

} // namespace klvsim
