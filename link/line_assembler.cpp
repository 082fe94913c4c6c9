#include "link/line_assembler.h"

#include <algorithm>

namespace klv {

bool TLineAssembler::BytesArrived(std::string_view chunk) {
    const std::size_t room = kReceiveBufferLimit - std::min(kReceiveBufferLimit, m_rxbuf.size());
    m_rxbuf.append(chunk.substr(0, std::min(room, chunk.size())));
    return chunk.find('\r') != std::string_view::npos;
}

void TLineAssembler::LineEvent(bool linkOpen, bool loaderActive, const Deliver& deliver) {
    if (!linkOpen || loaderActive)
        return;
    const std::size_t n = std::min(m_rxbuf.size(), kLineEventChunk);
    if (n == 0)
        return;
    // The bytes leave the buffer before any line is handed on, so the buffer
    // is consistent whatever the receiver does.
    const std::string taken = m_rxbuf.substr(0, n);
    m_rxbuf.erase(0, n);
    for (char ch : taken) {
        if (ch == '\n')
            continue;
        if (ch == '\r') {
            const std::string line = std::move(m_partialLine);
            m_partialLine.clear();
            deliver(line);
            continue;
        }
        m_partialLine.push_back(ch);
    }
}

std::string TLineAssembler::TakeBuffer() {
    std::string out = std::move(m_rxbuf);
    m_rxbuf.clear();
    return out;
}

} // namespace klv
