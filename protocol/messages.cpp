/*
 * Composes module commands as letter-plus-payload texts and frames them for the current link.
 * FramingFor holds the per-link differences in one place. Serial and IP lines end with CR. MAC
 * datagrams carry the link's MAC prefix instead and are broadcast. lkNone maps to Drop.
 * SendCommand picks the route, and FrameCommand builds the datagram for the two UDP routes. Byte
 * payloads go out as nibble pairs through EncodeNibbles, and ReadDecimalField reads fixed-width
 * reply fields.
 */
#include "protocol/messages.h"

#include <algorithm>
#include <cstdio>

namespace klv {

TLinkFraming FramingFor(TLinkKind kind) {
    using R = TLinkFraming::Route;
    switch (kind) {
    case lkSerial:
        return {R::Serial, false, true};
    case lkMac:
        return {R::Broadcast, true, false};
    case lkIp:
        return {R::Unicast, false, true};
    case lkNone:
        break;
    }
    // lkNone and any unlisted kind get the default framing, Route::Drop, so SendCommand reports
    // success without sending.
    return {};
}

Bytes FrameCommand(const TLinkState& link, std::string_view command) {
    const TLinkFraming f = FramingFor(link.LinkKind);
    Bytes out;
    if (f.macPrefix)
        out += link.MacPrefix;
    out += command;
    if (f.carriageReturn)
        out.push_back(kCR);
    return out;
}

bool SendCommand(const TLinkState& link, const TNetConfig& net, ITransportPort& port,
                 std::string_view command) {
    using R = TLinkFraming::Route;
    const TLinkFraming f = FramingFor(link.LinkKind);
    switch (f.route) {
    case R::Drop:
        return true;
    case R::Serial:
        // The serial path writes the bare command and then the CR rather than FrameCommand's
        // output. The CR write is skipped when the first write fails.
        return port.SerialWrite(command) && port.SerialWrite(std::string_view(&kCR, 1));
    case R::Broadcast:
        return port.UdpBroadcast(FrameCommand(link, command), net.MacPort);
    case R::Unicast:
        return port.UdpSend(FrameCommand(link, command), link.PeerIp, link.PeerPort);
    }
    return true;
}

Bytes CmdWriteName(std::string_view name) {
    return "n" + Bytes(name.substr(0, std::min<std::size_t>(name.size(), kModuleNameMaxSent)));
}

Bytes CmdClearName(TLinkKind kind) {
    switch (kind) {
    case lkSerial:
        // Serial clears a name with kModuleNameMaxSent NUL bytes, IP with one blank, and MAC with
        // the bare letter.
        return "n" + Bytes(kModuleNameMaxSent, '\0');
    case lkIp:
        return "n ";
    default:
        return "n";
    }
}

Bytes CmdReadName() {
    return "N";
}
Bytes CmdRead() {
    return "Q";
}
Bytes CmdRestart() {
    return "X";
}

Bytes CmdWriteChannel(int channel, const TChannelRec& rec) {
    Bytes out = "z";
    // The channel character is '0' plus the low three bits, so channel 9 is sent as '1'.
    out.push_back(static_cast<char>('0' + (channel & 7)));
    out += EncodeNibbles(rec);
    return out;
}

Bytes CmdSetWatchdog(const TWatchdogSetting& wd) {
    Bytes out = "d";
    // The time pair is always sent. The mask pair follows only with ping or a non-zero mask,
    // giving the same three shapes the D reply parser accepts.
    out += EncodeNibbles(Bytes(1, static_cast<char>(wd.WatchdogTime)));
    const Bytes mask = EncodeNibbles(Bytes(1, static_cast<char>(wd.WatchdogOutputs)));
    if (wd.WatchdogPing)
        out += mask + "P";
    else if (wd.WatchdogOutputs != 0)
        out += mask;
    return out;
}

Bytes CmdVariantKey(std::string_view key) {
    return "k" + Bytes(key);
}

char TelegramSelector(int telegram, int half) {
    // The selector is telegram * 2 + half over '0'. For example, telegram 3, half 1 gives '7'.
    return static_cast<char>('0' + ((telegram & 7) * 2 + (half & 1)));
}

Bytes CmdWriteTelegramHalf(char selector, std::string_view bytes) {
    Bytes out = "t";
    out.push_back(selector);
    out += EncodeNibbles(bytes.substr(0, std::min<std::size_t>(bytes.size(), kTelegramHalfSize)));
    return out;
}

Bytes CmdReadTelegramHalf(char selector) {
    return Bytes("T") + selector;
}
Bytes CmdPoll() {
    return "O";
}
Bytes CmdAliveCheck() {
    return ">";
}
Bytes CmdReadInterfaceSettings() {
    return "C";
}
Bytes CmdReadInterfaceVersion() {
    return "F";
}

Bytes CmdInterfaceSettings(const TEthernetSettings& eth) {
    Bytes out = "c";
    out.push_back(eth.Dhcp ? '1' : '0');
    for (const auto* group : {&eth.Ip, &eth.NetMask, &eth.Gateway, &eth.TargetIp}) {
        for (int v : *group) {
            char buf[8];
            // Each value is clamped to 0..999 and zero-padded to three digits. These are the same
            // three-wide fields that ReadDecimalField reads from the C reply.
            std::snprintf(buf, sizeof buf, "%03d", std::clamp(v, 0, 999));
            out += buf;
        }
    }
    return out;
}

namespace {
constexpr std::size_t kAccountTextMax = 16;
}

Bytes CmdUser(std::string_view user) {
    return "a" + Bytes(user.substr(0, std::min(user.size(), kAccountTextMax)));
}

Bytes CmdPassword(std::string_view password) {
    return "p" + Bytes(password.substr(0, std::min(password.size(), kAccountTextMax)));
}

std::optional<int> ReadDecimalField(std::string_view line, std::size_t pos, std::size_t width) {
    // Comparing size - pos with width, after checking pos, avoids computing pos + width. A zero
    // width is refused.
    if (pos > line.size() || line.size() - pos < width || width == 0)
        return std::nullopt;
    int value = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const char c = line[pos + k];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace klv
