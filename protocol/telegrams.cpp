/*
 * Moves the eight data telegrams between model and module, each as two halves addressed by
 * selector s = 2 * k + half and sent as the character '0' + s. Writes send half after half with a
 * kTelegramStepMs pause; reads ask for each half and wait for TelegramReceived. StoreTelegramReply
 * decodes a reply into the table, and ChooseAutoMsgMode applies an automatic-message mode to
 * channel 0 and the view.
 */
#include "protocol/telegrams.h"

#include <algorithm>

namespace klv {

namespace {
constexpr std::size_t kMinTelegramReply = 2;
constexpr std::size_t kMaxTelegramReply = 38;

void Status2(TConfigurator& c, const std::string& text) {
    c.View.StatusPanels[2].Text = text;
}
} // namespace

// Example: count 13 gives half 0 the bytes 0..8 and half 1 the bytes 9..12.
Bytes TelegramHalfBytes(const TTelegramRec& rec, int half) {
    const int count = std::min<int>(rec.TelegramCount, kTelegramDataSize);
    const int from = half == 0 ? 0 : kTelegramHalfSize;
    const int to = half == 0 ? std::min(count, kTelegramHalfSize) : count;
    Bytes out;
    for (int i = from; i < to; ++i)
        out.push_back(static_cast<char>(rec.TelegramData[i]));
    return out;
}

bool StoreTelegramReply(TTelegramTable& table, std::string_view line) {
    if (line.size() < kMinTelegramReply || line.size() > kMaxTelegramReply)
        return false;
    // The selector's low nibble picks record and half: '3' gives s 3, record 1, half 1. Data pairs
    // start at index 2; an odd trailing character is ignored.
    const int s = static_cast<std::uint8_t>(line[1]) & 0x0F;
    TTelegramRec& rec = table[(s / 2) & 7];
    const int half = s & 1;
    const std::size_t n = (line.size() - 2) / 2;
    const int base = half == 0 ? 0 : kTelegramHalfSize;
    // Half 0 resets the count and half 1 adds to it, so the count is right only when half 0 was
    // stored first.
    if (half == 0)
        rec.TelegramCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = static_cast<std::size_t>(base) + i;
        if (pos >= static_cast<std::size_t>(kTelegramDataSize))
            break;
        rec.TelegramData[pos] = DecodeNibblePair(line[2 + 2 * i], line[3 + 2 * i]);
        if (rec.TelegramCount < kTelegramDataSize)
            ++rec.TelegramCount;
    }
    return true;
}

void WriteTelegramHalf(TConfigurator& c, int selector) {
    if (!c.Flags.LinkOpen)
        return;
    // The mask keeps the index inside the eight records for any selector.
    const TTelegramRec& rec = c.Model.Telegrams[(selector / 2) & 7];
    c.Send(CmdWriteTelegramHalf(static_cast<char>('0' + (selector & 0x0F)),
                                TelegramHalfBytes(rec, selector & 1)));
}

void ReadTelegramHalf(TConfigurator& c, int selector) {
    c.Send(CmdReadTelegramHalf(static_cast<char>('0' + (selector & 0x0F))));
}

void SendTelegram(TConfigurator& c, TWaits& waits, int k) {
    Status2(c, "  " + c.T("Uebertrage Meldung") + " " + c.T("E") + std::to_string(k) + " ...");
    WriteTelegramHalf(c, 2 * k);
    waits.DelayPumping(kTelegramStepMs);
    // Between the two halves; the next telegram's check is SendTelegramTable's.
    if (waits.StopRequested())
        return;
    WriteTelegramHalf(c, 2 * k + 1);
    waits.DelayPumping(kTelegramStepMs);
}

TTelegramRec SentTelegram(const TTelegramRec& rec) {
    TTelegramRec sent;
    sent.TelegramCount = std::min<std::uint8_t>(rec.TelegramCount, kTelegramDataSize);
    // Only the first count bytes are copied from the source record.
    std::copy_n(rec.TelegramData.begin(), sent.TelegramCount, sent.TelegramData.begin());
    return sent;
}

void SendTelegramTable(TConfigurator& c, TWaits& waits, const TTelegramTable& table) {
    for (int k = 0; k < kTelegramCount; ++k) {
        if (waits.StopRequested())
            return;
        // Each telegram becomes the model's just before it goes out, so a stop leaves earlier ones
        // replaced and later ones as they were.
        c.EditModel().Telegrams[static_cast<std::size_t>(k)] =
            SentTelegram(table[static_cast<std::size_t>(k)]);
        SendTelegram(c, waits, k);
    }
    Status2(c, "");
}

bool ReadTelegramTable(TConfigurator& c, TWaits& waits) {
    for (int s = 0; s < 2 * kTelegramCount; ++s) {
        // Cleared before each request so that an earlier reply cannot count for this half.
        c.EditFlags().TelegramReceived = false;
        if (s % 2 == 0)
            Status2(c,
                    "  " + c.T("Lese Meldung") + " " + c.T("E") + std::to_string(s / 2) + " ...");
        ReadTelegramHalf(c, s);
        waits.WaitForFlag(kTelegramReplyWaitMs, c.Flags.TelegramReceived);
        // The first unanswered half ends the read; halves already stored stay in the table.
        if (!c.Flags.TelegramReceived) {
            Status2(c, "  " + c.T("Modul antwortet nicht! Abbruch!"));
            return false;
        }
    }
    Status2(c, "");
    return true;
}

void ChooseAutoMsgMode(TModuleConfig& model, TMainWindowState& view, int mode) {
    model.Channels[0].Extra() = static_cast<std::uint8_t>(mode);
    view.AutoMsgMode = mode;
    // The interval list applies to amStandard and amOutputsOff, the telegram grid only to
    // amTelegram.
    view.lbAMIntervallEnabled = mode == amStandard || mode == amOutputsOff;
    view.sgMessageEnabled = mode == amTelegram;
}

} // namespace klv
