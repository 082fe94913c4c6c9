// Feeds arbitrary bytes to both reply entry points and to the UDP routing.
// The input is cut into datagrams at every 0xFF byte; the first byte of each
// piece chooses the link kind and the entry point.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "link/line_assembler.h"
#include "link/virtual_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/net_channel.h"

namespace {

// This socket stub lets Tnet be built and route UDP datagrams with no network behind it:
// activation succeeds and the other calls do nothing.
class NoSocket : public klv::IUdpSocket {
  public:
    bool Activate() override { return true; }
    void Deactivate() override {}
    void AllowBroadcast(bool) override {}
};

// These are rules that every input must leave intact. For example, a cfRemote channel at index 2
// must have input mask exactly 0x4, a cfNone channel must have mask 0, and direct or on-delay
// channels need at least one input.
void CheckInvariants(const klv::TConfigurator& c) {
    for (int i = 0; i < klv::kChannelCount; ++i) {
        const auto& r = c.Model.Channels[i];
        if (r.Func() == klv::cfNone)
            FUZZ_CHECK(r.InputMask() == 0);
        if (r.Func() == klv::cfRemote)
            FUZZ_CHECK(r.InputMask() == (1u << i));
        if (r.Func() == klv::cfDirect || r.Func() == klv::cfOnDelay)
            FUZZ_CHECK(r.InputMask() != 0);
    }
    for (const auto& t : c.Model.Telegrams)
        FUZZ_CHECK(t.TelegramCount <= klv::kTelegramDataSize);
    FUZZ_CHECK(c.Model.Channels[0].Extra() < klv::kAutoMsgModeCount);
    FUZZ_CHECK(c.Model.Identity.ModuleName.size() <= klv::kModuleNameMaxHeld);
    FUZZ_CHECK(c.Model.Identity.ModelText.size() <= klv::kModelTextMaxLen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    klv::VirtualClock clock;
    klv::TWaits waits(clock);
    klv::TConfigurator c;
    // The link is set up as open with service logging on and MAC, IP and serial details all filled
    // in, so every routing path below has what it needs.
    c.EditFlags().ServiceLog = true;
    c.EditFlags().LinkOpen = true;
    c.EditLink().MacText = "002.000.000.001.002.003";
    c.EditLink().MacPrefix = "002000000001002003";
    c.EditLink().ComPortName = klv::ComPortName(4);
    c.View.cbEthList = true;
    NoSocket socket;
    klv::Tnet net(c, waits, socket);
    klv::TLineAssembler serial;

    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // For example, the bytes 02 41 FF 03 become the pieces "\x02A" and "\x03": the first is mode 2
    // with payload "A", the second is mode 3 with an empty payload.
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\xFF', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view piece = all.substr(start, end - start);
        start = end + 1;
        // Two 0xFF bytes in a row, or one at the start, give an empty piece with no mode byte, so
        // it is skipped.
        if (piece.empty())
            continue;
        // Modes 4 and 5 both go to the serial path, so two of every six first-byte values feed the
        // line assembler.
        const unsigned mode = static_cast<std::uint8_t>(piece[0]) % 6;
        piece.remove_prefix(1);
        switch (mode) {
        case 0:
            klv::DispatchReply(c, piece);
            break;
        case 1:
            klv::HandleNetworkReply(c, piece);
            break;
        case 2:
            c.EditLink().LinkKind = klv::lkMac;
            // The parity of the payload length switches the MAC scan on and off, so both branches
            // of the MAC routing are reached.
            c.EditLink().MacScanActive = (piece.size() & 1) != 0;
            net.udpServerUDPRead(piece, "127.0.0.1");
            break;
        case 3:
            c.EditLink().LinkKind = klv::lkIp;
            net.udpServerUDPRead(piece, "127.0.0.1");
            break;
        default:
            c.EditLink().LinkKind = klv::lkSerial;
            // A completed line is passed to DispatchReply through the callback, just as a direct
            // reply is in mode 0.
            if (serial.BytesArrived(piece))
                serial.LineEvent(true, false,
                                 [&](std::string_view line) { klv::DispatchReply(c, line); });
            break;
        }
        // The check runs after every piece, so a state broken by one piece is caught even if a
        // later piece would repair it.
        CheckInvariants(c);
    }
    return 0;
}
