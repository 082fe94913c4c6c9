/*
 * Connects module engines to transports: an optional serial module behind a PtyLink, and a set of
 * network modules behind three UDP endpoints for discovery, MAC and IP. Each incoming chunk or
 * datagram is recorded in the transcript and fed to the engines. Their replies pass through later,
 * which applies the configured latency through one ordered outbox; sendDatagram may first drop a
 * datagram by count or by chance. After each message, the serial module and the first network
 * module are saved to their state files when their engine reports a change, and messageHandled is
 * emitted. start must succeed before any transport exists.
 */
#include "tools/klvsim/simulator.h"

#include "tools/klvsim/pty_link.h"
#include "tools/klvsim/udp_endpoint.h"

#include <QDebug>
#include <QFileInfo>

namespace klvsim {

namespace {
// Only a discovery datagram equal to exactly this text is answered. Any other discovery datagram
// is recorded and nothing more.
constexpr char kDiscoveryQuery[] = "_?";
// Serial bytes without their CR go into the transcript after this quiet time.
constexpr int kSerialRecordQuietMs = 1000;

// The trailing return covers values outside the enum's three cases.
const char* SerialChannel(SerialRecord kind) {
    switch (kind) {
    case SerialRecord::Unit:
        return "serial";
    case SerialRecord::Unfinished:
        return "serial-unfinished";
    case SerialRecord::Overlong:
        return "serial-overlong";
    }
    return "serial";
}
} // namespace

// The output timer is precise so that millisecond latencies are not rounded to a coarse timer. The
// input-walk timer repeats, unlike the other two. The quiet timer writes bytes still waiting for a
// CR into the transcript.
Simulator::Simulator(SimOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_lossRng(m_options.seed) {
    m_clock.start();
    m_outTimer.setSingleShot(true);
    m_outTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_outTimer, &QTimer::timeout, this, &Simulator::flushDue);
    connect(&m_inputTimer, &QTimer::timeout, this, &Simulator::walkInputs);
    m_serialQuiet.setSingleShot(true);
    m_serialQuiet.setInterval(kSerialRecordQuietMs);
    connect(&m_serialQuiet, &QTimer::timeout, this, [this] {
        if (m_serial)
            m_serial->flushSerialRecord();
    });
}

Simulator::~Simulator() {
    // What arrived without a CR still belongs in the transcript.
    if (m_serial)
        m_serial->flushSerialRecord();
}

// Resetting the counter makes "every Nth" count from this call. With every = 3, the third, sixth
// and later sends after it are dropped.
void Simulator::setDatagramLoss(int every, double probability, std::uint32_t seed) {
    m_options.dropEvery = every;
    m_options.dropProbability = probability;
    m_lossRng.seed(seed);
    m_datagramsSent = 0;
}

// On failure start returns false with the error text set. Whatever was already created stays. The
// transcript is opened first so that records from the modules reach the file.
bool Simulator::start(QString* error) {
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    if (!m_options.transcriptPath.empty() && !m_transcript.openFile(m_options.transcriptPath))
        return fail(QStringLiteral("cannot write the transcript %1")
                        .arg(QString::fromStdString(m_options.transcriptPath)));

    // Each module gets its own fault counter, with a seed of its own so that
    // junk differs between modules but repeats between runs.
    auto makeEngine = [&](ModuleState state, std::uint32_t n) {
        ReplyFaults f = m_options.faults;
        // The serial module uses n = 0 and network module i uses i + 1. With seed 1, the serial
        // module gets seed 1 and the network modules get seeds 2, 3 and so on.
        f.seed = m_options.faults.seed + n;
        return std::make_unique<ModuleEngine>(std::move(state), m_options.engine, f);
    };
    // A missing path or a missing file keeps the default state. A parse error fails start with the
    // message "path:line: error".
    auto loadState = [&](const std::string& path, ModuleState& s) -> bool {
        if (path.empty() || !QFileInfo::exists(QString::fromStdString(path)))
            return true; // a new file is written at the first change
        const auto r = LoadStateFile(path, s);
        if (!r.ok)
            fail(QStringLiteral("%1:%2: %3")
                     .arg(QString::fromStdString(path))
                     .arg(r.line)
                     .arg(QString::fromStdString(r.error)));
        return r.ok;
    };

    if (m_options.serial) {
        // A state given in the options replaces the default serial module, and a state file, when
        // present, replaces both.
        ModuleState s = m_options.serialState.value_or(DefaultSerialModule());
        m_serialStatePath = m_options.statePath;
        if (!loadState(m_serialStatePath, s))
            return false;
        m_serial = makeEngine(std::move(s), 0);
        m_serial->setSerialRecordSink([this](SerialRecord kind, std::string_view bytes) {
            record(SerialChannel(kind), QStringLiteral("pty"), std::string(bytes));
        });
        m_pty = new PtyLink(this);
        QString err;
        if (!m_pty->open(&err))
            return fail(err);
        if (!m_options.ptyLink.empty() &&
            !m_pty->makeLink(QString::fromStdString(m_options.ptyLink), &err))
            return fail(err);
        m_pty->setPacing(m_options.pace);
        connect(m_pty, &PtyLink::bytesReceived, this, &Simulator::onSerialBytes);
    }

    if (m_options.netModules > 0) {
        // --state names the first module there is; --net-state always the
        // first network module.
        m_netStatePath = m_options.serial || m_options.statePath.empty() ? m_options.netStatePath
                                                                         : m_options.statePath;
        for (int i = 0; i < m_options.netModules; ++i) {
            ModuleState s = DefaultNetModule(i);
            // The model code is set on every network module. For module 0, a state file loaded
            // afterwards can still override it. Only module 0 is ever loaded or saved.
            if (!m_options.netModel.empty() && !SetModelCode(s, m_options.netModel))
                return fail(QStringLiteral("not a model code: %1")
                                .arg(QString::fromStdString(m_options.netModel)));
            if (i == 0 && !loadState(m_netStatePath, s))
                return false;
            m_net.push_back(makeEngine(std::move(s), static_cast<std::uint32_t>(i + 1)));
        }
        const QHostAddress bc = m_options.autoBroadcast
                                    ? UdpEndpoint::BroadcastFor(m_options.bindAddress)
                                    : m_options.broadcast;
        // The || chain stops at the first endpoint that fails to bind, so later endpoints are
        // never created.
        auto open = [&](UdpEndpoint*& ep, quint16 port,
                        void (Simulator::*slot)(const QByteArray&, const QHostAddress&, quint16)) {
            ep = new UdpEndpoint(this);
            QString err;
            if (!ep->bind(m_options.bindAddress, port, bc, &err))
                return fail(err);
            connect(ep, &UdpEndpoint::datagram, this, slot);
            return true;
        };
        if (!open(m_discovery, m_options.discoveryPort, &Simulator::onDiscovery) ||
            !open(m_mac, m_options.macPort, &Simulator::onMac) ||
            !open(m_ip, m_options.ipPort, &Simulator::onIp))
            return false;
    }

    if (m_options.inputWalkMs > 0)
        m_inputTimer.start(m_options.inputWalkMs);
    return true;
}

QString Simulator::serialPath() const {
    return m_pty ? m_pty->slavePath() : QString();
}
// These port getters return 0 when no network modules were configured, or before start has opened
// the endpoints.
quint16 Simulator::discoveryPort() const {
    return m_discovery ? m_discovery->port() : 0;
}
quint16 Simulator::macPort() const {
    return m_mac ? m_mac->port() : 0;
}
quint16 Simulator::ipPort() const {
    return m_ip ? m_ip->port() : 0;
}

void Simulator::record(const char* channel, const QString& from, const std::string& bytes) {
    m_transcript.add({nowMs(), channel, from.toStdString(), bytes});
}

// Replies queue in order through later. The quiet timer restarts while bytes without a CR are
// held, so they reach the transcript one second after input stops. It is stopped once nothing is
// left unrecorded.
void Simulator::onSerialBytes(const QByteArray& bytes) {
    const auto replies = m_serial->feedSerial(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), nowMs());
    for (const auto& r : replies) {
        const QByteArray out(r.data(), static_cast<qsizetype>(r.size()));
        later([this, out] { m_pty->write(out); });
    }
    saveIfChanged(*m_serial, m_serialStatePath);
    if (m_serial->hasUnrecordedSerial())
        m_serialQuiet.start();
    else
        m_serialQuiet.stop();
    emit messageHandled();
}

// Each network module that has an answer replies to the sender's address and port, so one query
// can bring several replies.
void Simulator::onDiscovery(const QByteArray& bytes, const QHostAddress& from, quint16 port) {
    const std::string d = bytes.toStdString();
    record("discovery", QStringLiteral("%1:%2").arg(from.toString()).arg(port), d);
    if (d == kDiscoveryQuery)
        for (auto& m : m_net)
            if (auto answer = m->discoveryAnswer(); !answer.empty())
                sendDatagram(m_discovery, answer, from, port);
    emit messageHandled();
}

void Simulator::onMac(const QByteArray& bytes, const QHostAddress& from, quint16 port) {
    const std::string d = bytes.toStdString();
    record("mac", QStringLiteral("%1:%2").arg(from.toString()).arg(port), d);
    // Every module sees every MAC datagram and contributes whatever replies its engine returns.
    for (std::size_t i = 0; i < m_net.size(); ++i) {
        for (const auto& r : m_net[i]->feedMac(d, nowMs()))
            sendDatagram(m_mac, r, from, port);
        if (i == 0)
            saveIfChanged(*m_net[i], m_netStatePath);
    }
    emit messageHandled();
}

// m_ip exists only when netModules > 0, so m_net has a first module whenever this runs.
void Simulator::onIp(const QByteArray& bytes, const QHostAddress& from, quint16 port) {
    const std::string d = bytes.toStdString();
    record("ip", QStringLiteral("%1:%2").arg(from.toString()).arg(port), d);
    // The IP link reaches the first network module: one address, one module.
    for (const auto& r : m_net.front()->feedIp(d, nowMs()))
        sendDatagram(m_ip, r, from, port);
    saveIfChanged(*m_net.front(), m_netStatePath);
    emit messageHandled();
}

void Simulator::sendDatagram(UdpEndpoint* ep, const std::string& bytes, const QHostAddress& to,
                             quint16 port) {
    // Dropped datagrams still count. With dropEvery = 4, the 4th, 8th and later sends are dropped.
    // The random draw happens only when a probability is set.
    ++m_datagramsSent;
    if (m_options.dropEvery > 0 && m_datagramsSent % m_options.dropEvery == 0)
        return;
    if (m_options.dropProbability > 0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(m_lossRng) < m_options.dropProbability)
        return;
    const QByteArray out(bytes.data(), static_cast<qsizetype>(bytes.size()));
    later([ep, out, to, port] { ep->send(out, to, port); });
}

// With no latency and an empty outbox, the send happens at once. Otherwise it is queued, even at
// zero latency, so that it cannot overtake earlier queued sends. Latency is the same for every
// entry, so due times never decrease. Example: latency 50 and a reply at 100 ms gives a due time
// of 150.
void Simulator::later(std::function<void()> send) {
    if (m_options.latencyMs <= 0 && m_outbox.empty()) {
        send();
        return;
    }
    // One queue keeps the replies in order whatever the latency does.
    m_outbox.push_back({nowMs() + m_options.latencyMs, std::move(send)});
    if (!m_outTimer.isActive())
        flushDue();
}

// Sends every entry that is due. The timer is then restarted for the front entry's remaining time,
// clamped at 0 when that entry is already late.
void Simulator::flushDue() {
    while (!m_outbox.empty() && m_outbox.front().due <= nowMs()) {
        auto send = std::move(m_outbox.front().send);
        m_outbox.pop_front();
        send();
    }
    if (!m_outbox.empty())
        m_outTimer.start(
            static_cast<int>(std::max<std::int64_t>(0, m_outbox.front().due - nowMs())));
}

// A failed save only logs a warning; message handling goes on.
void Simulator::saveIfChanged(ModuleEngine& engine, const std::string& path) {
    if (!engine.takeStateChanged() || path.empty())
        return;
    std::string err;
    if (!SaveStateFile(path, engine.state(), &err))
        qWarning("klvsim: %s", err.c_str());
}

// Rotates each module's inputs left by one bit, and 0 becomes 1. For example, 0x01 becomes 0x02,
// and 0x80 wraps to 0x01, so a single set bit walks through all eight inputs.
void Simulator::walkInputs() {
    auto step = [](std::uint8_t v) -> std::uint8_t {
        return v == 0 ? 1 : static_cast<std::uint8_t>((v << 1) | (v >> 7));
    };
    if (m_serial)
        m_serial->state().inputs = step(m_serial->state().inputs);
    for (auto& m : m_net)
        m->state().inputs = step(m->state().inputs);
}

} // namespace klvsim
