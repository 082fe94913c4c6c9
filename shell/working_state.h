// The working state that carries from one run to the next, and the steps of
// the main window's creation, first display and close that handle it. No
// widget code: the window calls these in its order and renders the result.
//
//   start-up                                close
//   folders created                         iplist.txt   (also when empty)
//   sysfile.cfg   -> Channels, labels       sysfile.cfg  <- Channels, labels
//   settings.ini  -> LangIndex              emsg.bin     <- telegram table
//   emsg.bin      -> telegram table         settings.ini <- language (if present)
//   iplist.txt    -> KnownIpList
//   memotxt.txt   -> description
#pragma once

#include <array>
#include <string>
#include <vector>

#include "files/ip_list_store.h"
#include "files/store_outcome.h"
#include "files/sysfile.h"
#include "protocol/configurator.h"
#include "shell/program_dir.h"

namespace klv {

inline constexpr char kMemoFileName[] = "memotxt.txt";

struct TWorkingState {
    TProgramFolders Folders;
    // The last working settings as read at start-up. Its LangIndex is the
    // language of the run and its LastComPort the last COM port opened; close
    // writes the record back with the channels and labels of that moment.
    TSysFileRec Sys = DefaultSysFileRec();

    // Stores that existed at start-up but could not be read. They were left
    // as they are and the run began with defaults, so the close must not
    // write that state over what they may still hold.
    bool SysFileUnread = false;
    bool TelegramsUnread = false;
    bool IpListUnread = false;

    std::int32_t LangIndex() const { return Sys.LangIndex; }
};

// Window creation: the run-time state of a fresh start; the network tabs
// hidden and the network log off.
void ResetRunState(TConfigurator& c);

// Window creation: folders, sysfile.cfg, settings.ini, emsg.bin, iplist.txt
// (into c.IpList), memotxt.txt. Missing or wrongly sized stores are replaced
// as the stores define. A store that exists but cannot be read is left
// unchanged and marked in ws, so that the close leaves it alone as well.
// Read and write failures are appended to outcomes (failures only, each with
// its file), and start-up goes on with defaults.
void LoadWorkingState(IFileSystem& fs, const std::string& programDir, TConfigurator& c,
                      TWorkingState& ws, std::vector<TStoreOutcome>& outcomes);

// End of window creation, the plain-data part: channel panels and the
// module-type view refreshed, the baseline committed, the service list
// cleared.
void FinishCreateState(TConfigurator& c);

// First display, after the link scan: without a COM port the link is closed
// and LastComPort 0.
void ApplyComListAtShow(TConfigurator& c, TWorkingState& ws, bool comListEmpty);

// First display: caption, "no connection" status, interface version,
// feature flags, changed state, channel panels, watchdog display.
void ShowInitialState(TConfigurator& c);

// Close: iplist.txt, sysfile.cfg, emsg.bin and the language in settings.ini.
// gridLabels are the 8-bit texts of the wiring label grid; telegrams the table
// taken from the telegram grid. Every store is attempted even when an earlier
// one fails; failures are appended to outcomes. sysfile.cfg and emsg.bin that
// could not be read at start-up are not written (NotSavedUnread); iplist.txt
// in that case only gets the run's addresses added, and only when it can be
// read by now.
void SaveWorkingState(IFileSystem& fs, TWorkingState& ws, const KnownIpList& ipList,
                      const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels,
                      const TTelegramTable& telegrams, std::vector<TStoreOutcome>& outcomes);

} // namespace klv
