// The firmware download against klvsim's boot loader: over the serial line on
// a real pseudo-terminal (the loader's own port access), by MAC and by IP over
// loopback UDP, with the Qt clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/loader_rig.h"

using namespace klv;
using klv::test::LoaderRig;
using klv::test::MakeHexFile;

namespace {

constexpr std::size_t kFirmwareBytes = 64 * 1024;

class LoaderE2E : public ::testing::TestWithParam<TLinkKind> {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_loader_e2e";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void Start(klvsim::LoaderFault fault = klvsim::LoaderFault::None) {
        klvsim::SimOptions o =
            klv::test::SimWithFreePorts(GetParam() == lkSerial, GetParam() == lkSerial ? 0 : 1);
        o.engine.loaderFault = fault;
        const std::string error = r.Start(o);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(r.OpenLink(GetParam()));
    }
    klvsim::ModuleEngine& Module() {
        return GetParam() == lkSerial ? *r.rig.sim->serialModule() : *r.rig.sim->netModule(0);
    }
    // What the module received on the link, in order, the MAC prefix taken off.
    std::vector<std::string> Received() const {
        std::vector<std::string> out;
        for (const auto& e : r.rig.sim->transcript().entries()) {
            std::string b = e.bytes;
            if (e.channel == "mac" && b.size() >= kMacPrefixLength)
                b.erase(0, kMacPrefixLength);
            else if (e.channel != "serial" && e.channel != "ip")
                continue;
            out.push_back(b);
        }
        return out;
    }
    std::string Info() const { return r.loader->View().lblInfo; }

    LoaderRig r;
};

std::string LinkName(const ::testing::TestParamInfo<TLinkKind>& info) {
    switch (info.param) {
    case lkSerial:
        return "Serial";
    case lkMac:
        return "Mac";
    case lkIp:
        return "Ip";
    case lkNone:
        break;
    }
    return "None";
}

TEST_P(LoaderE2E, A64KiBFileArrivesWholeAndInOrderThenTheModuleIsRestartedAndRead) {
    Start();
    const std::string hex = MakeHexFile(kFirmwareBytes);
    r.SetFirmware(hex);
    r.ModulProgDL();
    // The restart and the read are on their way to the module.
    r.rig.waits.DelayPumping(500);

    EXPECT_EQ(Info(), "All OK !");
    EXPECT_TRUE(r.dialogs.messages.empty());
    EXPECT_EQ(r.dialogs.closes, 1);
    EXPECT_FALSE(r.rig.c.Flags.LoaderActive);
    const auto& stats = Module().loaderStats();
    EXPECT_EQ(stats.dataBytes, kFirmwareBytes);
    EXPECT_EQ(stats.linesRejected, 0);
    EXPECT_TRUE(stats.endSeen);

    // The lines of the file, each with its CR, in the order of the file, and
    // after the last one the restart and the read.
    std::vector<std::string> want;
    for (const std::string& line : SplitFirmwareLines(hex))
        want.push_back(line + "\r");
    const std::vector<std::string> got = Received();
    std::vector<std::string> lines;
    std::size_t afterLast = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!got[i].empty() && got[i][0] == ':') {
            lines.push_back(got[i]);
            afterLast = i + 1;
        }
    EXPECT_EQ(lines, want);
    ASSERT_GE(got.size(), afterLast + 2);
    EXPECT_EQ(got[afterLast].substr(0, 1), "X");
    EXPECT_EQ(got[afterLast + 1].substr(0, 1), "Q");
    EXPECT_TRUE(r.rig.c.Flags.LinkOpen);
}

TEST_P(LoaderE2E, ARefusingBootLoaderEndsWithWrongWriting) {
    Start(klvsim::LoaderFault::WrongLineAck);
    r.SetFirmware(MakeHexFile(64));
    r.ModulProgDL();
    EXPECT_EQ(Info(), "Wrong writing !");
    // A wrong byte on the serial line fails silently; the network links say
    // "Timeout!" for every failed line.
    const std::vector<std::string> want =
        GetParam() == lkSerial ? std::vector<std::string>{} : std::vector<std::string>{"Timeout!"};
    EXPECT_EQ(r.dialogs.messages, want);
    EXPECT_EQ(Module().loaderStats().linesAccepted + Module().loaderStats().linesRejected, 1);
}

TEST_P(LoaderE2E, ASilentBootLoaderEndsWithTimeout) {
    Start(klvsim::LoaderFault::MissingLineAck);
    r.SetFirmware(MakeHexFile(64));
    r.ModulProgDL();
    EXPECT_EQ(Info(), "Wrong writing !");
    EXPECT_EQ(r.dialogs.messages, std::vector<std::string>{"Timeout!"});
}

TEST_P(LoaderE2E, NoBootLoaderSearchesUntilAbort) {
    Start(klvsim::LoaderFault::NoLoader);
    r.SetFirmware(MakeHexFile(64));
    r.whileOpen = [this] {
        r.rig.clock.StartTimer(r.rig.clock.CreateTimer([this] { r.loader->btnCancelClick(); }),
                               2500, true);
    };
    r.ModulProgDL();
    EXPECT_EQ(Info(), "Cancel of searching for bootloader.");
    EXPECT_EQ(Module().loaderStats().linesAccepted, 0);
    EXPECT_TRUE(r.dialogs.messages.empty());
}

// A download cut off at 10 %, at 50 % and at the last line (the module's
// power lost: klvsim's module restarts, the line in flight is lost) leaves
// the module in its boot loader: it answers no read, and after X it comes
// back into its boot loader. Opened again, the loader finds it and loads the
// file whole and in order to "All OK !"; the module then runs its firmware.
TEST_P(LoaderE2E, ACutDownloadIsLoadedAgainIntoTheBootLoaderThatWaits) {
    Start();
    const std::string hex = MakeHexFile(64 * 16); // 65 lines
    const std::vector<std::string> fileLines = SplitFirmwareLines(hex);
    std::vector<std::string> want;
    for (const std::string& line : fileLines)
        want.push_back(line + "\r");
    r.SetFirmware(hex);
    for (int cut : {7, 33, static_cast<int>(fileLines.size())}) {
        SCOPED_TRACE("cut at line " + std::to_string(cut));
        klvsim::ModuleEngine& module = Module();
        const int before = module.loaderStats().linesAccepted;
        // The power goes once line cut - 1 is taken: line cut is lost.
        bool cutDone = false;
        QMetaObject::Connection conn = QObject::connect(
            r.rig.sim.get(), &klvsim::Simulator::messageHandled, r.rig.sim.get(), [&, before, cut] {
                if (!cutDone && module.loaderStats().linesAccepted - before == cut - 1) {
                    cutDone = true;
                    module.powerCycle(r.rig.sim->nowMs());
                }
            });
        r.dialogs.messages.clear();
        r.ModulProgDL();
        QObject::disconnect(conn);
        EXPECT_EQ(Info(), "Wrong writing !");
        EXPECT_EQ(r.dialogs.messages, std::vector<std::string>{"Timeout!"});
        EXPECT_TRUE(r.loader->LeftInBootLoader());
        EXPECT_FALSE(module.firmwareComplete());

        // The menu's restart and read after the dialog: no firmware answers.
        r.rig.c.EditFlags().ModuleIdentified = false;
        r.rig.waits.DelayPumping(2 * klv::test::kSimRestartSilenceMs);
        EXPECT_FALSE(r.rig.c.Flags.ModuleIdentified);

        const std::size_t from = r.rig.sim->transcript().entries().size();
        r.dialogs.messages.clear();
        r.dialogs.closes = 0;
        r.ModulProgDL();
        EXPECT_EQ(Info(), "All OK !");
        EXPECT_TRUE(r.dialogs.messages.empty());
        EXPECT_TRUE(module.firmwareComplete());
        // What the boot loader received this time: the file's lines, whole
        // and in order, and no restart before them.
        std::vector<std::string> got;
        bool restartFirst = false;
        const auto& entries = r.rig.sim->transcript().entries();
        for (std::size_t i = from; i < entries.size(); ++i) {
            std::string b = entries[i].bytes;
            if (entries[i].channel == "mac" && b.size() >= kMacPrefixLength)
                b.erase(0, kMacPrefixLength);
            if (!b.empty() && b[0] == ':')
                got.push_back(b);
            else if (got.empty() && !b.empty() && b[0] == 'X')
                restartFirst = true;
        }
        EXPECT_EQ(got, want);
        EXPECT_FALSE(restartFirst);
    }
    // Whole again: the module runs its firmware and answers the read.
    r.rig.waits.DelayPumping(2 * klv::test::kSimRestartSilenceMs);
    r.rig.c.EditFlags().ModuleIdentified = false;
    ReadModule(r.rig.c);
    EXPECT_TRUE(r.rig.Identified());
}

INSTANTIATE_TEST_SUITE_P(Links, LoaderE2E, ::testing::Values(lkSerial, lkMac, lkIp), LinkName);

} // namespace
