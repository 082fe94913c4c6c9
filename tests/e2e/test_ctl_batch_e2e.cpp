// klvctl diff, apply and batch as processes against klvsim in this test:
// serial modules on pseudo-terminals, Ethernet modules on loopback UDP with
// ports of the test's own, the loopback broadcast address; klvctl's clock as
// fast as the test clock (KLV_TEST_TIME_SCALE), klvsim's timings to match.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <map>

#include "files/config_file.h"
#include "support/ctl_process.h"
#include "support/sim_rig.h"

using namespace klv;

namespace {

using test::CtlRun;

// Gives the text klvsim shows for a module's MAC; with "mac:" in front it is the LINK klvctl takes
// and the link name its results report.
QString MacText(const klvsim::ModuleEngine& m) {
    return QString::fromStdString(klvsim::MacMenuText(m.state().mac));
}

// Reads klvctl's standard output as one JSON object. Output that is not a JSON object gives an
// empty QJsonObject, so the field checks fail instead of crashing.
QJsonObject Json(const CtlRun& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// Each test owns its simulators, the link options put in front of every klvctl command and a
// temporary directory for the files it writes, which QTemporaryDir removes with the fixture.
class CtlBatchE2E : public ::testing::Test {
  protected:
    // QCoreApplication keeps references to argc and argv, so both are static and outlive it. The
    // instance check makes sure only one application object is created when another suite in the
    // same binary made one first.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_ctl_batch_e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Keeps each simulator behind a unique_ptr, so the returned reference stays valid when later
    // calls grow the vector. EXPECT rather than ASSERT is used because gtest's fatal assertions
    // only work in void functions: a failed start is recorded and the test goes on.
    klvsim::Simulator& Start(klvsim::SimOptions o) {
        sims.push_back(std::make_unique<klvsim::Simulator>(o));
        QString error;
        EXPECT_TRUE(sims.back()->start(&error)) << error.toStdString();
        return *sims.back();
    }

    // interruptWhen: polled while klvctl runs; the first time it holds,
    // klvctl gets a SIGINT, as from Ctrl-C.
    CtlRun Ctl(const QStringList& args, std::function<bool()> interruptWhen = {}) {
        // Only the poll hook is set; without interruptWhen klvctl runs to its end undisturbed.
        test::CtlHooks hooks;
        // The condition may keep holding on later polls; sent makes sure only one SIGINT goes out.
        bool sent = false;
        if (interruptWhen)
            hooks.poll = [&](QProcess& p) {
                if (!sent && interruptWhen()) {
                    sent = true;
                    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
                }
            };
        // The link options come first, so they stand before the command and its own arguments.
        return test::RunCtl(link + args, test::CtlEnvironment(), hooks);
    }

    QString FilePath(const QString& name) const { return dir.filePath(name); }
    // A failed open ends only this helper, as a gtest fatal assertion does in a helper; the caller
    // goes on and later checks on the file fail.
    void WriteFile(const QString& name, const std::string& bytes) {
        QFile f(FilePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Simulators of one test stay alive until the fixture ends, so their ports and
    // pseudo-terminals answer every klvctl run in the test.
    std::vector<std::unique_ptr<klvsim::Simulator>> sims;
    QStringList link;
    QTemporaryDir dir;
};

// The commands a module heard from the transcript's entry `from` on, MAC
// prefixes and CRs taken off.
std::vector<std::string> HeardSince(const klvsim::Simulator& sim, std::size_t from) {
    // Entries of every channel are taken (serial, MAC and IP alike), from index from to the end.
    // For example, a MAC entry "<prefix>z...\r" becomes "z...".
    std::vector<std::string> out;
    const auto& e = sim.transcript().entries();
    for (std::size_t i = from; i < e.size(); ++i) {
        std::string b = e[i].bytes;
        // The prefix is cut only when the entry is at least that long; shorter MAC entries are
        // kept whole.
        if (e[i].channel == "mac" && b.size() >= kMacPrefixLength)
            b.erase(0, kMacPrefixLength);
        if (!b.empty() && b.back() == '\r')
            b.pop_back();
        out.push_back(b);
    }
    return out;
}

// Counts the entries whose first byte is command; empty entries never count.
int Count(const std::vector<std::string>& heard, char command) {
    int n = 0;
    for (const auto& h : heard)
        n += !h.empty() && h[0] == command ? 1 : 0;
    return n;
}

TEST_F(CtlBatchE2E, DiffAndApplyWriteOnlyWhatDiffersAndASecondApplyNothing) {
    // One serial module and one Ethernet module, both used as targets below with the same cases.
    auto o = test::SimWithFreePorts(true, 1);
    klvsim::Simulator& sim = Start(o);
    // "--com 3=path" makes COM3 the simulator's pseudo-terminal; the three ports point the MAC and
    // IP links at this simulator.
    link = {"--broadcast",
            "127.255.255.255",
            "--discovery-port",
            QString::number(sim.discoveryPort()),
            "--mac-port",
            QString::number(sim.macPort()),
            "--ip-port",
            QString::number(sim.ipPort()),
            "--com",
            "3=" + sim.serialPath()};

    // The file differs from the defaults in its name, in channel 2 and in channel 1's Extra, which
    // diff reports as the automatic message interval.
    TConfigFileRec file = DefaultConfigFileRec();
    file.ModuleName = "Linie 4";
    file.Channels[2].Func() = cfOnDelay;
    file.Channels[2].InputMask() = 0x05;
    file.Channels[2].T1Value() = 25;
    file.Channels[1].Extra() = 3;
    WriteFile("golden.cfg", EncodeConfigFile(file));

    struct Case {
        const char* what;
        std::function<void(klvsim::ModuleState&)> setUp; // from a module that holds the file
        QStringList options;
        std::vector<std::string> fields; // what diff names
        int applyCode;
        const char* result; // apply's "result"; "" when it fails
        int wholeWrites;    // z commands heard: 8 for the whole sequence
        int nameWrites;     // n commands heard
    };
    // Each setUp starts from a module that already holds the file (it is reset below) and changes
    // only what the case is about.
    const std::vector<Case> cases = {
        {"equal", [](auto&) {}, {}, {}, 0, "unchanged", 0, 0},
        {"one channel",
         [](klvsim::ModuleState& m) {
             m.channels[5].Func() = cfDirect;
             m.channels[5].InputMask() = 0x20;
         },
         {},
         {"A5 function", "A5 inputs"},
         0,
         "changed",
         8,
         1},
        {"the interval",
         [](klvsim::ModuleState& m) { m.channels[1].Extra() = 0; },
         {},
         {"automatic message interval"},
         0,
         "changed",
         8,
         1},
        {"only the name",
         [](klvsim::ModuleState& m) { m.name = "KLV Sim"; },
         {},
         {"name"},
         0,
         "changed",
         0,
         1},
        // Nothing is written to a module that cannot take all of it, not
        // even the name.
        {"a module without the watchdog",
         [](klvsim::ModuleState& m) {
             // Old firmware together with the --time option: diff names the watchdog as a
             // difference, and apply refuses the whole write with exit code 1.
             m.firmware = "V1.05";
             m.name = "KLV Sim";
         },
         {"--time", "2.5"},
         {"name", "watchdog"},
         1,
         "",
         0,
         0},
    };
    // The same cases run over the serial link and over the MAC link of the Ethernet module.
    for (const QString& target : {QString("COM3"), "mac:" + MacText(*sim.netModule(0))}) {
        klvsim::ModuleEngine& module = target == "COM3" ? *sim.serialModule() : *sim.netModule(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(target.toStdString() + ": " + c.what);
            klvsim::ModuleState& m = module.state();
            // Resetting the module before each case keeps a case from depending on what the
            // previous case's apply left behind.
            m.firmware = "V2.17";
            m.name = "Linie 4";
            m.channels = file.Channels;
            c.setUp(m);

            const CtlRun diff =
                Ctl(QStringList{"diff", target, FilePath("golden.cfg"), "--json"} + c.options);
            // Diff exits 0 when nothing differs and 5 when it names differences.
            ASSERT_EQ(diff.exitCode, c.fields.empty() ? 0 : 5) << diff.err;
            std::vector<std::string> fields;
            for (const auto& d : Json(diff)["differences"].toArray())
                fields.push_back(d.toObject()["field"].toString().toStdString());
            EXPECT_EQ(fields, c.fields) << diff.out;

            // The mark keeps the commands heard during diff out of apply's counts.
            const std::size_t mark = sim.transcript().entries().size();
            const CtlRun apply =
                Ctl(QStringList{"apply", target, FilePath("golden.cfg"), "--json"} + c.options);
            ASSERT_EQ(apply.exitCode, c.applyCode) << apply.err;
            const auto heard = HeardSince(sim, mark);
            // Any channel difference gives the whole sequence of 8 z commands, even when just one
            // channel differs; a name alone gives one n and no z.
            EXPECT_EQ(Count(heard, 'z'), c.wholeWrites);
            EXPECT_EQ(Count(heard, 'n'), c.nameWrites);
            EXPECT_EQ(Count(heard, 'd'), 0);
            // The refused case writes nothing; there is no JSON result and no second apply to
            // check.
            if (c.applyCode != 0) {
                EXPECT_NE(apply.err.find("no communication watchdog; nothing was written"),
                          std::string::npos)
                    << apply.err;
                continue;
            }
            EXPECT_EQ(Json(apply)["result"].toString(), c.result) << apply.out;
            EXPECT_TRUE(Json(apply)["verified"].toBool());
            // After the apply the module holds the file's name and every one of its channels.
            EXPECT_EQ(m.name, "Linie 4");
            EXPECT_EQ(m.channels, file.Channels);

            // Again: the module holds the file, nothing goes out but the read.
            const std::size_t again = sim.transcript().entries().size();
            const CtlRun second = Ctl({"apply", target, FilePath("golden.cfg")});
            ASSERT_EQ(second.exitCode, 0) << second.err;
            EXPECT_NE(second.out.find(": unchanged"), std::string::npos) << second.out;
            // Every command heard must be one of the read's three letters; any write would show
            // here.
            for (const auto& h : HeardSince(sim, again))
                EXPECT_TRUE(h == "Q" || h == "C" || h == "F") << h;
        }
    }
}

TEST_F(CtlBatchE2E, ApplyWithTheWatchdogSetsItAndReadsItBack) {
    // A serial module only, so the link needs no network ports.
    klvsim::Simulator& sim = Start(test::SimWithFreePorts(true, 0));
    link = {"--broadcast", "127.255.255.255", "--com", "3=" + sim.serialPath()};
    TConfigFileRec file = DefaultConfigFileRec();
    // The file's name is the module's own, so only the watchdog options make the module differ.
    file.ModuleName = sim.serialModule()->state().name;
    WriteFile("plain.cfg", EncodeConfigFile(file));
    const CtlRun r =
        Ctl({"apply", "COM3", FilePath("plain.cfg"), "--time", "2.5", "--outputs", "0,7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("changed (module"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("watchdog"), std::string::npos) << r.out;
    const auto& wd = sim.serialModule()->state().watchdog;
    // --time 2.5 is stored in tenths of a second: 25.
    EXPECT_EQ(wd.WatchdogTime, 25);
    // --outputs 0,7 sets bits 0 and 7: 0x01 | 0x80 = 0x81.
    EXPECT_EQ(wd.WatchdogOutputs, 0x81);
    // With the watchdog now set, a diff using the same options finds nothing (exit 0).
    EXPECT_EQ(
        Ctl({"diff", "COM3", FilePath("plain.cfg"), "--time", "2.5", "--outputs", "0,7"}).exitCode,
        0);
}

// 50 Ethernet modules (48 on the MAC link of one simulator, 2 on the IP link
// at addresses of their own) and 4 serial modules, of which one never answers
// and one falls silent after its first read; each module gets a name of its
// own, so a reply that reached the wrong module's operation would show.
TEST_F(CtlBatchE2E, BatchOverFiftyEthernetAndFourSerialModulesWithTwoFaultyOnes) {
    constexpr int kMacModules = 48;
    // 48 Ethernet modules on the MAC link and no serial module.
    klvsim::Simulator& macSim = Start(test::SimWithFreePorts(false, kMacModules));
    // The two IP simulators share one port, which works because each is bound to its own loopback
    // address.
    const quint16 ipPort = test::FreeUdpPort();
    std::vector<klvsim::Simulator*> ipSims;
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        auto o = test::SimWithFreePorts(false, 1);
        o.bindAddress = QHostAddress(QString::fromLatin1(address));
        o.autoBroadcast = false; // the MAC port's broadcasts are the other simulator's
        o.ipPort = ipPort;
        ipSims.push_back(&Start(o));
    }
    std::vector<klvsim::Simulator*> serialSims;
    // Four serial simulators become COM11 to COM14: index 1 (COM12) never answers, index 3 (COM14)
    // stops after its first read.
    for (int i = 0; i < 4; ++i) {
        auto o = test::SimWithFreePorts(true, 0);
        if (i == 1)
            o.faults.silent = true;
        if (i == 3)
            o.faults.silentAfter = 13; // the first read's replies, U to S
        serialSims.push_back(&Start(o));
    }
    // Builds "11=path0,12=path1,13=path2,14=path3": the comma goes before every entry but the
    // first.
    QString comMap;
    for (int i = 0; i < 4; ++i)
        comMap += QString("%1%2=%3").arg(i ? "," : "").arg(11 + i).arg(serialSims[i]->serialPath());
    link = {"--broadcast",
            "127.255.255.255",
            "--discovery-port",
            QString::number(macSim.discoveryPort()),
            "--mac-port",
            QString::number(macSim.macPort()),
            "--ip-port",
            QString::number(ipPort),
            "--com",
            comMap};

    TConfigFileRec file = DefaultConfigFileRec();
    file.ModuleName = "Linie 4";
    file.Channels[6].Func() = cfOffDelay;
    file.Channels[6].InputMask() = 0x40;
    file.Channels[6].T1Value() = 3;
    file.Channels[6].T1Base() = tbMin;
    WriteFile("golden.cfg", EncodeConfigFile(file));
    // Each line names its module differently, so a mix-up between modules shows in the names they
    // end up holding.
    std::string inventory = "link,file,name\n";
    // Maps each link text back to the simulated module, for checking results by their "link"
    // field.
    std::map<std::string, klvsim::ModuleEngine*> modules; // link -> module
    for (int i = 0; i < kMacModules; ++i) {
        const std::string l = "mac:" + MacText(*macSim.netModule(i)).toStdString();
        modules[l] = macSim.netModule(i);
        inventory += l + ",golden.cfg,Station " + std::to_string(i) + "\n";
    }
    for (std::size_t i = 0; i < ipSims.size(); ++i) {
        const std::string l = "ip:127.0.0." + std::to_string(i + 2);
        modules[l] = ipSims[i]->netModule(0);
        inventory += l + ",golden.cfg,IP " + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 4; ++i) {
        const std::string l = "COM" + std::to_string(11 + i);
        modules[l] = serialSims[static_cast<std::size_t>(i)]->serialModule();
        inventory += l + ",golden.cfg,Serial " + std::to_string(i) + "\n";
    }
    // The first module already holds its file: it stays unchanged.
    macSim.netModule(0)->state().channels = file.Channels;
    macSim.netModule(0)->state().name = "Station 0";
    WriteFile("line4.csv", inventory);

    // Exit code 1 for the batch as a whole, since two modules fail.
    const CtlRun r = Ctl({"batch", FilePath("line4.csv"), "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const QJsonObject j = Json(r);
    const QJsonArray results = j["modules"].toArray();
    // 48 MAC + 2 IP + 4 serial = 54 results.
    ASSERT_EQ(results.size(), 54) << r.out << r.err;
    std::map<std::string, std::string> verdicts;
    for (const auto& v : results) {
        const QJsonObject m = v.toObject();
        const std::string l = m["link"].toString().toStdString();
        verdicts[l] = m["verdict"].toString().toStdString();
        // at() throws for a link that is not in the inventory, and gtest reports that as a failure
        // of the test.
        klvsim::ModuleEngine* module = modules.at(l);
        // The silent module and the one that stops answering both fail with exit code 3 and "no
        // answer".
        if (l == "COM12" || l == "COM14") {
            EXPECT_EQ(verdicts[l], "failed") << l;
            EXPECT_EQ(m["exit_code"].toInt(), 3) << l;
            EXPECT_NE(m["message"].toString().indexOf("no answer"), -1) << l;
            continue;
        }
        // Each module holds the file under the name of its own line.
        const std::string name = m["after"]["name"].toString().toStdString();
        EXPECT_EQ(module->state().name, name) << l;
        EXPECT_EQ(module->state().channels, file.Channels) << l;
        // The module number reported must be the one ModuleNumber derives from the module's serial
        // bytes.
        TModuleIdentity id;
        id.SerialBytes = module->state().serial;
        EXPECT_EQ(m["module_number"].toString().toStdString(), ModuleNumber(id)) << l;
        EXPECT_TRUE(m["after"]["differences"].toArray().isEmpty()) << l;
        EXPECT_GT(m["milliseconds"].toInt(), 0) << l;
        // Only the first MAC module was set up to hold its file already; every other module that
        // answered is "changed".
        EXPECT_EQ(verdicts[l], l == "mac:" + MacText(*macSim.netModule(0)).toStdString()
                                   ? "unchanged"
                                   : "changed")
            << l;
    }
    // Spot checks on the last MAC module and the second IP module, which the loop above sees only
    // through the JSON.
    EXPECT_EQ(modules.at("mac:" + MacText(*macSim.netModule(47)).toStdString())->state().name,
              "Station 47");
    EXPECT_EQ(ipSims[1]->netModule(0)->state().name, "IP 1");
    const QJsonObject summary = j["summary"].toObject();
    EXPECT_EQ(summary["modules"].toInt(), 54);
    EXPECT_EQ(summary["unchanged"].toInt(), 1);
    EXPECT_EQ(summary["changed"].toInt(), 51);
    EXPECT_EQ(summary["failed"].toInt(), 2);
    // At once: the whole batch takes about as long as its slowest module.
    EXPECT_LT(summary["seconds"].toDouble(), 2 * summary["slowest_seconds"].toDouble()) << r.out;
    // The text report on standard error names the link and the step where COM12 failed.
    EXPECT_NE(r.err.find("COM12: read: no answer"), std::string::npos) << r.err;
}

// Ctrl-C in the middle: the running modules stop between two commands, each
// says what reached it and what it holds; those not started stay untouched.
TEST_F(CtlBatchE2E, AnInterruptedBatchStopsEveryModuleBetweenTwoCommands) {
    // Five Ethernet modules on the MAC link, at most three at once with --jobs 3.
    klvsim::Simulator& sim = Start(test::SimWithFreePorts(false, 5));
    link = {"--broadcast",      "127.255.255.255",
            "--mac-port",       QString::number(sim.macPort()),
            "--discovery-port", QString::number(sim.discoveryPort())};
    TConfigFileRec file = DefaultConfigFileRec();
    // The file differs from the defaults in channel 4, so every module gets channel writes.
    file.Channels[4].Func() = cfDirect;
    WriteFile("golden.cfg", EncodeConfigFile(file));
    std::string inventory;
    for (int i = 0; i < 5; ++i)
        inventory += "mac:" + MacText(*sim.netModule(i)).toStdString() + ",golden.cfg,Band " +
                     std::to_string(i) + "\n";
    WriteFile("line.csv", inventory);
    // Counts the z commands of all five modules together, from the start of the transcript.
    const auto channelsHeard = [&] { return Count(HeardSince(sim, 0), 'z'); };

    // SIGINT goes out once three channel writes have arrived, while at most three modules are
    // running.
    const CtlRun r = Ctl({"batch", FilePath("line.csv"), "--jobs", "3", "--json"},
                         [&] { return channelsHeard() >= 3; });
    // An interrupted batch exits 6, and every one of the five modules is reported as interrupted.
    ASSERT_EQ(r.exitCode, 6) << r.err;
    EXPECT_NE(r.err.find("SIGINT: stopping every module between two commands"), std::string::npos)
        << r.err;
    const QJsonObject j = Json(r);
    int stopped = 0, notStarted = 0;
    for (const auto& v : j["modules"].toArray()) {
        const QJsonObject m = v.toObject();
        EXPECT_EQ(m["verdict"].toString(), "interrupted") << r.out;
        EXPECT_EQ(m["exit_code"].toInt(), 6);
        const QString message = m["message"].toString();
        // Modules that were still waiting carry a "not started" message and nothing else to check.
        if (message.startsWith("not started")) {
            ++notStarted;
            continue;
        }
        ++stopped;
        EXPECT_NE(message.indexOf("reached the module: name"), -1) << message.toStdString();
        EXPECT_NE(message.indexOf("not sent:"), -1) << message.toStdString();
    }
    // Three modules were running when the signal came and two had not started.
    EXPECT_EQ(stopped, 3) << r.out;
    EXPECT_EQ(notStarted, 2) << r.out;
    EXPECT_EQ(j["summary"]["interrupted"].toInt(), 5);
    // Stopped between channels: no module got all eight, nor a restart.
    const auto heard = HeardSince(sim, 0);
    // Three running modules would send 3 × 8 z commands if none were stopped; fewer shows they
    // stopped partway.
    EXPECT_LT(Count(heard, 'z'), 3 * 8);
    // No X went out, so no running module was sent on past its channels.
    EXPECT_EQ(Count(heard, 'X'), 0);
    EXPECT_EQ(sim.netModule(4)->state().name, "KLV Net 5"); // never started
}

TEST_F(CtlBatchE2E, BatchResultsAsCsvAndAnInventoryThatCannotBeRead) {
    // Two Ethernet modules on the MAC link.
    klvsim::Simulator& sim = Start(test::SimWithFreePorts(false, 2));
    link = {"--broadcast",      "127.255.255.255",
            "--mac-port",       QString::number(sim.macPort()),
            "--discovery-port", QString::number(sim.discoveryPort())};
    WriteFile("golden.cfg", EncodeConfigFile(DefaultConfigFileRec()));
    const std::string mac0 = "mac:" + MacText(*sim.netModule(0)).toStdString();
    // The lines that fail at once come first: the batch must not end before
    // the modules after them have started.
    const std::string mac1 = "mac:" + MacText(*sim.netModule(1)).toStdString();
    WriteFile("line.csv", mac1 + ",missing.cfg\nCOM40,missing.cfg\n" + mac0 +
                              ",golden.cfg,\"Band, 1\"\n" + mac0 + ",golden.cfg\n");
    // --csv writes the results to a file; the summary still goes to standard output.
    const CtlRun r = Ctl({"batch", FilePath("line.csv"), "--csv", FilePath("out.csv")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("Summary: 4 module(s): 0 unchanged, 1 changed, 3 failed"),
              std::string::npos)
        << r.out;
    QFile csv(FilePath("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.startsWith("line,link,file,module_number,")) << text.toStdString();
    // A field holding a comma comes back quoted in the output CSV.
    EXPECT_NE(text.indexOf(",\"Band, 1\","), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("inventory: the same module as line 3"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("cannot read"), -1) << text.toStdString();
    // The quoted field reached the module as one name, comma included.
    EXPECT_EQ(sim.netModule(0)->state().name, "Band, 1");

    // An inventory that cannot be read ends the batch with exit code 4 before any module is
    // contacted.
    const CtlRun missing = Ctl({"batch", FilePath("none.csv")});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("cannot read the inventory"), std::string::npos) << missing.err;
}

} // namespace
