// The simulator over a real pseudo-terminal and real UDP sockets on loopback.
// Every test binds ports chosen by the system, so tests can run in parallel,
// and sends only to 127.0.0.1 and 127.255.255.255.
#include "tools/klvsim/simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace klvsim {
namespace {

// One QCoreApplication for the whole test program, created before the first test and deleted after
// the last. The sockets, timers and notifiers below need it.
class QtApp : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static because QCoreApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "klvsim_link_test";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

  private:
    QCoreApplication* m_app = nullptr;
};
// Registering during static initialisation makes the environment active before any test runs;
// gtest takes ownership of it.
[[maybe_unused]] const auto* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// Runs the event loop until pred() holds or the time is up; sleeps between
// events instead of spinning.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    // The deadline is itself an event, so WaitForMoreEvents cannot block past it. The loop ends
    // once its timeout has been processed.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!pred() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // pred is checked once more, so a condition met by the last event still counts.
    return pred();
}

const char* const kLoopback = "127.0.0.1";
const char* const kLoopbackBroadcast = "127.255.255.255";

// Sends datagrams from one loopback socket and keeps every reply, together with the port it came
// from.
class UdpProbe {
  public:
    UdpProbe() {
        // Port 0 lets the system pick a free port.
        EXPECT_TRUE(m_socket.bind(QHostAddress(kLoopback), 0));
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            // Drains every pending datagram, since one readyRead can stand for several.
            while (m_socket.hasPendingDatagrams()) {
                const auto d = m_socket.receiveDatagram();
                m_got.push_back(d.data().toStdString());
                m_fromPorts.insert(static_cast<quint16>(d.senderPort()));
            }
        });
    }
    void send(const std::string& bytes, const char* to, quint16 port) {
        // Clearing here means collect and quietFor return only what arrived after this send.
        m_got.clear();
        m_socket.writeDatagram(QByteArray::fromStdString(bytes), QHostAddress(to), port);
    }
    // Waits for n datagrams (or the time limit) and returns what came.
    std::vector<std::string> collect(std::size_t n, int timeoutMs = 3000) {
        // Returns early once n datagrams have arrived, otherwise whatever came by the deadline;
        // callers check the size.
        WaitFor([&] { return m_got.size() >= n; }, timeoutMs);
        return m_got;
    }
    std::vector<std::string> quietFor(int ms) {
        // The predicate never holds, so this always waits the full time. It is used to show that
        // nothing is answered.
        WaitFor([] { return false; }, ms);
        return m_got;
    }
    const std::set<quint16>& fromPorts() const { return m_fromPorts; }

  private:
    QUdpSocket m_socket;
    std::vector<std::string> m_got;
    std::set<quint16> m_fromPorts;
};

// Opens the simulator's pseudo-terminal from the client side, the way the configurator would, and
// gathers what arrives.
class PtyClient {
  public:
    explicit PtyClient(const QString& path) {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. O_NONBLOCK
        // keeps a read from stalling when the notifier fires with nothing left.
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(m_fd, 0) << path.toStdString();
        // Raw mode passes CR through unchanged and echoes nothing back into received().
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buf[256];
            // Reads at most 256 bytes per activation; anything more is read at the next
            // activation.
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0)
                m_received.append(buf, static_cast<std::size_t>(n));
        });
    }
    ~PtyClient() {
        // The notifier goes before the descriptor is closed, so it never watches a closed
        // descriptor.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void write(const std::string& bytes) {
        // A short write fails the test. With a non-blocking descriptor, a full buffer would show
        // up here.
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string& received() { return m_received; }

  private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::string m_received;
};

// All ports 0, so the system picks them and parallel runs never clash. The simulator reports the
// chosen ports through discoveryPort(), macPort() and ipPort().
SimOptions NetOnly(int modules) {
    SimOptions o;
    o.netModules = modules;
    o.discoveryPort = o.macPort = o.ipPort = 0;
    return o;
}

// Gives the same Q read as the engine test's module: 13 lines of 200 bytes in all.
ModuleState KnownSerialModule() {
    ModuleState s = DefaultSerialModule(); // KS-20L, V2.17
    s.name = "Pumpe 3";
    s.channels[2].b = {0x02, 0x05, 0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF};
    s.watchdog = {25, 0x81, true};
    s.serial = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    return s;
}

const std::string kKnownSerialRead = "ULKS-20\r"
                                     "V2.17\r"
                                     "NPumpe 3\r"
                                     "Z0@@@@@@@A@@@A@@@@\r"
                                     "Z1@@@@@@@A@@@A@@@@\r"
                                     "Z2@B@E@O@@@@@A@@OO\r"
                                     "Z3@@@@@@@A@@@A@@@@\r"
                                     "Z4@@@@@@@A@@@A@@@@\r"
                                     "Z5@@@@@@@A@@@A@@@@\r"
                                     "Z6@@@@@@@A@@@A@@@@\r"
                                     "Z7@@@@@@@A@@@A@@@@\r"
                                     "DAIHAP\r"
                                     "SA@B@C@D@E@F@G@H@\r";

TEST(KlvsimPty, QOverThePseudoTerminalGivesTheReadLines) {
    SimOptions o;
    o.serial = true;
    o.serialState = KnownSerialModule();
    Simulator sim(o);
    QString err;
    ASSERT_TRUE(sim.start(&err)) << err.toStdString();
    PtyClient client(sim.serialPath());
    client.write("Q");
    client.write("\r"); // the configurator writes the CR on its own
    // The CR written on its own tests that a line split over two writes still ends at the CR.
    EXPECT_TRUE(WaitFor([&] { return client.received().size() >= kKnownSerialRead.size(); }, 3000));
    EXPECT_EQ(client.received(), kKnownSerialRead);
}

TEST(KlvsimPty, PacedRepliesTakeAboutOneMillisecondPerByte) {
    SimOptions o;
    o.serial = true;
    o.serialState = KnownSerialModule();
    o.pace = true;
    Simulator sim(o);
    ASSERT_TRUE(sim.start(nullptr));
    PtyClient client(sim.serialPath());
    QElapsedTimer t;
    t.start();
    client.write("Q\r");
    ASSERT_TRUE(WaitFor([&] { return client.received().size() >= kKnownSerialRead.size(); }, 5000));
    // 10 bit times per byte at 9600 baud, both ways: the two bytes of the
    // question reach the module, then every byte of the reply comes back.
    const double minimumMs = (static_cast<double>(kKnownSerialRead.size()) + 2) * 10.0 / 9.6;
    EXPECT_GE(static_cast<double>(t.elapsed()), minimumMs * 0.95);
    EXPECT_EQ(client.received(), kKnownSerialRead);
}

std::vector<std::string> TranscriptLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(l.find(' ') + 1)); // without the time
    return lines;
}

TEST(KlvsimPty, TranscriptHoldsEverySerialByteUnfinishedAndOverlongLinesIncluded) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("klvsim_pty_transcript_" + std::to_string(::getpid()) + ".log");
    SimOptions o;
    o.serial = true;
    o.serialState = KnownSerialModule();
    o.transcriptPath = path.string();
    {
        Simulator sim(o);
        ASSERT_TRUE(sim.start(nullptr));
        PtyClient client(sim.serialPath());
        auto entries = [&] { return sim.transcript().entries().size(); };
        client.write("N");
        // After a quiet second the bytes without CR are recorded...
        ASSERT_TRUE(WaitFor([&] { return entries() == 1; }, 4000));
        EXPECT_EQ(sim.transcript().entries()[0].channel, "serial-unfinished");
        // ...and the line still goes on.
        client.write("\r");
        ASSERT_TRUE(WaitFor([&] { return client.received() == "NPumpe 3\r"; }, 3000))
            << client.received();
        // A 652-byte line: LF, 650 x's and CR. The expected transcript shows the first over-long
        // piece holding the LF plus 601 x's; the other 49 come with the CR. The transcript writes
        // CR and LF as backslash escapes.
        client.write("\n" + std::string(650, 'x') + "\r");
        ASSERT_TRUE(WaitFor([&] { return entries() >= 4; }, 3000));
        client.write("N"); // left over when the simulator ends
        // This N is still unrecorded when the simulator is destroyed at the closing brace. It then
        // appears in the transcript as the last unfinished entry.
        ASSERT_TRUE(WaitFor([&] { return sim.serialModule()->hasUnrecordedSerial(); }, 3000));
    }
    // Read only after the simulator is gone, so the file includes what was written at shutdown.
    EXPECT_EQ(TranscriptLines(path), (std::vector<std::string>{
                                         "serial-unfinished pty N",
                                         "serial pty \\r",
                                         "serial-overlong pty \\n" + std::string(601, 'x'),
                                         "serial-overlong pty " + std::string(49, 'x') + "\\r",
                                         "serial-unfinished pty N",
                                     }));
    std::filesystem::remove(path);
}

TEST(KlvsimUdp, DiscoveryBroadcastIsAnsweredByEveryModuleInTwentySixCharacters) {
    constexpr int kModules = 40;
    Simulator sim(NetOnly(kModules));
    QString err;
    ASSERT_TRUE(sim.start(&err)) << err.toStdString();
    UdpProbe probe;
    // "_?" goes to the loopback broadcast address, and each of the 40 modules answers on its own.
    probe.send("_?", kLoopbackBroadcast, sim.discoveryPort());
    const auto got = probe.collect(kModules);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kModules));
    std::set<std::string> distinct(got.begin(), got.end());
    // Distinct answers show that no module answered twice and no two modules share a MAC.
    EXPECT_EQ(distinct.size(), got.size());
    for (const auto& d : got)
        EXPECT_EQ(d.size(), 26u) << d;
    // The first and the fortieth module, whose MACs end in 001 and 040.
    EXPECT_TRUE(distinct.count("M002.075.076.000.000.001OK"));
    EXPECT_TRUE(distinct.count("M002.075.076.000.000.040OK"));
    // Every answer is sent from the discovery port itself.
    EXPECT_EQ(probe.fromPorts(), std::set<quint16>{sim.discoveryPort()});
    // Anything but the query is not answered.
    probe.send("_!", kLoopbackBroadcast, sim.discoveryPort());
    EXPECT_TRUE(probe.quietFor(300).empty());
}

TEST(KlvsimUdp, MacLinkAnswersOnlyItsOwnPrefix) {
    Simulator sim(NetOnly(2));
    ASSERT_TRUE(sim.start(nullptr));
    UdpProbe probe;
    // The prefix of the second module (index 1); its MAC ends in 002.
    const std::string second = "002075076000000002";
    probe.send(second + "Q", kLoopbackBroadcast, sim.macPort());
    // One datagram per Q line, each carrying the prefix and no CR.
    const auto got = probe.collect(13);
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got.front(), second + "ULKE-20");
    EXPECT_EQ(got[2], second + "NKLV Net 2");
    EXPECT_EQ(got.back(), second + "S@@@B@@@@DLDK@@@@");
    for (const auto& d : got)
        EXPECT_EQ(d.substr(0, 18), second);

    // An unknown MAC, the prefix alone, and a command without any prefix.
    for (const std::string& wrong :
         {std::string("002075076000000009Q"), second, std::string("Q")}) {
        probe.send(wrong, kLoopbackBroadcast, sim.macPort());
        EXPECT_TRUE(probe.quietFor(300).empty()) << wrong;
    }
}

TEST(KlvsimUdp, ChannelWrittenOverIpIsReadBack) {
    Simulator sim(NetOnly(1));
    ASSERT_TRUE(sim.start(nullptr));
    UdpProbe probe;
    probe.send("z3@B@E@O@@@@@A@@OO\r", kLoopback, sim.ipPort());
    // The write gets no reply, so exactly 13 datagrams arrive. Channel 2 keeps the default, and
    // channel 3 holds the written bytes in the module state as well.
    probe.send("Q\r", kLoopback, sim.ipPort());
    const auto got = probe.collect(13);
    ASSERT_EQ(got.size(), 13u) << "a write is not answered";
    EXPECT_EQ(got[0], "ULKE-20\r");
    EXPECT_EQ(got[5], "Z2@@@@@@@A@@@A@@@@\r");
    EXPECT_EQ(got[6], "Z3@B@E@O@@@@@A@@OO\r");
    EXPECT_EQ(sim.netModule(0)->state().channels[3].b,
              (std::array<std::uint8_t, 8>{0x02, 0x05, 0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF}));
}

TEST(KlvsimUdp, BootLoaderExchangeOverIp) {
    Simulator sim(NetOnly(1));
    ASSERT_TRUE(sim.start(nullptr));
    UdpProbe probe;
    probe.send("X\r", kLoopback, sim.ipPort());
    // X itself is not answered; the loader exchange below follows at once.
    EXPECT_TRUE(probe.quietFor(100).empty());
    struct Step {
        std::string send;
        std::string reply;
    } steps[] = {
        {"\xEA", "\xEB"},
        {":10010000214601360121470136007EFE09D2190140\r", "\xE0"},
        {":10010000214601360121470136007EFE09D2190141\r", "\xEE"}, // checksum off by one
        {":00000001FF\r", "\xED"},
    };
    for (const auto& s : steps) {
        probe.send(s.send, kLoopback, sim.ipPort());
        EXPECT_EQ(probe.collect(1), std::vector<std::string>{s.reply}) << s.send;
    }
}

TEST(KlvsimUdp, LostDatagramsAndLatency) {
    Simulator sim(NetOnly(1));
    ASSERT_TRUE(sim.start(nullptr));
    UdpProbe probe;

    sim.setDatagramLoss(2, 0.0, 1); // every second datagram is lost
    probe.send("Q\r", kLoopback, sim.ipPort());
    const auto got = probe.collect(7); // the first, third, ... of the 13 replies
    EXPECT_EQ(got, (std::vector<std::string>{"ULKE-20\r", "NKLV Net 1\r", "Z1@@@@@@@A@@@A@@@@\r",
                                             "Z3@@@@@@@A@@@A@@@@\r", "Z5@@@@@@@A@@@A@@@@\r",
                                             "Z7@@@@@@@A@@@A@@@@\r", "S@@@A@@@@DLDK@@@@\r"}));

    // With a first argument of 0 no datagram is dropped, so the single reply below arrives.
    sim.setDatagramLoss(0, 0.0, 1);
    sim.setLatency(150);
    QElapsedTimer t;
    t.start();
    probe.send(">\r", kLoopback, sim.ipPort());
    EXPECT_EQ(probe.collect(1), std::vector<std::string>{">\r"});
    // The reply is held back for at least the 150 ms of latency.
    EXPECT_GE(t.elapsed(), 150);
}

TEST(KlvsimUdp, WrittenNameSurvivesARestartOfTheSimulator) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("klvsim_link_" + std::to_string(::getpid()) + ".ini");
    // Removes a file left by an earlier run, so the first simulator starts from the default state.
    std::filesystem::remove(path);
    SimOptions o = NetOnly(1);
    o.statePath = path.string();
    {
        Simulator sim(o);
        ASSERT_TRUE(sim.start(nullptr));
        UdpProbe probe;
        probe.send("nHalle 7\r", kLoopback, sim.ipPort());
        // A transcript entry shows the write was processed before the simulator is destroyed; the
        // second simulator then loads its state from the same path.
        ASSERT_TRUE(WaitFor([&] { return !sim.transcript().entries().empty(); }, 3000));
        const auto& e = sim.transcript().entries().front();
        EXPECT_EQ(e.channel, "ip");
        EXPECT_EQ(e.bytes, "nHalle 7\r");
    }
    Simulator again(o);
    ASSERT_TRUE(again.start(nullptr));
    UdpProbe probe;
    probe.send("N\r", kLoopback, again.ipPort());
    EXPECT_EQ(probe.collect(1), std::vector<std::string>{"NHalle 7\r"});
    std::filesystem::remove(path);
}

TEST(KlvsimUdp, NetStateWithoutASerialModuleKeepsTheFirstModulesWrites) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("klvsim_net_state_" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(path);
    SimOptions o = NetOnly(2);
    o.netStatePath = path.string();
    {
        Simulator sim(o);
        ASSERT_TRUE(sim.start(nullptr));
        UdpProbe probe;
        probe.send("nHalle 9\r", kLoopback, sim.ipPort());
        // The file appearing shows the write was saved; it is then loaded into a fresh default
        // module.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(path); }, 3000));
    }
    ModuleState back = DefaultNetModule(0);
    ASSERT_TRUE(LoadStateFile(path.string(), back).ok);
    EXPECT_EQ(back.name, "Halle 9");
    std::filesystem::remove(path);
}

#ifdef KLVSIM_PROGRAM
TEST(KlvsimProgram, ClientReadsTheRunningProgramOverUdpAndThePseudoTerminal) {
    const auto transcript = std::filesystem::temp_directory_path() /
                            ("klvsim_prog_" + std::to_string(::getpid()) + ".log");
    QProcess sim;
    sim.start(KLVSIM_PROGRAM,
              {"--serial", "--net-modules", "1", "--discovery-port", "0", "--mac-port", "0",
               "--ip-port", "0", "--transcript", QString::fromStdString(transcript.string())});
    ASSERT_TRUE(sim.waitForStarted(5000));
    QString banner;
    const QRegularExpression ports("ports discovery=(\\d+) mac=(\\d+) ip=(\\d+)");
    const QRegularExpression pty("serial module KS-20L on (\\S+)");
    // Standard output is read piece by piece, since readAllStandardOutput empties the buffer. The
    // banner therefore accumulates until both the ports line and the pseudo-terminal line have
    // arrived.
    ASSERT_TRUE(WaitFor(
        [&] {
            banner += QString::fromLocal8Bit(sim.readAllStandardOutput());
            return ports.match(banner).hasMatch() && pty.match(banner).hasMatch();
        },
        5000))
        << banner.toStdString();
    const QString ipPort = ports.match(banner).captured(3);
    const QString ptyPath = pty.match(banner).captured(1);

    // Starts the program in client mode and waits up to 10 s for it to exit, then returns what it
    // printed.
    auto runClient = [](const QStringList& args) {
        QProcess c;
        c.start(KLVSIM_PROGRAM, args);
        // The client listens for --client-wait milliseconds, then exits.
        WaitFor([&] { return c.state() == QProcess::NotRunning; }, 10000);
        return c.readAllStandardOutput().toStdString();
    };
    const std::string viaIp =
        runClient({"--client", "ip:127.0.0.1:" + ipPort, "--client-wait", "400", "Q"});
    // The client prints each reply line with its CR written as a literal backslash-r, followed by
    // a newline.
    EXPECT_NE(viaIp.find("ULKE-20\\r\nV2.17\\r\nNKLV Net 1\\r\n"), std::string::npos) << viaIp;
    const std::string viaPty =
        runClient({"--client", "serial:" + ptyPath, "--client-wait", "400", "N"});
    // The serial module of the program keeps its default name, unlike the module tests that set
    // one.
    EXPECT_EQ(viaPty, "NKLV Sim\n");

    sim.terminate(); // SIGTERM: the program ends its loop and flushes
    ASSERT_TRUE(WaitFor([&] { return sim.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    std::ifstream in(transcript);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A transcript line is the time, the channel, the sender and the bytes, with CR escaped. The
    // doubled backslashes in the C++ string become a regex that matches a literal backslash and r.
    EXPECT_TRUE(QString::fromStdString(all).contains(QRegularExpression(
        "^\\d+ ip 127\\.0\\.0\\.1:\\d+ Q\\\\r$", QRegularExpression::MultilineOption)))
        << all;
    EXPECT_TRUE(QString::fromStdString(all).contains(
        QRegularExpression("^\\d+ serial pty N\\\\r$", QRegularExpression::MultilineOption)))
        << all;
    std::filesystem::remove(transcript);
}
#endif

} // namespace
} // namespace klvsim
