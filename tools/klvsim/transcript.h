// What the simulator received, with times, for tests and for a person reading
// along: in memory always, and as a file of one line per message on request.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace klvsim {

struct TranscriptEntry {
    std::int64_t ms = 0; // since the simulator started
    std::string channel; // "discovery", "mac", "ip", or "serial" and its
                         // "serial-unfinished" and "serial-overlong" records
    std::string from;    // "pty" or the sender's address:port
    std::string bytes;   // as received: serial bytes up to a CR, or a whole datagram
};

class Transcript {
  public:
    bool openFile(const std::string& path);
    void add(TranscriptEntry e);
    const std::vector<TranscriptEntry>& entries() const { return m_entries; }

    // "<ms> <channel> <from> <escaped bytes>"
    static std::string FormatLine(const TranscriptEntry& e);

  private:
    std::vector<TranscriptEntry> m_entries;
    std::ofstream m_file;
};

} // namespace klvsim
