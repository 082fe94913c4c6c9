// The start-up and close rules of the shell that need no window.
#include <gtest/gtest.h>

#include "core/module_attr.h"
#include "core/version.h"
#include "files/ini_file.h"
#include "files/settings_store.h"
#include "files/telegram_store.h"
#include "shell/captions.h"
#include "shell/command_line.h"
#include "shell/program_dir.h"
#include "shell/splash_gate.h"
#include "shell/working_state.h"
#include "support/memory_fs.h"
#include "support/store_outcome_print.h"

using namespace klv;
using klv::test::MemoryFileSystem;

namespace {

// This is the data folder of every in-memory file system here; At joins a file name onto it with
// PathJoin.
const std::string kDir = "/data";

std::string At(const std::string& name) {
    return PathJoin(kDir, name);
}

// Marks every text so that a test sees which ones went through the layer.
class MarkingTranslator final : public ITranslator {
  public:
    // Prefixes "EN:" to every id it is given. A test can then see which texts went through the
    // translator and which parts were joined on around them.
    std::string Translate(std::string_view id) const override { return "EN:" + std::string(id); }
};

} // namespace

TEST(Version, KeywordNumbersAndVersionText) {
    struct Case {
        const char* keyword;
        const char* number;
    };
    // Only the leading whole number after the colon is taken: "3.4" gives "3". A missing space
    // before the closing $ still works, and text without a keyword gives an empty string.
    for (const Case& c :
         {Case{"$Version: 2 $", "2"}, Case{"$Revision: 17 $", "17"}, Case{"$Revision: 17$", "17"},
          Case{"$Revision: 3.4 $", "3"}, Case{"no keyword", ""}})
        EXPECT_EQ(KeywordNumber(c.keyword), c.number) << c.keyword;
    EXPECT_EQ(VersionText(), "V 2.17");
}

TEST(ModuleAttrList, SevenModelsInOrderAndExactLookup) {
    const auto& list = ModuleAttrList();
    // There are exactly seven models in a fixed order. FindModuleAttr matches the whole name with
    // case: "ks-20r" and the prefix "KS-20" find nothing.
    ASSERT_EQ(list.size(), 7u);
    const char* models[] = {"KE-20L", "KE-20R", "KS-20L", "KS-20R", "KU-20L", "KU-20R", "KS-21R"};
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].ModelName, models[i]);
    const TModuleAttributes* ks20r = FindModuleAttr("KS-20R");
    ASSERT_NE(ks20r, nullptr);
    EXPECT_EQ(ks20r->PictureFile, "klv_ks20r.jpg");
    EXPECT_EQ(ks20r->DataSheet, "ks20r_td");
    EXPECT_EQ(FindModuleAttr("ks-20r"), nullptr);
    EXPECT_EQ(FindModuleAttr("KS-20"), nullptr);
}

TEST(CommandLine, DebugSwitchIsExactAndCaseSensitive) {
    struct Case {
        const char* arg;
        bool on;
    };
    // Only the exact words "-debug" and "/debug" switch it on. A capital letter, a second dash, no
    // sign or trailing letters do not.
    for (const Case& c : {Case{"-debug", true}, Case{"/debug", true}, Case{"-Debug", false},
                          Case{"--debug", false}, Case{"debug", false}, Case{"-debugx", false}})
        EXPECT_EQ(HasDebugSwitch({"x", c.arg}), c.on) << c.arg;
}

TEST(CommandLine, NetworkValuesFromEnvironmentAndCommandLine) {
    const EnvLookup env = [](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "KLV_BROADCAST")
            return "127.255.255.255";
        if (std::string(name) == "KLV_MAC_PORT")
            return "41000";
        if (std::string(name) == "KLV_DISCOVERY_PORT")
            return "41002";
        return std::nullopt;
    };
    const auto defaults = ParseShellOptions({}, nullptr);
    EXPECT_EQ(defaults.Net.BroadcastAddress, "255.255.255.255");
    EXPECT_EQ(defaults.Net.MacPort, 65300);
    EXPECT_EQ(defaults.Net.IpPort, 65100);
    EXPECT_EQ(defaults.Net.DiscoveryPort, 65535);

    // Options take their value either as the next word or after "=". The environment fills
    // broadcast and discovery port, which the command line leaves unset. The environment's MAC
    // port 41000 loses to 41010. --splash-ms 0 and --no-splash both apply.
    const auto o = ParseShellOptions({"--ip-port", "41001", "--mac-port=41010", "-debug",
                                      "--data-dir", "/tmp/x", "--splash-ms", "0", "--no-splash"},
                                     env);
    EXPECT_TRUE(o.Errors.empty());
    EXPECT_EQ(o.Net.BroadcastAddress, "127.255.255.255");
    EXPECT_EQ(o.Net.MacPort, 41010); // the command line wins over the environment
    EXPECT_EQ(o.Net.IpPort, 41001);
    EXPECT_EQ(o.Net.DiscoveryPort, 41002);
    EXPECT_TRUE(o.ServiceLog);
    EXPECT_EQ(o.DataDir, "/tmp/x");
    EXPECT_EQ(o.SplashMs, 0);
    EXPECT_FALSE(o.Splash);
}

TEST(CommandLine, BadValuesAreErrorsAndKeepTheDefaults) {
    const std::vector<std::vector<std::string>> bad = {
        {"--mac-port", "0"},
        {"--ip-port", "65536"},
        {"--discovery-port", "-1"},
        {"--ip-port", "12a"},
        {"--broadcast", "127.0.0.256"},
        {"--broadcast", "127.0.0"},
        {"--broadcast", "1.2.3.4.5"},
        {"--data-dir"},
        {"--splash-ms", "-5"},
    };
    // Each bad value gives exactly one error and leaves the defaults. Port 0 and 65536 are out of
    // range, and "12a" is no number. A broadcast address needs exactly four parts of at most 255.
    // --data-dir needs a value.
    for (const auto& args : bad) {
        const auto o = ParseShellOptions(args, nullptr);
        EXPECT_EQ(o.Errors.size(), 1u) << args[0];
        EXPECT_EQ(o.Net.BroadcastAddress, "255.255.255.255");
        EXPECT_EQ(o.Net.IpPort, 65100);
    }
    // A bad environment value is an error too, and its text names the variable.
    const auto envBad = ParseShellOptions({}, [](const char* name) -> std::optional<std::string> {
        return std::string(name) == "KLV_IP_PORT" ? std::optional<std::string>("x") : std::nullopt;
    });
    ASSERT_EQ(envBad.Errors.size(), 1u);
    EXPECT_NE(envBad.Errors[0].find("KLV_IP_PORT"), std::string::npos);
}

// A mistyped option must not start the configurator with the product's
// defaults; the debug switch keeps both spellings, other words are ignored.
TEST(CommandLine, UnknownOptionsAreRefusedPlainWordsIgnored) {
    // Each unknown option gives one error that quotes it, including a misspelt --broadcast with a
    // value.
    for (const char* arg : {"--bogus", "--brodcast=127.255.255.255", "-x", "--help-me"}) {
        const auto o = ParseShellOptions({arg}, nullptr);
        ASSERT_EQ(o.Errors.size(), 1u) << arg;
        EXPECT_NE(o.Errors[0].find(arg), std::string::npos);
    }
    // A plain word such as file.cfg is ignored, both debug spellings may come together, and
    // --version sets Version.
    const auto ok = ParseShellOptions({"-debug", "/debug", "file.cfg", "--version"}, nullptr);
    EXPECT_TRUE(ok.Errors.empty());
    EXPECT_TRUE(ok.ServiceLog);
    EXPECT_TRUE(ok.Version);
    for (const char* option : {"--no-splash", "--splash-ms", "--version", "-debug"})
        EXPECT_NE(ShellUsage().find(option), std::string::npos) << option;
}

TEST(ProgramDir, OptionThenWritableExecutableFolderThenUserFolder) {
    // The arguments are the option folder, the executable's folder, whether that folder is
    // writable, and the user folder. A given option wins; otherwise a writable executable folder
    // is used, and otherwise the user folder.
    EXPECT_EQ(ChooseProgramDir("/opt/data", "/usr/bin", true, "/home/u/.local/share/klvset"),
              "/opt/data");
    EXPECT_EQ(ChooseProgramDir("", "/opt/klvset", true, "/home/u/.local/share/klvset"),
              "/opt/klvset");
    EXPECT_EQ(ChooseProgramDir("", "/usr/bin", false, "/home/u/.local/share/klvset"),
              "/home/u/.local/share/klvset");
    // Installed and run by root: /usr/bin is writable but no data folder.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/bin"})
        EXPECT_EQ(ChooseProgramDir("", system, true, "/root/.local/share/klvset"),
                  "/root/.local/share/klvset")
            << system;
    // The subfolders go under the base without a doubled slash: "/p/" gives "/p/firmware".
    const auto f = ProgramFolders("/p/");
    EXPECT_EQ(f.FirmwareDir, "/p/firmware");
    EXPECT_EQ(f.ConfigDir, "/p/xconfigs");
}

// The gate needs both the timer and start-up completion, in either order; one of them alone never
// lets it close.
TEST(SplashGate, ClosesOnlyWhenTimerHasFiredAndStartupCompleted) {
    TSplashGate early; // start-up faster than the minimum time
    EXPECT_FALSE(early.CanClose());
    early.OnStartupCompleted();
    EXPECT_FALSE(early.CanClose());
    early.OnTimer();
    EXPECT_TRUE(early.CanClose());

    TSplashGate slow; // start-up slower than the minimum time
    slow.OnTimer();
    EXPECT_FALSE(slow.CanClose());
    slow.OnStartupCompleted();
    EXPECT_TRUE(slow.CanClose());
}

TEST(Languages, CodesHelpFilesAndHelpContexts) {
    struct Case {
        std::int32_t index;
        const char* code;
        bool contexts;
    };
    // Index 1 is German, and every other index, 0, 7 and -1 included, falls back to English. The
    // help file is klvset_<code>.chm, and help contexts apply only to indexes 1 and 2.
    for (const Case& c : {Case{1, "de", true}, Case{2, "en", true}, Case{0, "en", false},
                          Case{7, "en", false}, Case{-1, "en", false}}) {
        EXPECT_EQ(LangCodeFor(c.index), c.code);
        EXPECT_EQ(HelpFileFor(c.index), std::string("klvset_") + c.code + ".chm");
        EXPECT_EQ(HelpContextsApply(c.index), c.contexts);
    }
}

// An empty file system reports no outcome. The four folders are created, the default record and
// 152 zero bytes are written, and settings.ini gets langndx 1. iplist.txt is not written.
TEST(WorkingState, FirstStartWritesTheDefaultStores) {
    MemoryFileSystem fs;
    TConfigurator c;
    TWorkingState ws;
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(fs, kDir, c, ws, outcomes);
    EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
    for (const char* dir : {"firmware", "tools", "doc", "xconfigs"})
        EXPECT_TRUE(fs.dirs.count(At(dir))) << dir;
    EXPECT_EQ(fs.files.at(At("sysfile.cfg")), EncodeSysFile(DefaultSysFileRec()));
    EXPECT_EQ(fs.files.at(At("emsg.bin")), std::string(152, '\0'));
    EXPECT_EQ(IniFile::Parse(fs.files.at(At("settings.ini"))).ReadInteger("Setup", "langndx", -1),
              1);
    EXPECT_EQ(fs.files.count(At("iplist.txt")), 0u); // only written at close
    EXPECT_EQ(ws.LangIndex(), kLangGerman);
    EXPECT_EQ(c.Model.Channels, DefaultChannelBlock());
}

TEST(WorkingState, SettingsLanguageWinsOverTheRecord) {
    struct Case {
        const char* ini;
        std::int32_t langIndex;
    };
    // The section name matches in any case, and langndx in settings.ini beats the record's index
    // 1. A [Setup] section without langndx gives 0, not the record's value.
    for (const Case& k : {Case{"[SETUP]\r\nlangndx=2\r\n", 2}, Case{"[Setup]\r\nFile=x.hex\r\n", 0},
                          Case{"[setup]\r\nlangndx=1\r\n", 1}}) {
        MemoryFileSystem fs;
        TSysFileRec rec = DefaultSysFileRec(); // LangIndex 1
        fs.files[At("sysfile.cfg")] = EncodeSysFile(rec);
        fs.files[At("settings.ini")] = k.ini;
        TConfigurator c;
        TWorkingState ws;
        std::vector<TStoreOutcome> outcomes;
        LoadWorkingState(fs, kDir, c, ws, outcomes);
        EXPECT_EQ(ws.LangIndex(), k.langIndex) << k.ini;
        EXPECT_EQ(fs.WritesTo(At("settings.ini")), 0); // an existing file is only read
    }
}

TEST(WorkingState, OptionalFilesAndUnreadableStores) {
    MemoryFileSystem fs;
    fs.files[At("iplist.txt")] = "192.168.0.3\r\n10.0.0.1\r\n";
    fs.files[At("memotxt.txt")] = "Halle \xE4";
    fs.files[At("emsg.bin")] = std::string(152, '\x01');
    fs.unreadable.insert(At("emsg.bin"));
    TConfigurator c;
    TWorkingState ws;
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(fs, kDir, c, ws, outcomes);
    EXPECT_EQ(c.IpList.Items(), (std::vector<std::string>{"10.0.0.1", "192.168.0.3"}));
    EXPECT_EQ(c.Model.Description, "Halle \xC3\xA4"); // 8-bit file text shown as UTF-8
    // the unreadable telegram store is reported
    EXPECT_EQ(outcomes,
              (std::vector<TStoreOutcome>{{TStoreOutcomeKind::UnreadKept, At("emsg.bin"), ""}}));
    EXPECT_EQ(c.Model.Telegrams, TTelegramTable{});
}

TEST(WorkingState, FirstShowWithoutComPortClosesTheLink) {
    for (bool empty : {true, false}) {
        TConfigurator c;
        TWorkingState ws;
        ws.Sys.LastComPort = 4;
        c.EditFlags().LinkOpen = !empty;
        // An empty COM list clears LinkOpen and sets LastComPort to 0. A non-empty list leaves
        // both as they were.
        ApplyComListAtShow(c, ws, empty);
        EXPECT_EQ(c.Flags.LinkOpen, !empty);
        EXPECT_EQ(ws.Sys.LastComPort, empty ? 0 : 4);
    }
}

TEST(WorkingState, CreateCommitsTheBaselineAndShowSetsTheInitialState) {
    TConfigurator c;
    c.EditModel().Channels[2].Func() = cfDirect; // an empty mask becomes the channel's own input
    c.View.lbService = {"old"};
    FinishCreateState(c);
    // A direct channel with an empty mask gets the bit of its own index: channel 2 gives 1<<2,
    // which is 0x04. The baseline is then committed, so no channel counts as changed, and the
    // service list is emptied.
    EXPECT_EQ(c.Model.Channels[2].InputMask(), 0x04);
    EXPECT_FALSE(c.Model.AnyChannelChanged());
    EXPECT_TRUE(c.View.lbService.empty());

    c.EditModel().Identity.InterfaceKind = 'E';
    ShowInitialState(c);
    EXPECT_EQ(c.View.Caption, "KLV Konfigurator (V 2.17) - letzte Arbeits-Einstellungen");
    EXPECT_EQ(c.View.StatusPanels[2].Text, "  Keine Verbindung zum Modul");
    EXPECT_TRUE(c.View.btnSgSendEnabled);
    // The write button caption has no " ?" here, since nothing has changed; UpdateChangedState
    // adds that mark, as the captions test shows.
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben");
}

TEST(WorkingState, CloseCutsLabelsSetsTheFlagAndWritesEveryStore) {
    MemoryFileSystem fs;
    TConfigurator c;
    TWorkingState ws;
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(fs, kDir, c, ws, outcomes);
    // The saved flags keep this unused bit and gain bit 0, so 0x8000 is saved as 0x8001.
    ws.Sys.SysFlags = 0x8000; // an unused bit stays as read
    ws.Sys.LangIndex = 2;
    std::array<std::string, kWireLabelCount> labels;
    // A 25-character label is cut to 20 in the saved record.
    labels[0] = std::string(25, 'x');
    labels[35] = "E7";
    c.EditModel().Channels[3].Func() = cfRemote;
    c.EditModel().Telegrams[1].TelegramCount = 2;
    c.EditIpList().Add("127.0.0.9");
    fs.failWritesTo.insert(At("sysfile.cfg")); // a failing store does not stop the others

    // settings.ini exists here because LoadWorkingState created it, so the save rewrites it with
    // langndx 2 and lang_ID "en". The sysfile failure becomes one WriteFailed outcome that carries
    // the file system's reason.
    SaveWorkingState(fs, ws, c.IpList, c.Model.Channels, labels, c.Model.Telegrams, outcomes);
    EXPECT_EQ(outcomes,
              (std::vector<TStoreOutcome>{
                  {TStoreOutcomeKind::WriteFailed, At("sysfile.cfg"), "simulated write failure"}}));
    EXPECT_EQ(fs.files.at(At("iplist.txt")), "127.0.0.9\r\n");
    EXPECT_EQ(fs.files.at(At("emsg.bin"))[19], '\x02');
    const IniFile ini = IniFile::Parse(fs.files.at(At("settings.ini")));
    EXPECT_EQ(ini.ReadInteger("SETUP", "langndx", 0), 2);
    EXPECT_EQ(ini.ReadString("SETUP", "lang_ID", ""), "en");

    fs.failWritesTo.clear();
    outcomes.clear();
    // A second save without failure writes the record that the first save could not.
    SaveWorkingState(fs, ws, c.IpList, c.Model.Channels, labels, c.Model.Telegrams, outcomes);
    EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
    const auto rec = DecodeSysFile(fs.files.at(At("sysfile.cfg")));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->SavedLabels[0], std::string(20, 'x'));
    EXPECT_EQ(rec->SavedLabels[35], "E7");
    EXPECT_EQ(rec->SysFlags, 0x8001);
    EXPECT_EQ(rec->LangIndex, 2);
    EXPECT_EQ(rec->Channels[3].Func(), cfRemote);
}

TEST(WorkingState, CloseWithoutSettingsFileDoesNotCreateIt) {
    MemoryFileSystem fs;
    TConfigurator c;
    TWorkingState ws;
    ws.Folders = ProgramFolders(kDir);
    std::vector<TStoreOutcome> outcomes;
    // Only the folders are set and nothing is loaded, so settings.ini is absent and stays absent.
    // iplist.txt is written even though the list is empty.
    SaveWorkingState(fs, ws, c.IpList, c.Model.Channels, {}, c.Model.Telegrams, outcomes);
    EXPECT_EQ(outcomes, std::vector<TStoreOutcome>{});
    EXPECT_EQ(fs.files.count(At("settings.ini")), 0u);
    EXPECT_EQ(fs.files.at(At("iplist.txt")), ""); // written also when empty
}

TEST(Captions, RetranslateKeepsMarksAndRebuildsIdentity) {
    TConfigurator c;
    MarkingTranslator en;
    c.EditModel().Channels[1].Func() = cfDirect;
    c.EditModel().Channels[1].InputMask() = 2;
    // Channel 1 differs from the baseline, so its mark and the write button caption are set in
    // German.
    UpdateChangedState(c); // German marks on channel 1 and the write button
    c.SetTranslator(en);
    RetranslateViewTexts(c);
    EXPECT_EQ(c.View.Panels[1].lblChanged, "EN:Einstellungen veraendert");
    EXPECT_EQ(c.View.Panels[0].lblChanged, ""); // an empty mark stays empty
    EXPECT_EQ(c.View.btnWriteConfigCaption, "EN:Modul ueberschreiben ?");
    EXPECT_EQ(c.View.lblModulID, ""); // no module has reported its model
    // The wiring label is translated even though no model is known.
    EXPECT_EQ(c.View.lblWiringID, "EN:Modul-Typ");

    c.EditModel().Identity.ModelText = "KE-20";
    c.EditModel().Identity.OutputKind = 'R';
    c.EditModel().Identity.ModuleName = "Halle 3";
    c.EditLink().LinkKind = lkNone;
    RetranslateViewTexts(c);
    // Only "Modul: " goes through the translator. The model text, the output kind letter and the
    // module name are joined on after it untranslated.
    EXPECT_EQ(c.View.lblModulID, "EN:Modul: KE-20R - Halle 3");
    EXPECT_EQ(c.View.lblModulSerial, "EN:Modul Nummer: 000000000000  ");
    // The caption is built from two translated parts: the title with the version, and the
    // subtitle.
    EXPECT_EQ(MainCaption(en), "EN:KLV Konfigurator (V 2.17) - EN:letzte Arbeits-Einstellungen");
}
