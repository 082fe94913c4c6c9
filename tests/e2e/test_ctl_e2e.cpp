// klvctl as a process against klvsim in this test: the serial module on a
// pseudo-terminal (COM 3), Ethernet modules on loopback UDP with ports of
// the test's own, the loopback broadcast address. klvctl's clock runs as fast
// as the test clock (KLV_TEST_TIME_SCALE), klvsim's timings to match.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include "files/config_file.h"
#include "files/telegram_store.h"
#include "loader/hex_check.h"
#include "support/ctl_process.h"
#include "support/loader_rig.h"
#include "support/sim_rig.h"

using namespace klv;

namespace {

using test::CtlRun;

// Each test starts one simulator with a serial module on COM3 and the Ethernet modules it asks
// for; klvctl runs use its link options.
class CtlE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_ctl_e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Replaces any earlier simulator. faults and inBootLoader go into the simulator's options for
    // its modules. A failed start ends only this helper, and the test goes on.
    void Start(int netModules, klvsim::ReplyFaults faults = {}, bool inBootLoader = false) {
        klvsim::SimOptions o = test::SimWithFreePorts(true, netModules);
        o.faults = faults;
        o.engine.startInLoader = inBootLoader;
        sim = std::make_unique<klvsim::Simulator>(o);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        // Without network modules nothing listens: ports nobody uses.
        auto port = [](quint16 p) { return QString::number(p != 0 ? p : test::FreeUdpPort()); };
        // The three ports point klvctl's discovery, MAC and IP links at this simulator, and "--com
        // 3=path" makes COM3 its pseudo-terminal.
        link = {
            "--broadcast", "127.255.255.255",       "--discovery-port", port(sim->discoveryPort()),
            "--mac-port",  port(sim->macPort()),    "--ip-port",        port(sim->ipPort()),
            "--com",       "3=" + sim->serialPath()};
    }

    // Runs klvctl with the simulator's link options; the simulator keeps
    // answering meanwhile, since the wait runs the event loop.
    CtlRun Ctl(const QStringList& args, bool withLink = true, bool realTime = false) {
        // withLink is false for commands that open no link (firmware --check, report). realTime is
        // passed to CtlEnvironment; the silent-module test sets it for the run whose wall-clock
        // time it measures.
        return test::RunCtl((withLink ? link : QStringList()) + args,
                            test::CtlEnvironment(realTime));
    }

    // Runs klvctl and sends it SIGINT once `ready` holds (checked as the
    // module receives); with `twice`, a second SIGINT once klvctl said it
    // took the first.
    CtlRun CtlInterrupted(const QStringList& args, const std::function<bool()>& ready,
                          bool twice = false) {
        // first and second make sure each signal goes out once, however often the hooks run
        // afterwards.
        bool first = false, second = false;
        test::CtlHooks hooks;
        // Polling every millisecond lets the signal land soon after ready first holds.
        hooks.pollMs = 1;
        hooks.poll = [&](QProcess& p) {
            if (!first && ready()) {
                first = true;
                ::kill(static_cast<pid_t>(p.processId()), SIGINT);
            }
        };
        // The second SIGINT waits for klvctl's "stopping between" text on standard error, so it
        // arrives only after klvctl has taken the first.
        hooks.onError = [&](QProcess& p, const std::string& err) {
            if (twice && first && !second && err.find("stopping between") != std::string::npos) {
                second = true;
                ::kill(static_cast<pid_t>(p.processId()), SIGINT);
            }
        };
        return test::RunCtl(link + args, test::CtlEnvironment(), hooks);
    }

    // Writes the MAC as uppercase two-digit hex bytes joined by "-"; bytes 0x02, 0x0A, … give
    // "mac:02-0A-…".
    QString MacLink(int module) {
        const auto& mac = sim->netModule(module)->state().mac;
        QString text = "mac:";
        for (std::size_t i = 0; i < mac.size(); ++i) {
            if (i > 0)
                text += "-";
            text += QString::number(static_cast<int>(mac[i]), 16).rightJustified(2, '0').toUpper();
        }
        return text;
    }

    // What a module received, in order, MAC prefixes taken off.
    std::vector<std::string> Received(const char* channel) const {
        std::vector<std::string> out;
        for (const auto& e : sim->transcript().entries()) {
            if (e.channel != channel)
                continue;
            std::string b = e.bytes;
            if (e.channel == "mac" && b.size() >= kMacPrefixLength)
                b.erase(0, kMacPrefixLength);
            out.push_back(b);
        }
        return out;
    }

    QString FilePath(const char* name) const { return dir.filePath(name); }
    void WriteFile(const char* name, const std::string& bytes) {
        QFile f(FilePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Gives an empty string when the file cannot be opened, so a file klvctl never wrote compares
    // unequal to the expected bytes.
    std::string ReadFile(const char* name) const {
        QFile f(FilePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    std::unique_ptr<klvsim::Simulator> sim;
    QStringList link;
    QTemporaryDir dir;
};

QJsonObject Json(const CtlRun& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

TEST_F(CtlE2E, ScanListsTheComPortAndEveryModuleThatAnswersTheDiscovery) {
    Start(2);
    // With --json, scan lists COM ports under "com" and discovered Ethernet modules under "mac".
    const CtlRun r = Ctl({"scan", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject j = Json(r);
    bool com3 = false;
    // COM3 must appear mapped to the simulator's pseudo-terminal path.
    for (const auto& e : j["com"].toArray())
        com3 |= e.toObject()["link"] == "COM3" &&
                e.toObject()["device"].toString() == sim->serialPath();
    EXPECT_TRUE(com3) << r.out;
    const QJsonArray mac = j["mac"].toArray();
    ASSERT_EQ(mac.size(), 2) << r.out;
    // Discovered modules come in the simulator's order, module 0 first.
    EXPECT_EQ(mac[0].toObject()["link"].toString(), MacLink(0));
    EXPECT_EQ(mac[1].toObject()["link"].toString(), MacLink(1));
}

TEST_F(CtlE2E, ReadShowsIdentityChannelsAndWatchdogAsJsonAndInWords) {
    Start(1);
    auto& serial = sim->serialModule()->state();
    serial.channels[2].Func() = cfOnDelay;
    serial.channels[2].InputMask() = 0x04;
    serial.channels[2].T1Value() = 25;
    serial.channels[2].T1Base() = tb100ms;
    // The watchdog is {time in tenths, output mask, ping}: 2.5 s on outputs 0 and 7.
    serial.watchdog = {25, 0x81, false};

    const CtlRun j = Ctl({"read", "COM3", "--json"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const QJsonObject o = Json(j);
    EXPECT_EQ(o["link"].toString(), "COM3");
    EXPECT_EQ(o["name"].toString(), "KLV Sim");
    EXPECT_EQ(o["model"].toString(), "KS-20L");
    EXPECT_EQ(o["module_number"].toString().size(), 12);
    EXPECT_EQ(o["watchdog"].toObject()["time_tenths"].toInt(), 25);
    // The mask 0x81 reads back as outputs 0 and 7.
    EXPECT_EQ(o["watchdog"].toObject()["outputs"].toArray(), (QJsonArray{0, 7}));
    const QJsonObject ch2 = o["channels"].toArray()[2].toObject();
    EXPECT_EQ(ch2["function"].toString(), "on-delay");
    // InputMask 0x04 has only bit 2 set, so the inputs list is [2].
    EXPECT_EQ(ch2["inputs"].toArray(), QJsonArray{2});

    // Without --json the Ethernet module is read as text; its default name and model differ from
    // the serial module's.
    const CtlRun w = Ctl({"read", MacLink(0)});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.out.find("Name:           KLV Net 1"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("Module:         KE-20L"), std::string::npos) << w.out;
}

TEST_F(CtlE2E, ASilentModuleEndsWithNoAnswerNamingLinkAndStep) {
    klvsim::ReplyFaults silent;
    silent.silent = true;
    Start(1, silent);
    // The same silent module is tried over serial, over IP at the loopback address and over MAC.
    for (const QString& target : {QString("COM3"), QString("ip:127.0.0.1"), MacLink(0)}) {
        const CtlRun r = Ctl({"read", target});
        // Exit code 3 for no answer, with the link and the step named on standard error and
        // nothing on standard output.
        EXPECT_EQ(r.exitCode, 3) << target.toStdString();
        EXPECT_NE(r.err.find(target.toStdString() + ": read: no answer"), std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty());
        // With --json the failure is a JSON object too.
        const CtlRun j = Ctl({"read", target, "--json"});
        EXPECT_EQ(j.exitCode, 3);
        const QJsonObject o = Json(j);
        EXPECT_EQ(o["exit_code"].toInt(), 3) << j.out;
        EXPECT_EQ(o["link"].toString(), target) << j.out;
        EXPECT_EQ(o["step"].toString(), "read") << j.out;
        EXPECT_EQ(o["message"].toString(), "no answer from the module") << j.out;
    }
    // The MAC connect's own wait (2 s) decides; no second wait follows it.
    QElapsedTimer took;
    took.start();
    // Real time, so the bound of 4.5 s is in wall-clock milliseconds.
    EXPECT_EQ(Ctl({"read", MacLink(0)}, true, true).exitCode, 3);
    EXPECT_LT(took.elapsed(), 4500);
}

TEST_F(CtlE2E, ClearWithAKeyLeavesDefaultsAndTheKeyOnlyClearKeepsTheChannels) {
    Start(0);
    auto& m = sim->serialModule()->state();
    m.channels[1].Func() = cfDirect;
    m.channels[1].InputMask() = 0x02;
    m.watchdog = {30, 0x01, false};

    // --key-only changes only the variant key; channel 1 keeps the setting made above.
    const CtlRun keyOnly = Ctl({"clear", "COM3", "--key", "SR0", "--key-only"});
    ASSERT_EQ(keyOnly.exitCode, 0) << keyOnly.err;
    EXPECT_EQ(m.variantKey, "SR0");
    EXPECT_EQ(m.channels[1].Func(), cfDirect);

    // A full clear with a key sets the key, puts back DefaultChannelBlock and sets the watchdog
    // time to 0.
    const CtlRun clear = Ctl({"clear", "COM3", "--key", "ER1", "--json"});
    ASSERT_EQ(clear.exitCode, 0) << clear.err;
    EXPECT_EQ(m.variantKey, "ER1");
    EXPECT_EQ(m.channels, DefaultChannelBlock());
    EXPECT_EQ(m.watchdog.WatchdogTime, 0);
    EXPECT_EQ(Json(clear)["watchdog"].toObject()["time_tenths"].toInt(), 0);
}

TEST_F(CtlE2E, WatchdogWithPingOverIpIsSentAndReadBack) {
    Start(1);
    // --time 2.5, outputs 0,7 and --ping must arrive as {25, 0x81, true}.
    const CtlRun r =
        Ctl({"watchdog", "ip:127.0.0.1", "--time", "2.5", "--outputs", "0,7", "--ping"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sim->netModule(0)->state().watchdog, (TWatchdogSetting{25, 0x81, true}));
    EXPECT_NE(r.out.find("Watchdog:       2.5 s, outputs 0,7, ping"), std::string::npos) << r.out;
}

TEST_F(CtlE2E, TelegramsWrittenFromAFileComeBackIntoAnother) {
    Start(1);
    // Slot 0 holds the 12 bytes 'A' to 'L'; slot 7 holds the single byte 0x1B, which the JSON
    // lists as 27.
    TTelegramTable table{};
    table[0].TelegramCount = 12;
    for (int i = 0; i < 12; ++i)
        table[0].TelegramData[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('A' + i);
    table[7].TelegramCount = 1;
    table[7].TelegramData[0] = 0x1B;
    WriteFile("out.bin", EncodeTelegramTable(table));

    // Written over MAC and read back over IP from the same Ethernet module, so the round trip
    // crosses both links.
    const CtlRun w = Ctl({"telegrams", MacLink(0), "write", FilePath("out.bin")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(sim->netModule(0)->state().telegrams, table);

    const CtlRun r = Ctl({"telegrams", "ip:127.0.0.1", "read", FilePath("back.bin"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The file read back must be byte for byte what EncodeTelegramTable gives for the table.
    EXPECT_EQ(ReadFile("back.bin"), EncodeTelegramTable(table));
    EXPECT_EQ(Json(r)["telegrams"].toArray()[7].toObject()["bytes"].toArray(), QJsonArray{27});
}

// A file that cannot be used is refused before the module hears anything.
TEST_F(CtlE2E, ABadFileEndsWithAFileErrorAndTheModuleHearsNothing) {
    Start(1);
    // A telegram file of 100 zero bytes and a hex file whose first record's byte count does not
    // match its data.
    WriteFile("short.bin", std::string(100, '\0'));
    WriteFile("bad.hex", ":100000000102\r\nnot a hex line\r\n");
    struct Case {
        QStringList args;
        const char* says;
    };
    // All five cases are file errors with exit code 4, whether or not the command needs a link at
    // all.
    const Case cases[] = {
        {{"telegrams", "COM3", "write", FilePath("short.bin")}, "is not a telegram file"},
        {{"telegrams", "COM3", "write", FilePath("missing.bin")}, "cannot read"},
        {{"firmware", "COM3", FilePath("bad.hex")},
         "line 1: byte count does not match the record's length: 16 / 1; nothing was sent"},
        {{"firmware", "--check", FilePath("bad.hex")}, "line 1: byte count does not match"},
        {{"firmware", "ip:127.0.0.1", FilePath("missing.hex")}, "cannot read"},
    };
    for (const Case& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, 4) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Neither the serial nor the IP channel received anything, because each file was refused
    // first.
    EXPECT_TRUE(Received("serial").empty());
    EXPECT_TRUE(Received("ip").empty());
}

TEST_F(CtlE2E, NetSendsSettingsUserAndPasswordWithoutShowingThePassword) {
    Start(1);
    // The trailing newline in the password file does not become part of the password stored in the
    // module.
    WriteFile("pw", "Geheim42\n");
    // Text and JSON output both leave the password out, on standard output and standard error
    // alike.
    for (const bool json : {false, true}) {
        QStringList args{"net",       MacLink(0), "--ip",  "10.0.0.7",        "--mask",
                         "255.0.0.0", "--user",   "admin", "--password-file", FilePath("pw")};
        if (json)
            args << "--json";
        const CtlRun r = Ctl(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& eth = sim->netModule(0)->state().ethernet;
        EXPECT_EQ(eth.Ip, (std::array<int, 4>{10, 0, 0, 7}));
        EXPECT_EQ(eth.NetMask, (std::array<int, 4>{255, 0, 0, 0}));
        EXPECT_EQ(eth.User, "admin");
        EXPECT_EQ(eth.Password, "Geheim42");
        EXPECT_EQ(r.out.find("Geheim42"), std::string::npos);
        EXPECT_EQ(r.err.find("Geheim42"), std::string::npos);
    }
    // Equal address and target: refused, nothing sent.
    const CtlRun same = Ctl({"net", MacLink(0), "--ip", "10.0.0.9", "--target", "10.0.0.9"});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(sim->netModule(0)->state().ethernet.Ip, (std::array<int, 4>{10, 0, 0, 7}));
}

TEST_F(CtlE2E, RefusedInputEndsBeforeAnythingIsSent) {
    Start(1);
    // A COM0 link, --password given on the command line and a misspelled option are each refused
    // with exit code 2.
    EXPECT_EQ(Ctl({"read", "COM0"}).exitCode, 2);
    EXPECT_EQ(Ctl({"net", MacLink(0), "--password", "x", "--ip", "10.0.0.7"}).exitCode, 2);
    EXPECT_EQ(Ctl({"read", "COM3", "--brodcast", "127.255.255.255"}).exitCode, 2);
    // Nothing reached the module over serial or MAC.
    EXPECT_TRUE(Received("serial").empty());
    EXPECT_TRUE(Received("mac").empty());
}

TEST_F(CtlE2E, FirmwareCheckPrintsWhatTheFileHoldsAndOpensNothing) {
    Start(0);
    WriteFile("app.hex", test::MakeHexFile(2048));
    // Without link options: the check only reads the file.
    const CtlRun r = Ctl({"firmware", "--check", FilePath("app.hex")}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The expected text comes from the same CheckHexFile and HexSummaryText that klvctl uses.
    const THexCheck check = CheckHexFile(test::MakeHexFile(2048));
    EXPECT_EQ(r.out,
              FilePath("app.hex").toStdString() + ": " + HexSummaryText(check.Summary) + "\n");
    EXPECT_NE(r.out.find("129 records, 2048 bytes, 0000-07FF"), std::string::npos);
    EXPECT_TRUE(Received("serial").empty());
}

// The parameter picks the link: 0 serial (COM3), 1 MAC, 2 IP.
class CtlFirmwareE2E : public CtlE2E, public ::testing::WithParamInterface<int> {};

// A module that waits in its boot loader (a download was cut off) answers no
// read; klvctl finds the boot loader, loads the file and reads the module,
// which runs its firmware again.
TEST_P(CtlFirmwareE2E, AModuleLeftInItsBootLoaderIsLoadedAgain) {
    // Every module starts in its boot loader; m below is the one the chosen link reaches.
    Start(1, {}, true);
    WriteFile("app.hex", test::MakeHexFile(2048));
    const QString target = GetParam() == 0 ? "COM3" : GetParam() == 1 ? MacLink(0) : "ip:127.0.0.1";
    const CtlRun r = Ctl({"firmware", target, FilePath("app.hex")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    klvsim::ModuleEngine& m = GetParam() == 0 ? *sim->serialModule() : *sim->netModule(0);
    // After the load, the module has complete firmware and took all 2048 data bytes of the file.
    EXPECT_TRUE(m.firmwareComplete());
    EXPECT_EQ(m.loaderStats().dataBytes, 2048u);
    EXPECT_NE(r.err.find("looking for its boot loader"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Module number:"), std::string::npos) << r.out;
}

TEST_P(CtlFirmwareE2E, AHexFileIsLoadedOverEachLinkAndTheModuleReadAfterwards) {
    Start(1);
    const std::string hex = test::MakeHexFile(2048);
    WriteFile("app.hex", hex);
    const QString target = GetParam() == 0 ? "COM3" : GetParam() == 1 ? MacLink(0) : "ip:127.0.0.1";
    const CtlRun r = Ctl({"firmware", target, FilePath("app.hex")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    klvsim::ModuleEngine& m = GetParam() == 0 ? *sim->serialModule() : *sim->netModule(0);
    // The loader saw the file's end and all 2048 data bytes.
    EXPECT_TRUE(m.loaderStats().endSeen);
    EXPECT_EQ(m.loaderStats().dataBytes, 2048u);
    EXPECT_NE(r.out.find("loaded (129 lines)"), std::string::npos) << r.out;
    // The module is read after the load, which prints its module number.
    EXPECT_NE(r.out.find("Module number:"), std::string::npos) << r.out;
}

// The names are added to each test name, so a failure shows which link it happened on.
INSTANTIATE_TEST_SUITE_P(
    Links, CtlFirmwareE2E, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& i) {
        return std::string(i.param == 0 ? "Serial" : i.param == 1 ? "Mac" : "Ip");
    });

// Ctrl-C during a download: klvctl stops before the next line, says that the
// module waits in its boot loader and how to finish; the same command does.
TEST_F(CtlE2E, CtrlCDuringAFirmwareDownloadSaysHowToFinishIt) {
    Start(0);
    // A file of 4096 bytes, so there are lines left to send after the third one.
    WriteFile("app.hex", test::MakeHexFile(4096));
    klvsim::ModuleEngine& m = *sim->serialModule();
    // SIGINT goes out once the boot loader has accepted three lines.
    const CtlRun r = CtlInterrupted({"firmware", "COM3", FilePath("app.hex")},
                                    [&] { return m.loaderStats().linesAccepted >= 3; });
    // Exit code 6 for an interrupt. The firmware is incomplete, and fewer than 257 lines were
    // accepted.
    EXPECT_EQ(r.exitCode, 6) << r.err;
    EXPECT_FALSE(m.firmwareComplete());
    EXPECT_LT(m.loaderStats().linesAccepted, 257);
    EXPECT_NE(r.err.find("COM3: firmware: the download stopped at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the module waits in its boot loader without complete firmware; run the "
                         "same firmware command again to load the file"),
              std::string::npos)
        << r.err;

    // The same command run again loads the file completely.
    const CtlRun again = Ctl({"firmware", "COM3", FilePath("app.hex")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(m.firmwareComplete());
}

// Ctrl-C between the interface settings: the user went out, the password
// and the addresses did not; the report names them without the password.
TEST_F(CtlE2E, CtrlCDuringNetNamesTheSettingsSentAndNeverThePassword) {
    Start(1);
    WriteFile("pw", "Geheim42\n");
    // Counts as sent once any MAC command starting with 'a' has arrived; the signal goes out at
    // that moment.
    const auto userSent = [this] {
        for (const std::string& b : Received("mac"))
            if (!b.empty() && b[0] == 'a')
                return true;
        return false;
    };
    // Captured before the run, so the checks below can show that the password and the address
    // stayed as they were.
    const auto& eth = sim->netModule(0)->state().ethernet;
    const std::string passwordBefore = eth.Password;
    const std::array<int, 4> ipBefore = eth.Ip;
    const CtlRun r = CtlInterrupted({"net", MacLink(0), "--user", "admin", "--password-file",
                                     FilePath("pw"), "--ip", "10.0.0.7", "--json"},
                                    userSent);
    EXPECT_EQ(r.exitCode, 6) << r.err;
    EXPECT_EQ(eth.User, "admin");
    EXPECT_EQ(eth.Password, passwordBefore);
    EXPECT_EQ(eth.Ip, ipBefore);
    EXPECT_NE(r.err.find(": net: reached the module: user\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": net: not sent: password, addresses\n"), std::string::npos) << r.err;
    const QJsonObject o = Json(r);
    EXPECT_EQ(o["exit_code"].toInt(), 6) << r.out;
    // The JSON lists what was not sent, in the order of the report on standard error.
    EXPECT_EQ(o["not_sent"].toArray(), (QJsonArray{"password", "addresses"})) << r.out;
    EXPECT_TRUE(o["read_back"].toBool()) << r.out;
    EXPECT_EQ(r.out.find("Geheim42"), std::string::npos);
    EXPECT_EQ(r.err.find("Geheim42"), std::string::npos);
}

TEST_F(CtlE2E, ABootLoaderThatNeverAnswersEndsWithNoAnswer) {
    Start(0);
    // The module's boot loader never answers, so the download cannot start.
    sim->serialModule()->settings().loaderFault = klvsim::LoaderFault::NoLoader;
    WriteFile("app.hex", test::MakeHexFile(64));
    const CtlRun r = Ctl({"firmware", "COM3", FilePath("app.hex")});
    // Exit code 3, with the link, the step and the boot loader named.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("COM3: firmware: the boot loader did not answer"), std::string::npos)
        << r.err;
}

// The golden file of a production line: a configuration written to a module
// and verified, over each link.
TEST_F(CtlE2E, WriteWithVerifyPutsTheFileIntoTheModule) {
    Start(1);
    // Name, channel 2 and channel 1's Extra differ from the defaults, so the write changes all
    // three.
    TConfigFileRec golden = DefaultConfigFileRec();
    golden.ModuleName = "Linie 4";
    golden.Channels[2].Func() = cfOnDelay;
    golden.Channels[2].InputMask() = 0x05;
    golden.Channels[2].T1Value() = 25;
    golden.Channels[2].T1Base() = tb100ms;
    golden.Channels[1].Extra() = 3; // the automatic message interval "1sec"
    WriteFile("golden.cfg", EncodeConfigFile(golden));

    // The same file goes over serial and over MAC, each write verified.
    for (const QString& target : {QString("COM3"), MacLink(0)}) {
        const CtlRun r = Ctl({"write", target, FilePath("golden.cfg"), "--verify"});
        ASSERT_EQ(r.exitCode, 0) << target.toStdString() << ": " << r.err;
        const auto& m =
            target == "COM3" ? sim->serialModule()->state() : sim->netModule(0)->state();
        EXPECT_EQ(m.channels, golden.Channels) << target.toStdString();
        EXPECT_EQ(m.name, "Linie 4");
        EXPECT_NE(r.out.find("Verified"), std::string::npos) << r.out;
    }
    // --name wins over the file's name.
    const CtlRun named = Ctl({"write", "ip:127.0.0.1", FilePath("golden.cfg"), "--name", "Band 7"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(sim->netModule(0)->state().name, "Band 7");
}

// Ctrl-C during a write over each kind of link: klvctl stops between two
// commands, names what reached the module and prints what the module holds
// (it holds just that); a second Ctrl-C ends klvctl at once.
TEST_F(CtlE2E, CtrlCDuringAWriteStopsBetweenTwoCommandsAndASecondEndsAtOnce) {
    Start(1);
    TConfigFileRec golden = DefaultConfigFileRec();
    golden.ModuleName = "Band 9";
    // Each channel i gets input mask bit i (1 << i), so every channel differs from the default and
    // from the others.
    for (int i = 0; i < kChannelCount; ++i) {
        golden.Channels[static_cast<std::size_t>(i)].Func() = cfDirect;
        golden.Channels[static_cast<std::size_t>(i)].InputMask() =
            static_cast<std::uint8_t>(1u << i);
    }
    WriteFile("golden.cfg", EncodeConfigFile(golden));
    // Counts the z commands received on one channel: one per channel written.
    const auto channelWrites = [this](const char* channel) {
        int n = 0;
        for (const std::string& b : Received(channel))
            n += !b.empty() && b[0] == 'z';
        return n;
    };
    // The transcript keeps growing across both targets; writesBefore and before are taken again
    // for each target.
    for (const QString& target : {QString("COM3"), MacLink(0)}) {
        SCOPED_TRACE(target.toStdString());
        const char* channel = target == "COM3" ? "serial" : "mac";
        const auto& m =
            target == "COM3" ? sim->serialModule()->state() : sim->netModule(0)->state();
        const TChannelBlock before = m.channels;
        const int writesBefore = channelWrites(channel);
        const CtlRun r = CtlInterrupted({"write", target, FilePath("golden.cfg")},
                                        [&] { return channelWrites(channel) >= writesBefore + 2; });
        EXPECT_EQ(r.exitCode, 6) << r.err;
        EXPECT_NE(r.err.find(target.toStdString() + ": SIGINT: stopping between two commands"),
                  std::string::npos)
            << r.err;
        // The name goes out before the channels, so name, A0 and A1 are always the first to reach
        // the module.
        EXPECT_NE(r.err.find(": write: reached the module: name, A0, A1"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("restart\n"), std::string::npos) << r.err; // among those not sent
        // What the module holds is what went out, and what klvctl printed.
        const int written = channelWrites(channel) - writesBefore;
        EXPECT_GE(written, 2);
        EXPECT_LT(written, kChannelCount);
        EXPECT_EQ(m.name, "Band 9");
        for (int i = 0; i < kChannelCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Channels below the count written hold the file's values; the rest keep what the
            // module had before.
            EXPECT_EQ(m.channels[k], i < written ? golden.Channels[k] : before[k]) << i;
        }
        EXPECT_NE(r.out.find("Name:           Band 9"), std::string::npos) << r.out;
    }

    // The first signal while the module restarts (the longest wait), the
    // second as soon as klvctl said it took the first.
    const auto restarts = [this] {
        int n = 0;
        for (const std::string& b : Received("serial"))
            n += !b.empty() && b[0] == 'X';
        return n;
    };
    // Restarts are counted on the serial channel only, because the second part writes to COM3.
    const int restartsBefore = restarts();
    const CtlRun killed = CtlInterrupted(
        {"write", "COM3", FilePath("golden.cfg")}, [&] { return restarts() > restartsBefore; },
        true);
    // RunCtl reports -1 when klvctl ends on the second signal rather than with an exit code of its
    // own.
    EXPECT_EQ(killed.exitCode, -1) << "ended by the second signal: " << killed.err;
    // Ended at once, klvctl printed no report of what reached the module.
    EXPECT_EQ(killed.err.find("reached the module"), std::string::npos) << killed.err;
}

// What a production technician gets wrong, and what klvctl answers: the
// message names the fault, the exit code its kind.
TEST_F(CtlE2E, MistakesAreNamedWithTheExitCodeOfTheirKind) {
    Start(1);
    WriteFile("pw17", "seventeen-letters\n");
    WriteFile("empty.pw", "\n");
    struct Case {
        QStringList args;
        int code;
        std::string says; // on standard error, or with --help on standard output
    };
    // Password file errors are file errors (4); wrong links, missing arguments and misspellings
    // are refused arguments (2); --help succeeds (0).
    const Case cases[] = {
        {{"net", MacLink(0), "--password-file", FilePath("pw17")},
         4,
         "the password file must hold a password of 1 to 16 characters"},
        {{"net", MacLink(0), "--password-file", FilePath("empty.pw")}, 4, "the password file"},
        {{"net", MacLink(0), "--password-file", FilePath("none.pw")}, 4, "cannot read"},
        {{"read", sim->serialPath()},
         2,
         sim->serialPath().toStdString() + " is COM3: give COM3 as LINK"},
        {{"read", "/dev/klv-nothing-here"}, 2, "=/dev/klv-nothing-here and COM"},
        {{"telegrams", "COM3", "read"},
         2,
         "telegrams: FILE is missing (klvctl telegrams LINK read|write FILE)"},
        {{"raed", "COM3"}, 2, "unknown command: raed (did you mean read?)"},
        {{"read", "COM3", "--jsno"}, 2, "(did you mean --json?)"},
        {{"read", "--help"},
         0,
         "usage: klvctl [link options] read LINK [--json] [--save FILE.cfg]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        // Messages are looked for on standard output when the case succeeds and on standard error
        // otherwise.
        EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    // The help of one command is that command's only.
    const CtlRun help = Ctl({"read", "--help"});
    // The help for read must not mention the write command.
    EXPECT_EQ(help.out.find("write LINK"), std::string::npos) << help.out;
    // Refused with --json: a JSON object too.
    const CtlRun refused = Ctl({"read", "COM0", "--json"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(Json(refused)["exit_code"].toInt(), 2) << refused.out;
    // A refusal with --json names "arguments" as its step.
    EXPECT_EQ(Json(refused)["step"].toString(), "arguments") << refused.out;
    EXPECT_TRUE(Received("mac").empty());
    EXPECT_TRUE(Received("serial").empty());
}

// A module that does not take a value: its channel 3 stays as it was.
TEST_F(CtlE2E, VerifyFailsNamingTheChannelTheModuleDidNotTake) {
    Start(0);
    klvsim::ModuleEngine& module = *sim->serialModule();
    const TChannelRec kept = module.state().channels[3];
    // After every handled message channel 3 is put back, so the module never keeps a write to it.
    // The connection stays for the rest of the test.
    QObject::connect(sim.get(), &klvsim::Simulator::messageHandled,
                     [&] { module.state().channels[3] = kept; });
    TConfigFileRec golden = DefaultConfigFileRec();
    golden.Channels[3].Func() = cfDirect;
    golden.Channels[3].InputMask() = 0x08;
    golden.Channels[5].Func() = cfDirect;
    golden.Channels[5].InputMask() = 0x20;
    WriteFile("golden.cfg", EncodeConfigFile(golden));

    const CtlRun r = Ctl({"write", "COM3", FilePath("golden.cfg"), "--verify"});
    // Verify fails with exit code 5 and names only A3, since A5 reached the module.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("COM3: verify: A3: module holds none"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("A5"), std::string::npos) << r.err;
    EXPECT_EQ(module.state().channels[5], golden.Channels[5]);
    // Without --verify the same write ends well: nothing is compared.
    EXPECT_EQ(Ctl({"write", "COM3", FilePath("golden.cfg")}).exitCode, 0);
}

TEST_F(CtlE2E, ReadSaveWritesAConfigurationFileThatAnotherModuleTakes) {
    Start(2);
    auto& source = sim->netModule(0)->state();
    source.channels[6].Func() = cfOffDelay;
    source.channels[6].InputMask() = 0x40;
    source.channels[6].T1Value() = 3;
    source.channels[6].T1Base() = tbMin;
    // --save writes the module as it was read into a configuration file.
    const CtlRun saved = Ctl({"read", MacLink(0), "--save", FilePath("saved.cfg")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The saved file must decode and hold the source module's channels and name.
    const auto rec = DecodeConfigFile(ReadFile("saved.cfg"));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Channels, source.channels);
    EXPECT_EQ(rec->ModuleName, source.name);

    // The saved file is written to the second module with verify, so the file read from one module
    // is taken by another.
    const CtlRun w = Ctl({"write", MacLink(1), FilePath("saved.cfg"), "--verify", "--json"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(sim->netModule(1)->state().channels, source.channels);
    EXPECT_TRUE(Json(w)["verified"].toBool());

    // A file of zero bytes of this length is refused as not a configuration file (exit code 4).
    WriteFile("short.cfg", std::string(984, '\0'));
    const CtlRun bad = Ctl({"write", MacLink(1), FilePath("short.cfg")});
    EXPECT_EQ(bad.exitCode, 4);
    EXPECT_NE(bad.err.find("is not a configuration file"), std::string::npos) << bad.err;
}

// The report prints the window's texts in the chosen language (German
// without --lang, as the program starts), not the message ids.
TEST_F(CtlE2E, ReportOfAConfigurationFileIsAPdfFileWithoutAWindow) {
    TConfigFileRec rec = DefaultConfigFileRec();
    // The name is stored in Windows-1252; the PDF text below must show the euro sign as UTF-8.
    rec.ModuleName = "Linie 4 \x80"; // the euro sign in Windows-1252
    rec.Channels[0].Func() = cfDirect;
    rec.Channels[0].InputMask() = 0x01;
    rec.Channels[1].Func() = cfOnDelay;
    WriteFile("plant.cfg", EncodeConfigFile(rec));
    // shown holds the texts each language must print; notShown holds the ASCII spellings and
    // other-language texts that must not appear.
    const struct {
        QStringList lang;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    } cases[] = {
        {{},
         {"\xC3\x9C"
          "berwachung",
          "Einschaltverz\xC3\xB6gerung", "Anschlussbelegung"},
         {"Ueberwachung", "Einschaltverzoegerung", "Monitoring"}},
        {{"--lang", "de"},
         {"\xC3\x9C"
          "berwachung"},
         {"Ueberwachung"}},
        {{"--lang", "en"},
         {"Monitoring", "On-delay", "Terminal assignment", "Module name"},
         {"\xC3\x9C"
          "berwachung",
          "Ueberwachung", "Einschaltverz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.join(' ').toStdString());
        // Removes the last PDF, so a run that writes nothing cannot pass on an earlier file.
        QFile::remove(FilePath("plant.pdf"));
        // Without link options: the report only reads the file.
        const CtlRun r = Ctl(
            QStringList{"report", FilePath("plant.cfg"), "--pdf", FilePath("plant.pdf")} + c.lang,
            false);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFile("plant.pdf").substr(0, 5), "%PDF-");
        QProcess pdftotext;
        // pdftotext with "-" as the output file prints the text to standard output; it gets up to
        // 60 s.
        pdftotext.start(QStringLiteral("pdftotext"), {FilePath("plant.pdf"), QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        const std::string text = pdftotext.readAllStandardOutput().toStdString();
        EXPECT_NE(text.find("Linie 4 \xE2\x82\xAC"), std::string::npos) << text;
        for (const std::string& t : c.shown)
            EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
        for (const std::string& t : c.notShown)
            EXPECT_EQ(text.find(t), std::string::npos) << t << "\n" << text;
    }

    // A missing configuration file ends with exit code 4, and no PDF is created.
    const CtlRun bad = Ctl({"report", FilePath("missing.cfg"), "--pdf", FilePath("x.pdf")}, false);
    EXPECT_EQ(bad.exitCode, 4);
    EXPECT_FALSE(QFile::exists(FilePath("x.pdf")));
}

} // namespace
