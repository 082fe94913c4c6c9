// klvctl's engine against klvsim's module engine on the virtual clock: a
// configurator whose serial link (COM 3) feeds a simulated module, every
// write recorded with its virtual time, and the files in memory.
#pragma once

#include <string>
#include <vector>

#include "link/line_assembler.h"
#include "link/virtual_clock.h"
#include "link/waits.h"
#include "loader/firmware_loader.h"
#include "protocol/configurator.h"
#include "protocol/dispatcher.h"
#include "protocol/link_selection.h"
#include "protocol/net_channel.h"
#include "support/memory_fs.h"
#include "tools/klvsim/module_engine.h"

namespace klv::test {

constexpr int kCom = 3;
constexpr std::int64_t kModuleLatencyMs = 20;
constexpr std::int64_t kEndMs = 60000; // every operation and its replies are over

struct Sent {
    std::string Bytes;
    std::int64_t AtMs;
    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << s.AtMs << " ms: \"";
    for (char ch : s.Bytes)
        *os << (ch == '\r' ? std::string("\\r") : std::string(1, ch));
    *os << "\"";
}

class ComPort final : public ISerialPort {
  public:
    bool ComPortExists(const std::string& name) override { return name == ComPortName(kCom); }
    bool Open(int n, std::string& error) override {
        if (n == kCom)
            return true;
        error = "no such port";
        return false;
    }
    void Close() override {}
    void Discard() override {}
};

class NoSocket final : public IUdpSocket {
  public:
    bool Activate() override { return true; }
    void Deactivate() override {}
    void AllowBroadcast(bool) override {}
};

class NoLoaderPort final : public ILoaderSerialPort {
  public:
    bool Open(const std::string&, std::string& error) override {
        error = "not used here";
        return false;
    }
    void Close() override {}
    bool Purge() override { return true; }
    bool Write(std::string_view) override { return false; }
};

// The serial line to a simulated module: every write is recorded with the
// virtual time and fed to the module; its answers come back as lines after
// kModuleLatencyMs.
class SimulatedLine final : public ITransportPort {
  public:
    SimulatedLine(VirtualClock& clock, TConfigurator& c, TLineAssembler& lines)
        : m_clock(clock), m_c(c), m_lines(lines), m_module(klvsim::DefaultSerialModule()) {}
    std::vector<Sent> Wire;

    bool SerialWrite(std::string_view bytes) override {
        Wire.push_back({std::string(bytes), m_clock.NowMs()});
        for (std::string& reply : m_module.feedSerial(bytes, m_clock.NowMs()))
            m_clock.Post(kModuleLatencyMs, [this, r = std::move(reply)] {
                if (m_lines.BytesArrived(r))
                    m_lines.LineEvent(m_c.Flags.LinkOpen, m_c.Flags.LoaderActive,
                                      [this](std::string_view line) { DispatchReply(m_c, line); });
            });
        return true;
    }
    bool UdpBroadcast(std::string_view, std::uint16_t) override { return false; }
    bool UdpSend(std::string_view, const std::string&, std::uint16_t) override { return false; }

  private:
    VirtualClock& m_clock;
    TConfigurator& m_c;
    TLineAssembler& m_lines;
    klvsim::ModuleEngine m_module;

  public:
    klvsim::ModuleEngine& Module() { return m_module; }
};

// One face's world: the configurator, its link to a simulated module on COM 3
// and the files both faces read.
struct World {
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    ComPort serial;
    NoSocket socket;
    NoLoaderPort loaderPort;
    TLineAssembler lines;
    Tnet net{c, waits, socket};
    TLinkSelection links{c, waits, net, serial, lines};
    SimulatedLine line{clock, c, lines};
    test::MemoryFileSystem fs;

    World() {
        c.SetTransport(line);
        links.ComPortLimit = kCom;
    }
    std::vector<Sent> Finish() {
        clock.AdvanceTo(kEndMs);
        return line.Wire;
    }
};

} // namespace klv::test
