/*
 * Moves the state that lasts between runs from the store files into a TConfigurator and a
 * TWorkingState at window creation, prepares the first display, and writes the stores back at
 * close. LoadWorkingState records which existing stores were unreadable, and SaveWorkingState
 * checks those flags so that it skips or merges instead of overwriting them. Every load and save
 * result goes through CollectFailure into one outcomes list, so a failing store never stops the
 * ones after it.
 */
#include "shell/working_state.h"

#include "protocol/watchdog.h"
#include "protocol/wiring_view.h"

#include "core/text.h"
#include "files/config_file.h"
#include "files/settings_store.h"
#include "files/store_file.h"
#include "files/telegram_store.h"
#include "shell/captions.h"

#include <utility>

namespace klv {

namespace {

void NormaliseAndRefreshAllChannels(TConfigurator& c) {
    for (int i = 0; i < kChannelCount; ++i)
        NormaliseAndRefreshChannel(c, i);
}

} // namespace

void ResetRunState(TConfigurator& c) {
    auto& m = c.EditModel();
    m.Features = TFeatureFlags{};
    m.Identity = TModuleIdentity{}; // ModuleName "Name ?", kinds blank, texts empty
    m.Watchdog.WatchdogTime = 0;
    auto& f = c.EditFlags();
    f.ModuleIdentified = false;
    f.AliveSeen = false;
    f.LoaderActive = false;
    f.WatchHoldOff = 0;
    auto& l = c.EditLink();
    l.LinkKind = lkNone;
    l.LoaderIpFallback = false;
    l.MacScanActive = false;
    l.MacText.clear();
    l.MacPrefix.clear();
    c.EditIpList().Clear();
    auto& v = c.View;
    v.tsEtherVisible = false;
    v.tsEthListVisible = false;
    v.cbEthList = false;
    v.edtuser.clear();
    v.edtpass.clear();
    v.mnScoutBoxVisible = false;
}

void LoadWorkingState(IFileSystem& fs, const std::string& programDir, TConfigurator& c,
                      TWorkingState& ws, std::vector<TStoreOutcome>& outcomes) {
    ws.Folders = ProgramFolders(programDir);
    CreateProgramFolders(fs, ws.Folders);

    auto sys = LoadSysFileStore(fs, programDir);
    ws.Sys = std::move(sys.Value);
    // The configurator takes LastComPort straight from the record, which is the default record
    // when sysfile.cfg gave nothing usable.
    c.SetLastComPort(ws.Sys.LastComPort);
    ws.SysFileUnread = sys.Unread();
    CollectFailure(outcomes, std::move(sys.Outcome));
    TakeOverSysFile(ws.Sys, c.EditModel());

    // The index from sysfile.cfg is passed in, and ws.Sys.LangIndex is then overwritten with
    // whatever the loader returns, so the loader's result is the run's language.
    auto lang = LoadLangIndex(fs, programDir, ws.Sys.LangIndex);
    ws.Sys.LangIndex = lang.Value;
    CollectFailure(outcomes, std::move(lang.Outcome));

    auto telegrams = LoadTelegramStore(fs, programDir);
    c.EditModel().Telegrams = telegrams.Value;
    ws.TelegramsUnread = telegrams.Unread();
    CollectFailure(outcomes, std::move(telegrams.Outcome));

    auto ipList = LoadIpListStore(fs, programDir);
    c.EditIpList() = std::move(ipList.Value);
    ws.IpListUnread = ipList.Unread();
    CollectFailure(outcomes, std::move(ipList.Outcome));

    // The description is optional and never written here: no default.
    CollectFailure(outcomes, LoadStoreFile(fs, PathJoin(programDir, kMemoFileName),
                                           TStoreFileRules{}, [&c](std::string_view text) {
                                               c.EditModel().Description = DecodeDescription(text);
                                               return true;
                                           }));
}

void FinishCreateState(TConfigurator& c) {
    NormaliseAndRefreshAllChannels(c);
    c.SetDefaultWireLabels(MakeDefaultWireLabels(c.Model.Identity.OutputKind, *c.Tr));
    ShowModuleType(c);
    // The baseline is committed only after the channels are normalised and the default labels are
    // set. Those adjustments therefore count as part of the starting state, and UpdateChangedState
    // compares against them.
    c.EditModel().CommitBaseline();
    UpdateChangedState(c);
    c.View.lbService.clear();
}

void ApplyComListAtShow(TConfigurator& c, TWorkingState& ws, bool comListEmpty) {
    // With no COM port, LastComPort is cleared in ws.Sys as well as in the configurator, so the
    // close writes 0 back into sysfile.cfg.
    if (comListEmpty) {
        c.EditFlags().LinkOpen = false;
        ws.Sys.LastComPort = 0;
        c.SetLastComPort(0);
    } else {
        c.EditFlags().LinkOpen = true;
    }
}

void ShowInitialState(TConfigurator& c) {
    c.View.Caption = MainCaption(*c.Tr);
    c.View.StatusPanels[2].Text = "  " + c.T("Keine Verbindung zum Modul");
    c.View.lblIFVersion = c.Model.Identity.InterfaceVersionText;
    // ffTelegrams is set from the interface kind before ApplyFeatureFlags runs, so the flags that
    // get applied already include it.
    c.EditModel().Features.ffTelegrams = TelegramsSupported(c.Model.Identity.InterfaceKind);
    ApplyFeatureFlags(c);
    UpdateChangedState(c);
    NormaliseAndRefreshAllChannels(c);
    WatchdogSettingChanged(c);
}

void SaveWorkingState(IFileSystem& fs, TWorkingState& ws, const KnownIpList& ipList,
                      const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels,
                      const TTelegramTable& telegrams, std::vector<TStoreOutcome>& outcomes) {
    const std::string& dir = ws.Folders.ProgramDir;
    // If iplist.txt was unreadable at start-up, this run's addresses are merged into it instead of
    // replacing a list the run never saw.
    CollectFailure(outcomes, ws.IpListUnread ? MergeIntoIpListStore(fs, dir, ipList)
                                             : SaveIpListStore(fs, dir, ipList));
    // The record takes the current channels and labels even when sysfile.cfg was unread; in that
    // case only the file write is replaced by a NotSavedBecauseUnread outcome.
    StoreIntoSysFile(ws.Sys, channels, gridLabels);
    CollectFailure(outcomes, ws.SysFileUnread ? NotSavedBecauseUnread(PathJoin(dir, kSysFileName))
                                              : SaveSysFileStore(fs, dir, ws.Sys));
    CollectFailure(outcomes, ws.TelegramsUnread
                                 ? NotSavedBecauseUnread(PathJoin(dir, kTelegramStoreName))
                                 : SaveTelegramStore(fs, dir, telegrams));
    // The language is saved no matter what the unread flags say.
    CollectFailure(outcomes, SaveLanguageAtClose(fs, dir, ws.Sys.LangIndex));
}

} // namespace klv
