// The link layer of the configurator wired to an in-process klvsim: the real
// Qt serial and UDP channels, the Qt clock, the UDP channel's routing and the
// link selection. The module's pseudo-terminal is COM 3; everything network
// stays on loopback with ports the system hands out, so tests run side by side.
// The clock runs kTestTimeScale times as fast as real time, the simulator's
// timings to match (support/test_time.h).
#pragma once

#include <QCoreApplication>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <string>

#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/link_selection.h"
#include "protocol/sequences.h"
#include "support/loopback_options.h"
#include "support/test_time.h"
#include "tools/klvsim/simulator.h"

namespace klv::test {

// klvsim's silence after X (restart), in program time. The configurator reads
// again kWriteSettleMs (or kClearSettleMs) after sending X and expects an
// answer, so the module must be back by then. The product module's 1500 ms
// leave a quarter of that wait as a margin; this leaves three quarters, so
// that the simulator reading X late (the machine busy) cannot make it miss
// the re-read.
inline constexpr int kSimRestartSilenceMs = 500;
static_assert(kSimRestartSilenceMs < kWriteSettleMs && kSimRestartSilenceMs < kClearSettleMs);

// klvsim's timings in real time for a configurator on the test clock. (The
// 9600-baud pacing is not scaled: these tests leave it off.)
inline void ScaleForTests(klvsim::SimOptions& o) {
    o.engine.restartSilenceMs = RealMs(kSimRestartSilenceMs);
    o.latencyMs = RealMs(o.latencyMs);
    o.inputWalkMs = RealMs(o.inputWalkMs);
}

// Options for a simulator whose UDP ports the system picks, with its timings
// scaled for a configurator on the test clock.
inline klvsim::SimOptions SimWithFreePorts(bool serial, int netModules) {
    klvsim::SimOptions o;
    ScaleForTests(o);
    o.serial = serial;
    o.netModules = netModules;
    o.discoveryPort = 0;
    o.macPort = 0;
    o.ipPort = 0;
    return o;
}

// Pumps the clock until done() holds or ms of program time have passed; sleeps
// in the event loop in between. Returns done().
inline bool WaitUntil(TWaits& waits, const std::function<bool()>& done, int ms = kPatientMs) {
    waits.StartDelay(ms);
    while (!done() && !waits.DelayElapsed())
        waits.Clock().PumpOnce();
    waits.delayTimer(); // stops `delay` as an ended wait does
    return done();
}

struct SimRig {
    static constexpr int kSimComPort = 3;

    SimRig() { ScaleForTests(clock); }

    QtClock clock;
    TWaits waits{clock};
    TConfigurator c;
    TLineAssembler lines;
    std::unique_ptr<klvsim::Simulator> sim;
    std::unique_ptr<QtSerialChannel> serial;
    std::unique_ptr<QtUdpChannel> udp;
    std::unique_ptr<QtTransport> transport;
    std::unique_ptr<Tnet> net;
    std::unique_ptr<TLinkSelection> links;

    // Starts the simulator and the link layer against it; an error text, or
    // empty on success.
    std::string Start(const klvsim::SimOptions& options) {
        sim = std::make_unique<klvsim::Simulator>(options);
        QString error;
        if (!sim->start(&error))
            return error.toStdString();
        auto portOr = [](quint16 p) { return p != 0 ? p : FreeUdpPort(); };
        c.EditNet().BroadcastAddress = "127.255.255.255";
        c.EditNet().DiscoveryPort = portOr(sim->discoveryPort());
        c.EditNet().MacPort = portOr(sim->macPort());
        c.EditNet().IpPort = portOr(sim->ipPort());
        ComPortMap map;
        if (options.serial)
            map.Set(kSimComPort, sim->serialPath().toStdString());
        serial = std::make_unique<QtSerialChannel>(map, c.Flags, lines);
        udp = std::make_unique<QtUdpChannel>(c.Net);
        transport = std::make_unique<QtTransport>(*serial, *udp);
        net = std::make_unique<Tnet>(c, waits, *udp);
        links = std::make_unique<TLinkSelection>(c, waits, *net, *serial, lines);
        links->ComPortLimit = kSimComPort + 1;
        c.SetTransport(*transport.get());
        serial->OnLine = [this](std::string_view l) { DispatchReply(c, l); };
        udp->OnDatagram = [this](std::string_view d, const std::string& from) {
            net->udpServerUDPRead(d, from);
        };
        return {};
    }

    // Waits, pumping the real event loop, for the read an operation started.
    bool Identified(int ms = kPatientMs) {
        waits.WaitForFlag(ms, c.Flags.ModuleIdentified);
        return c.Flags.ModuleIdentified;
    }
};

} // namespace klv::test
