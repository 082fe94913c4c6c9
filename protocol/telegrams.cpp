#include "protocol/telegrams.h"

#include <algorithm>

namespace klv {

namespace {
constexpr std::size_t kMinTelegramReply = 2;
constexpr std::size_t kMaxTelegramReply = 38;
} // namespace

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
    const int s = static_cast<std::uint8_t>(line[1]) & 0x0F;
    TTelegramRec& rec = table[(s / 2) & 7];
    const int half = s & 1;
    const std::size_t n = (line.size() - 2) / 2;
    const int base = half == 0 ? 0 : kTelegramHalfSize;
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
    const TTelegramRec& rec = c.Model.Telegrams[(selector / 2) & 7];
    c.Send(CmdWriteTelegramHalf(static_cast<char>('0' + (selector & 0x0F)),
                                TelegramHalfBytes(rec, selector & 1)));
}

void ReadTelegramHalf(TConfigurator& c, int selector) {
    c.Send(CmdReadTelegramHalf(static_cast<char>('0' + (selector & 0x0F))));
}

void ChooseAutoMsgMode(TModuleConfig& model, TMainWindowState& view, int mode) {
    model.Channels[0].Extra() = static_cast<std::uint8_t>(mode);
    view.AutoMsgMode = mode;
    view.lbAMIntervallEnabled = mode == amStandard || mode == amOutputsOff;
    view.sgMessageEnabled = mode == amTelegram;
}

} // namespace klv
