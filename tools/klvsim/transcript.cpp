/*
 * Keeps each entry in memory, and once openFile has succeeded also writes it as one formatted line
 * to the file, flushed right away.
 */
#include "tools/klvsim/transcript.h"

#include "tools/klvsim/escape.h"

namespace klvsim {

bool Transcript::openFile(const std::string& path) {
    // Truncates any earlier transcript at the path; binary mode writes each '\n' as one byte on
    // every platform.
    m_file.open(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(m_file);
}

void Transcript::add(TranscriptEntry e) {
    if (m_file.is_open()) {
        m_file << FormatLine(e) << '\n';
        m_file.flush(); // readable while the simulator runs
    }
    m_entries.push_back(std::move(e));
}

std::string Transcript::FormatLine(const TranscriptEntry& e) {
    return std::to_string(e.ms) + " " + e.channel + " " + e.from + " " + EscapeBytes(e.bytes);
}

} // namespace klvsim
