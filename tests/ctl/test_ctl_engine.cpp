// klvctl and the window are two faces of one engine: for the same operation
// they put the same bytes on the wire, in the same order, at the same times.
// Each face runs against klvsim's module engine on the virtual clock, from a
// fresh configurator; the window's face is what its buttons and dialogs hand
// the engine.
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/ctl_runner.h"
#include "ctl/exit_codes.h"
#include "ctl/no_file_dialogs.h"
#include "editing/telegram_editor.h"
#include "files/config_file.h"
#include "files/config_files.h"
#include "files/telegram_store.h"
#include "protocol/dispatcher.h"
#include "protocol/watchdog.h"
#include "shell/window_requests.h"
#include "support/ctl_world.h"

using namespace klv;
using namespace klv::test;

namespace {

TTelegramTable SampleTelegrams() {
    TTelegramTable table{};
    table[0] = {3, {'A', 'B', 0x0D}};
    table[5] = {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    return table;
}

constexpr int kFileInterval = 4;

// A configuration as a file: two channels set, an interval, a name.
Bytes SampleConfigFile() {
    TConfigFileRec rec = DefaultConfigFileRec();
    rec.Channels[2].Func() = cfOnDelay;
    rec.Channels[2].InputMask() = 0x04;
    rec.Channels[2].T1Value() = 25;
    rec.Channels[5].Func() = cfRemote;
    rec.Channels[1].Extra() = kFileInterval;
    rec.ModuleName = "Halle 2";
    return EncodeConfigFile(rec);
}

// The window: the link chosen in the menu (the entry a scan makes for COM 3),
// then what the person waits for before the next click (the module
// identified).
void WindowOpens(World& w) {
    w.links.mnComClick({"COM 3", TLinkTarget::Serial(kCom), false});
    w.waits.WaitForFlag(ctl::kAnswerWaitMs, w.c.Flags.ModuleIdentified);
    ASSERT_TRUE(w.c.Flags.ModuleIdentified);
}

struct WatchdogChoice final : IWatchdogDialog {
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput& in) override {
        // 2.5 s, outputs A0 and A7; the serial link keeps the ping flag.
        return TWatchdogSetting{25, 0x81, in.Setting.WatchdogPing};
    }
};

struct ClearChoice final : IModuleResetDialog {
    bool Exec(TModuleResetRequest& r) override {
        r.KeyText = "AA0"; // every choice "Auto", housing 0
        r.SendKey = true;
        r.KeyOnly = false;
        return true;
    }
};

struct Case {
    const char* Name;
    std::function<void(World&)> Window;
    std::vector<std::string> CtlArgs;
    // klvctl reads the module once more this long after the operation's
    // last send, to compare; 0 when it does not.
    int CtlReadAfterMs = 0;
    bool OpenOnly = false; // nothing goes out after the link's first read
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name;
}

const Case kCases[] = {
    {"Read", [](World&) {}, {"read", "COM3"}, 0, true},
    {"Write",
     [](World& w) {
         ctl::TNoFileDialogs dialogs;
         TConfigFiles files(w.c, w.fs, dialogs, [] { return std::string(); });
         // "Laden" shows the file's interval in the list, so the write
         // sends it, as klvctl does.
         files.LoadConfigFile("golden.cfg");
         WriteConfiguration(w.c, w.waits, WindowWriteRequest(w.c));
     },
     {"write", "COM3", "golden.cfg"}},
    {"WriteWithAnotherName",
     [](World& w) {
         ctl::TNoFileDialogs dialogs;
         TConfigFiles files(w.c, w.fs, dialogs, [] { return std::string(); });
         files.LoadConfigFile("golden.cfg");
         w.c.View.edModulCustomID = "Tor 7"; // typed into the name field
         WriteConfiguration(w.c, w.waits, WindowWriteRequest(w.c));
     },
     {"write", "COM3", "golden.cfg", "--name", "Tor 7"}},
    {"Clear",
     [](World& w) {
         ClearChoice dialog;
         ClearModule(w.c, w.waits, dialog);
     },
     {"clear", "COM3"}},
    {"Watchdog",
     [](World& w) {
         WatchdogChoice dialog;
         mnSetWDClick(w.c, dialog);
     },
     {"watchdog", "COM3", "--time", "2.5", "--outputs", "0,7"},
     kWriteStepMs},
    {"TelegramsWrite",
     [](World& w) {
         TTelegramEditor editor(w.c, w.waits);
         w.c.EditModel().Telegrams = SampleTelegrams(); // the grid as typed
         editor.ShowTable();
         editor.SendTelegrams();
     },
     {"telegrams", "COM3", "write", "tg.bin"}},
    {"TelegramsRead",
     [](World& w) {
         TTelegramEditor editor(w.c, w.waits);
         editor.ReadTelegrams();
     },
     {"telegrams", "COM3", "read", "tg.bin"}},
};

class BothFaces : public ::testing::TestWithParam<Case> {
  protected:
    static void PutFiles(World& w) {
        w.fs.files["golden.cfg"] = SampleConfigFile();
        w.fs.files["tg.bin"] = EncodeTelegramTable(SampleTelegrams());
    }
};

TEST_P(BothFaces, PutTheSameBytesOnTheWireAtTheSameTimes) {
    const Case& k = GetParam();

    World window;
    PutFiles(window);
    WindowOpens(window);
    const std::size_t opened = window.line.Wire.size();
    k.Window(window);
    const std::vector<Sent> byWindow = window.Finish();

    World cli;
    PutFiles(cli);
    const ctl::TCtlRequest request =
        ctl::ParseCtlArgs(k.CtlArgs, [](const char*) { return std::optional<std::string>(); });
    ASSERT_TRUE(request.Errors.empty()) << request.Errors.front();
    std::ostringstream out, err;
    int rc = -1;
    {
        ctl::TCtlRunner runner({cli.c, cli.waits, cli.net, cli.links, cli.serial, cli.loaderPort,
                                cli.fs, nullptr, nullptr},
                               out, err);
        rc = runner.Run(request);
    }
    EXPECT_EQ(rc, ctl::ecSuccess) << err.str();
    const std::vector<Sent> byCtl = cli.Finish();

    std::vector<Sent> expected = byWindow;
    ASSERT_FALSE(expected.empty());
    if (k.CtlReadAfterMs > 0) {
        const std::int64_t at = expected.back().AtMs + k.CtlReadAfterMs;
        expected.push_back({"Q", at});
        expected.push_back({"\r", at});
    }
    EXPECT_EQ(byCtl, expected);
    // The operation went out, not only the read that opened the link.
    EXPECT_EQ(byWindow.size() > opened, !k.OpenOnly);
}

INSTANTIATE_TEST_SUITE_P(Operations, BothFaces, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
