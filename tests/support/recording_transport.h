// A transport double that records every write with its route.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace klv::test {

struct SentItem {
    enum class Route { Serial, Broadcast, Unicast } route;
    std::string bytes;
    std::string address;
    std::uint16_t port = 0;
    bool operator==(const SentItem&) const = default;
};

class RecordingTransport final : public ITransportPort {
  public:
    std::vector<SentItem> sent;
    // Called after each write was recorded, e.g. to look at the state from
    // inside the wait that follows it.
    std::function<void()> onSent;

    bool failSerial = false; // the port raises an error on every write

    bool SerialWrite(std::string_view bytes) override {
        if (failSerial)
            return false;
        sent.push_back({SentItem::Route::Serial, std::string(bytes), {}, 0});
        Recorded();
        return true;
    }
    bool failUdp = false; // every datagram fails to go out

    bool UdpBroadcast(std::string_view bytes, std::uint16_t port) override {
        if (failUdp)
            return false;
        sent.push_back({SentItem::Route::Broadcast, std::string(bytes), {}, port});
        Recorded();
        return true;
    }
    bool UdpSend(std::string_view bytes, const std::string& address, std::uint16_t port) override {
        if (failUdp)
            return false;
        sent.push_back({SentItem::Route::Unicast, std::string(bytes), address, port});
        Recorded();
        return true;
    }
    void Recorded() {
        if (onSent)
            onSent();
    }
    // Everything written, joined: the bytes a serial line would carry.
    std::string Joined() const {
        std::string all;
        for (const auto& s : sent)
            all += s.bytes;
        return all;
    }
};

} // namespace klv::test
