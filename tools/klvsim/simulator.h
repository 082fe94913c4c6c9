// The virtual KLV installation: at most one module on a pseudo-terminal and
// any number of Ethernet modules behind the discovery, MAC and IP ports, with
// latency, lost datagrams and reply faults that can be switched on.
#pragma once

#include "tools/klvsim/module_engine.h"
#include "tools/klvsim/transcript.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace klvsim {

class PtyLink;
class UdpEndpoint;

inline constexpr quint16 kDefaultDiscoveryPort = 65535;
inline constexpr quint16 kDefaultMacPort = 65300;
inline constexpr quint16 kDefaultIpPort = 65100;

struct SimOptions {
    bool serial = false;
    std::optional<ModuleState> serialState; // default: DefaultSerialModule()
    std::string ptyLink;                    // symbolic link to the slave, if any
    bool pace = false;

    int netModules = 0;
    std::string netModel; // model code of the network modules; empty: KE-20L
    QHostAddress bindAddress{QHostAddress::LocalHost};
    bool autoBroadcast = true; // else use `broadcast` (null: none)
    QHostAddress broadcast;
    quint16 discoveryPort = kDefaultDiscoveryPort;
    quint16 macPort = kDefaultMacPort;
    quint16 ipPort = kDefaultIpPort;

    int latencyMs = 0;
    int dropEvery = 0;          // every Nth datagram sent is lost; 0: none
    double dropProbability = 0; // each datagram sent is lost with this chance
    std::uint32_t seed = 1;     // for the loss chance and for junk bytes
    EngineSettings engine;
    ReplyFaults faults;

    std::string statePath;    // serial module, or network module 1 without one
    std::string netStatePath; // network module 1 (with no serial module: when statePath is empty)
    std::string transcriptPath;
    int inputWalkMs = 0; // walk a single active input across E0..E7
};

class Simulator : public QObject {
    Q_OBJECT
  public:
    explicit Simulator(SimOptions options, QObject* parent = nullptr);
    ~Simulator() override;

    bool start(QString* error);

    ModuleEngine* serialModule() { return m_serial.get(); }
    ModuleEngine* netModule(int i) { return m_net.at(static_cast<std::size_t>(i)).get(); }
    int netModuleCount() const { return static_cast<int>(m_net.size()); }

    QString serialPath() const;
    quint16 discoveryPort() const;
    quint16 macPort() const;
    quint16 ipPort() const;

    const Transcript& transcript() const { return m_transcript; }
    std::int64_t nowMs() const { return m_clock.elapsed(); }

    void setLatency(int ms) { m_options.latencyMs = ms; }
    void setDatagramLoss(int every, double probability, std::uint32_t seed);

  signals:
    // After each message was handled (its replies may still be delayed).
    void messageHandled();

  private:
    void onSerialBytes(const QByteArray& bytes);
    void onDiscovery(const QByteArray& bytes, const QHostAddress& from, quint16 port);
    void onMac(const QByteArray& bytes, const QHostAddress& from, quint16 port);
    void onIp(const QByteArray& bytes, const QHostAddress& from, quint16 port);
    void sendDatagram(UdpEndpoint* ep, const std::string& bytes, const QHostAddress& to,
                      quint16 port);
    void later(std::function<void()> send);
    void flushDue();
    void saveIfChanged(ModuleEngine& engine, const std::string& path);
    void record(const char* channel, const QString& from, const std::string& bytes);
    void walkInputs();

    SimOptions m_options;
    QElapsedTimer m_clock;
    Transcript m_transcript;
    std::unique_ptr<ModuleEngine> m_serial;
    std::vector<std::unique_ptr<ModuleEngine>> m_net;
    std::string m_serialStatePath;
    std::string m_netStatePath;
    PtyLink* m_pty = nullptr;
    UdpEndpoint* m_discovery = nullptr;
    UdpEndpoint* m_mac = nullptr;
    UdpEndpoint* m_ip = nullptr;

    struct Pending {
        std::int64_t due;
        std::function<void()> send;
    };
    std::deque<Pending> m_outbox;
    QTimer m_outTimer;
    QTimer m_inputTimer;
    QTimer m_serialQuiet; // records serial bytes that wait for their CR
    std::mt19937 m_lossRng;
    long m_datagramsSent = 0;
};

} // namespace klvsim
