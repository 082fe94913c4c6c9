// Cuts the serial byte stream into reply lines. Bytes collect in the receive
// buffer; each time a CR has arrived, at most 256 of them are taken: LF is
// dropped, CR hands the line on, anything else extends the line. Bytes beyond
// the 256 wait for the next CR.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace klv {

inline constexpr std::size_t kLineEventChunk = 256;
// The receive buffer holds at most this much; a device that sends without end
// and never a CR cannot grow it further (the excess is dropped, as a full
// driver buffer would).
inline constexpr std::size_t kReceiveBufferLimit = 64 * 1024;

class TLineAssembler {
  public:
    using Deliver = std::function<void(std::string_view line)>;

    // Received bytes; returns true when a CR was among them (the event
    // character), so that the caller runs LineEvent.
    bool BytesArrived(std::string_view chunk);
    // The line event. While the link is closed or the loader owns it, the
    // bytes stay in the buffer.
    void LineEvent(bool linkOpen, bool loaderActive, const Deliver& deliver);

    void ClearPartialLine() { m_partialLine.clear(); }
    const std::string& PartialLine() const { return m_partialLine; }
    std::size_t Buffered() const { return m_rxbuf.size(); }
    // Everything received and not yet taken, for the firmware loader.
    std::string TakeBuffer();

  private:
    std::string m_rxbuf;
    std::string m_partialLine;
};

} // namespace klv
