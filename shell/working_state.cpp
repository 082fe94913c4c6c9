#include "shell/working_state.h"

#include "protocol/wiring_view.h"

#include "files/telegram_store.h"
#include "core/text.h"
#include "shell/captions.h"
#include "files/settings_store.h"

namespace klv {

namespace {

void Collect(std::vector<std::string>& errors, const std::string& error) {
    if (!error.empty())
        errors.push_back(error);
}

void RefreshAllChannelPanels(TConfigurator& c) {
    for (int i = 0; i < kChannelCount; ++i)
        c.Hooks->RefreshChannelPanel(c, i);
}

} // namespace

void ResetRunState(TConfigurator& c) {
    auto& m = c.Model;
    m.Features = TFeatureFlags{};
    m.Identity = TModuleIdentity{}; // ModuleName "Name ?", kinds blank, texts empty
    m.Watchdog.WatchdogTime = 0;
    auto& f = c.Flags;
    f.ModuleIdentified = false;
    f.AliveSeen = false;
    f.LoaderActive = false;
    f.WatchHoldOff = 0;
    auto& l = c.Link;
    l.LinkKind = lkNone;
    l.LoaderIpFallback = false;
    l.MacScanActive = false;
    l.MacText.clear();
    l.MacPrefix.clear();
    c.IpList.Clear();
    auto& v = c.View;
    v.tsEtherVisible = false;
    v.tsEthListVisible = false;
    v.cbEthList = false;
    v.edtuser.clear();
    v.edtpass.clear();
    v.mnScoutBoxVisible = false;
}

void LoadWorkingState(IFileSystem& fs, const std::string& programDir, TConfigurator& c,
                      TWorkingState& ws, std::vector<std::string>& errors) {
    ws.Folders = ProgramFolders(programDir);
    CreateProgramFolders(fs, ws.Folders);

    std::string error;
    ws.Sys = LoadSysFileStore(fs, programDir, &error, &ws.SysFileUnread);
    Collect(errors, error);
    TakeOverSysFile(ws.Sys, c.Model);

    ws.Sys.LangIndex = LoadLangIndex(fs, programDir, ws.Sys.LangIndex, &error);
    Collect(errors, error);

    c.Model.Telegrams = LoadTelegramStore(fs, programDir, &error, &ws.TelegramsUnread);
    Collect(errors, error);

    c.IpList = LoadIpListStore(fs, programDir, &error, &ws.IpListUnread);
    Collect(errors, error);

    const std::string memo = PathJoin(programDir, kMemoFileName);
    if (fs.Exists(memo)) {
        if (auto text = fs.ReadAll(memo))
            c.Model.Description = Latin1ToUtf8(*text);
        else
            errors.push_back(UnreadAtStartMessage(memo));
    }
}

void FinishCreateState(TConfigurator& c) {
    RefreshAllChannelPanels(c);
    c.DefaultWireLabels = MakeDefaultWireLabels(c.Model.Identity.OutputKind, *c.Tr);
    ShowModuleType(c);
    c.Model.CommitBaseline();
    UpdateChangedState(c);
    c.View.lbService.clear();
}

void ApplyComListAtShow(TConfigurator& c, TWorkingState& ws, bool comListEmpty) {
    if (comListEmpty) {
        c.Flags.LinkOpen = false;
        ws.Sys.LastComPort = 0;
    } else {
        c.Flags.LinkOpen = true;
    }
}

void ShowInitialState(TConfigurator& c) {
    c.View.Caption = MainCaption(*c.Tr);
    c.View.StatusPanels[2].Text = "  " + c.T("Keine Verbindung zum Modul");
    c.View.lblIFVersion = c.Model.Identity.InterfaceVersionText;
    c.Model.Features.ffTelegrams = TelegramsSupported(c.Model.Identity.InterfaceKind);
    ApplyFeatureFlags(c);
    UpdateChangedState(c);
    RefreshAllChannelPanels(c);
    c.Hooks->ShowWatchdogState(c);
}

void SaveWorkingState(IFileSystem& fs, TWorkingState& ws, const KnownIpList& ipList,
                      const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels,
                      const TTelegramTable& telegrams, std::vector<std::string>& errors) {
    const std::string& dir = ws.Folders.ProgramDir;
    Collect(errors, ws.IpListUnread ? MergeIntoIpListStore(fs, dir, ipList)
                                    : SaveIpListStore(fs, dir, ipList));
    StoreIntoSysFile(ws.Sys, channels, gridLabels);
    if (ws.SysFileUnread)
        errors.push_back(UnreadAtCloseMessage(PathJoin(dir, kSysFileName)));
    else
        Collect(errors, SaveSysFileStore(fs, dir, ws.Sys));
    if (ws.TelegramsUnread)
        errors.push_back(UnreadAtCloseMessage(PathJoin(dir, kTelegramStoreName)));
    else
        Collect(errors, SaveTelegramStore(fs, dir, telegrams));
    Collect(errors, SaveLanguageAtClose(fs, dir, ws.Sys.LangIndex));
}

} // namespace klv
