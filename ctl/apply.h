// klvctl's diff and apply: what a module holds against a configuration file,
// and the writes that make it hold the file, no more than needed.
//
//   read ─> differences? ── none ─────────────────────────> "unchanged"
//                        ├─ a channel ─> whole write (name, 8 channels,
//                        │               restart, read)
//                        ├─ the name only ─> name write
//                        └─ the watchdog (when asked) ─> d
//                                     └─> read again, compare ─> "changed"
//
// Calling apply again on a module that took the file reads it and writes
// nothing, so a line controller may call it as often as it likes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ctl/config_diff.h"
#include "ctl/ctl_runner.h"
#include "ctl/exit_codes.h"

namespace klv::ctl {

struct TApplyRequest {
    TLinkTarget Link;
    std::string File;
    std::optional<std::string> Name; // over the file's name
    std::optional<TWatchdogSetting> Watchdog;
    bool DiffOnly = false; // read and compare; nothing is written
};

struct TApplyOutcome {
    int Code = ecSuccess;
    std::string Failure;               // "step: message" when Code is not ecSuccess
    bool Identified = false;           // the module answered the first read
    bool Changed = false;              // something was written
    std::string ModuleNumber;          // as the module reported it
    std::string NameBefore, NameAfter; // UTF-8
    std::vector<TFieldDiff> Before;    // what differed when read
    std::vector<TFieldDiff> After;     // what still differs after the writes
};

// The file first (a bad file reaches no module), then the link. Failures are
// also reported on the runner's standard error, naming link and step.
TApplyOutcome ApplyConfiguration(TCtlRunner& runner, const TApplyRequest& request);

// The commands: diff ends with 0 when the module equals the file and 5 when
// it does not; apply with 0 for "unchanged" and "changed" alike.
int RunDiff(TCtlRunner& runner, const TCtlRequest& request);
int RunApply(TCtlRunner& runner, const TCtlRequest& request);

// The request's watchdog options, when given.
std::optional<TWatchdogSetting> RequestedWatchdog(const TCtlRequest& request);

} // namespace klv::ctl
