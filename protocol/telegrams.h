// Data telegrams travel in two halves of at most nine bytes, each named by a
// selector character '0' + (telegram * 2 + half).
#pragma once

#include <string_view>

#include "core/model.h"
#include "link/waits.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr int kTelegramStepMs = 500;
inline constexpr int kTelegramReplyWaitMs = 5000;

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

// Sends telegram k of the model's table: status, half 0, a step, half 1, a
// step.
void SendTelegram(TConfigurator& c, TWaits& waits, int k);
// The record as a send leaves it in the table: at most 18 bytes, nothing
// kept beyond its count.
TTelegramRec SentTelegram(const TTelegramRec& rec);
// Sends the eight telegrams of a table, a step after each half; each becomes
// the model's as it goes out. The halves go out only over an open link; a
// stop asked on the waits ends the table between two halves.
void SendTelegramTable(TConfigurator& c, TWaits& waits, const TTelegramTable& table);
// Asks for the sixteen halves one after another, each answer stored into the
// model's table by the dispatcher. False (and the status says so) when a
// half got no answer within kTelegramReplyWaitMs.
bool ReadTelegramTable(TConfigurator& c, TWaits& waits);

// Choosing an automatic message mode: the mode byte of channel 0 and which of
// the interval list and the telegram grid can be used.
void ChooseAutoMsgMode(TModuleConfig& model, TMainWindowState& view, int mode);

} // namespace klv
