// The protocol side of one simulated module: it is fed what arrives on a link
// and hands back what the module sends, already framed for that link. No I/O
// and no clock of its own: the caller passes the time in milliseconds.
//
//   Running --X--> Restarting --(silence over)--> Running
//                     |  0xEA (boot loader present): answer 0xEB
//                     v
//                   Loader --X--> Restarting
//
// While restarting the module answers nothing except the boot loader's search
// byte; in the loader every received line gets one acknowledgement byte.
// Once the boot loader has taken a line the firmware is being replaced: until
// a download ends with the end-of-file record, every restart (X, a power
// cycle) comes back into the boot loader instead of the firmware.
#pragma once

#include "tools/klvsim/module_state.h"
#include "tools/klvsim/reply_shaper.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace klvsim {

enum class Link { Serial, Mac, Ip };

// Boot-loader exchange.
inline constexpr unsigned char kLoaderSearch = 0xEA;   // configurator -> module
inline constexpr unsigned char kLoaderFound = 0xEB;    // answer to the search; also takes a line
inline constexpr unsigned char kLoaderAckData = 0xE0;  // data record taken
inline constexpr unsigned char kLoaderAckOther = 0xE7; // address/start record taken
inline constexpr unsigned char kLoaderAckEnd = 0xED;   // end-of-file record: download complete
inline constexpr unsigned char kLoaderReject = 0xEE;   // anything else; the configurator stops

enum class LoaderFault {
    None,
    NoLoader,          // the search byte is never answered
    WrongLineAck,      // every line is answered with kLoaderReject
    MissingLineAck,    // lines are never answered
    SearchByteLineAck, // data and address lines are answered with kLoaderFound
};

struct EngineSettings {
    std::int64_t restartSilenceMs = 1500;
    LoaderFault loaderFault = LoaderFault::None;
    // Start in the boot loader with incomplete firmware, as a module whose
    // download was cut off.
    bool startInLoader = false;
};

enum class Phase { Running, Restarting, Loader };

// What the serial assembler hands to the transcript; every received byte goes
// into exactly one record, in order.
enum class SerialRecord {
    Unit,       // up to and including a CR (LFs kept), or a lone search byte
    Unfinished, // bytes still waiting for their CR; the line goes on
    Overlong,   // part of a line too long to be taken, thrown away
};

struct LoaderStats {
    int linesAccepted = 0;
    int linesRejected = 0;
    std::size_t dataBytes = 0;
    bool endSeen = false;
};

class ModuleEngine {
  public:
    explicit ModuleEngine(ModuleState state, EngineSettings settings = {}, ReplyFaults faults = {});

    ModuleState& state() { return m_state; }
    const ModuleState& state() const { return m_state; }
    EngineSettings& settings() { return m_settings; }
    ReplyShaper& shaper() { return m_shaper; }

    // A chunk of the serial byte stream; returns the byte runs to write, in
    // order. Lines end with CR; LF is dropped.
    std::vector<std::string> feedSerial(std::string_view chunk, std::int64_t nowMs);
    // One datagram on the MAC port, prefix included. Nothing comes back when
    // the prefix is not this module's.
    std::vector<std::string> feedMac(std::string_view datagram, std::int64_t nowMs);
    // One datagram on the IP port.
    std::vector<std::string> feedIp(std::string_view datagram, std::int64_t nowMs);
    // The 26-character answer to "_?": a lead character, the MAC text and two
    // trailing characters. Empty when fault injection swallows it.
    std::string discoveryAnswer();
    static std::string DiscoveryText(const ModuleState& s);

    Phase phase(std::int64_t nowMs);
    const LoaderStats& loaderStats() const { return m_loader; }
    // False from the first line the boot loader takes until a download ends
    // with the end-of-file record.
    bool firmwareComplete() const { return m_firmwareComplete; }
    // The power lost and back: the module restarts as after X, a line being
    // received is lost.
    void powerCycle(std::int64_t nowMs) { restart(nowMs); }

    // True once after a command changed what the module stores.
    bool takeStateChanged();

    // Receives the serial byte stream as records (see SerialRecord).
    void setSerialRecordSink(std::function<void(SerialRecord, std::string_view)> sink) {
        m_serialSink = std::move(sink);
    }
    // True while received serial bytes wait for their record.
    bool hasUnrecordedSerial() const { return !m_unrecorded.empty(); }
    // Records those bytes now as Unfinished, e.g. after a quiet time or at
    // the end; they stay part of the line being assembled.
    void flushSerialRecord();

  private:
    struct Out {
        std::string text;
        bool raw = false; // a boot-loader byte: no truncation, no CR
    };

    void handleDatagramPayload(std::string_view payload, Link link, std::int64_t now,
                               std::vector<Out>& out);
    void handleUnit(std::string_view unit, Link link, std::int64_t now, std::vector<Out>& out);
    void handleCommand(std::string_view cmd, Link link, std::int64_t now, std::vector<Out>& out);
    void handleLoaderLine(std::string_view line, std::int64_t now, std::vector<Out>& out);
    void restart(std::int64_t now);
    std::vector<std::string> frame(std::vector<Out>& out, Link link);

    // Reply texts.
    std::string replyU() const;
    std::string replyZ(int channel) const;
    std::string replyD() const;
    std::string replyS() const;
    std::string replyT(int selector) const;
    std::string replyC() const;

    // Write commands; each returns whether it was well-formed and taken.
    bool writeName(std::string_view payload);
    bool writeChannel(std::string_view cmd);
    bool writeWatchdog(std::string_view cmd);
    bool writeVariantKey(std::string_view cmd);
    bool writeTelegramHalf(std::string_view cmd);
    bool writeInterfaceSettings(std::string_view cmd);
    bool writeInterfaceText(std::string_view cmd, std::string& target);

    ModuleState m_state;
    EngineSettings m_settings;
    ReplyShaper m_shaper;
    Phase m_phase = Phase::Running;
    std::int64_t m_restartEnd = 0;
    std::string m_partial; // serial text since the last CR
    bool m_partialOverflow = false;
    std::string m_unrecorded; // serial bytes not yet handed to m_serialSink
    bool m_changed = false;
    LoaderStats m_loader;
    bool m_firmwareComplete = true;
    std::function<void(SerialRecord, std::string_view)> m_serialSink;
    void recordSerial(SerialRecord kind);
};

} // namespace klvsim
