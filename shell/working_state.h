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

#include "protocol/configurator.h"
#include "shell/program_dir.h"
#include "shell/sysfile.h"

namespace klv {

inline constexpr char kMemoFileName[] = "memotxt.txt";

struct TWorkingState {
    TProgramFolders Folders;
    // The last working settings as read at start-up. Its LangIndex is the
    // language of the run and its LastComPort the last COM port opened; close
    // writes the record back with the channels and labels of that moment.
    TSysFileRec Sys = DefaultSysFileRec();

    std::int32_t LangIndex() const { return Sys.LangIndex; }
};

// FormCreate steps 2 and 5: the run-time state of a fresh start; the
// network tabs hidden and the network log off.
void ResetRunState(TConfigurator& c);

// FormCreate steps 9 to 13: folders, sysfile.cfg, settings.ini, emsg.bin,
// iplist.txt (into c.IpList), memotxt.txt. Missing or wrongly sized stores are replaced as
// the stores define; read and write failures are appended to errors, and
// start-up goes on with defaults.
void LoadWorkingState(IFileSystem& fs, const std::string& programDir, TConfigurator& c,
                      TWorkingState& ws, std::vector<std::string>& errors);

// FormCreate steps 16 (the plain-data part) to 18: channel panels and the
// module-type view refreshed, the baseline committed, the service list
// cleared.
void FinishCreateState(TConfigurator& c);

// FormShow step 4: without a COM port the link is closed and LastComPort 0.
void ApplyComListAtShow(TConfigurator& c, TWorkingState& ws, bool comListEmpty);

// FormShow steps 6 to 9: caption, "no connection" status, interface version,
// feature flags, changed state, channel panels, watchdog display.
void ShowInitialState(TConfigurator& c);

// FormClose steps 3 to 7. gridLabels are the 8-bit texts of the wiring label
// grid; telegrams the table taken from the telegram grid. Every store is
// attempted even when an earlier one fails; failures are appended to errors.
void SaveWorkingState(IFileSystem& fs, TWorkingState& ws, const KnownIpList& ipList,
                      const TChannelBlock& channels,
                      const std::array<std::string, kWireLabelCount>& gridLabels,
                      const TTelegramTable& telegrams, std::vector<std::string>& errors);

} // namespace klv
