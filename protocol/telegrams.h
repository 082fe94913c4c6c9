// Data telegrams travel in two halves of at most nine bytes, each named by a
// selector character '0' + (telegram * 2 + half).
#pragma once

#include <string_view>

#include "core/model.h"
#include "protocol/configurator.h"

namespace klv {

// The bytes that half h of a record carries on a write: a count up to 9 fills
// half 0 only; above that half 1 takes bytes 9 and on.
Bytes TelegramHalfBytes(const TTelegramRec& rec, int half);

// Stores the telegram half carried by a T reply (CRs already removed). Returns
// false when the length is outside 2..38 and nothing was stored. Bytes that
// would fall beyond the record's 18 data bytes are dropped and the count never
// exceeds 18.
bool StoreTelegramReply(TTelegramTable& table, std::string_view line);

// Sends one half of a telegram from the table; nothing without an open link.
void WriteTelegramHalf(TConfigurator& c, int selector);
// Asks for one half; sent whenever a link kind is chosen.
void ReadTelegramHalf(TConfigurator& c, int selector);

// Choosing an automatic message mode: the mode byte of channel 0 and which of
// the interval list and the telegram grid can be used.
void ChooseAutoMsgMode(TModuleConfig& model, TMainWindowState& view, int mode);

} // namespace klv
