// The message set: one composition function per command (letter and payload,
// no framing) and SendCommand, which frames a command for the current link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/link_state.h"
#include "core/model.h"
#include "ports/transport.h"

namespace klv {

inline constexpr char kCR = '\r';

// What differs between the links, in one place: where the text goes, what
// stands before it and whether a CR ends it.
struct TLinkFraming {
    enum class Route { Drop, Serial, Broadcast, Unicast };
    Route route = Route::Drop;
    bool macPrefix = false;
    bool carriageReturn = false;
};
TLinkFraming FramingFor(TLinkKind kind);

// The full datagram or line for a command on a link (what goes on the wire).
Bytes FrameCommand(const TLinkState& link, std::string_view command);

// Frames the command for the current link kind and sends it; dropped while no
// link is chosen. On the serial link the text and the CR are two writes.
// Returns false when the port raised an error.
bool SendCommand(const TLinkState& link, const TNetConfig& net, ITransportPort& port,
                 std::string_view command);

// Compositions. Texts are 8-bit module text.
Bytes CmdWriteName(std::string_view name); // n + the first 20 characters
Bytes CmdClearName(TLinkKind kind);        // serial: 20 NULs, MAC: empty, IP: one blank
Bytes CmdReadName();                       // N
Bytes CmdRead();                           // Q
Bytes CmdRestart();                        // X
Bytes CmdWriteChannel(int channel, const TChannelRec& rec);
Bytes CmdSetWatchdog(const TWatchdogSetting& wd);
Bytes CmdVariantKey(std::string_view key); // k + key (the caller skips an empty key)
char TelegramSelector(int telegram, int half);
Bytes CmdWriteTelegramHalf(char selector, std::string_view bytes);
Bytes CmdReadTelegramHalf(char selector);
Bytes CmdPoll();                  // O
Bytes CmdAliveCheck();            // >
Bytes CmdReadInterfaceSettings(); // C
Bytes CmdReadInterfaceVersion();  // F
Bytes CmdInterfaceSettings(const TEthernetSettings& eth);
Bytes CmdUser(std::string_view user);         // a + at most 16 characters
Bytes CmdPassword(std::string_view password); // p + at most 16 characters

// A fixed-width decimal field as the C reply carries it; nullopt when any of
// its characters is missing or not a digit.
std::optional<int> ReadDecimalField(std::string_view line, std::size_t pos, std::size_t width);

} // namespace klv
