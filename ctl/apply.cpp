/*
 * Compares a module with a configuration file and writes only what differs. ApplyConfiguration
 * decodes the file, opens the link, compares, then picks a plan: any channel difference means the
 * whole write with restart and awaited read, a name-only difference a name write, and a requested
 * watchdog that differs its own command. Unless the whole write's read came last, the module is
 * read again and compared; channels that sent no record count as differences. RunDiff and RunApply
 * wrap it and print words or JSON.
 */
#include "ctl/apply.h"

#include "core/ansi_text.h"
#include "files/config_files.h"
#include "protocol/sequences.h"
#include "protocol/watchdog.h"

namespace klv::ctl {

namespace {

// The runner's failure report, kept in the outcome as well.
void Failed(TCtlRunner& runner, TApplyOutcome& out, int code, const std::string& step,
            const std::string& message) {
    // Code is whatever runner.Fail returns; Failure keeps "step: message", e.g. "apply: cannot
    // read a.cfg", for reports built from the outcome later.
    out.Code = runner.Fail(code, step, message);
    out.Failure = step + ": " + message;
}

// The interval a write sends with channel 1: the file's when it is one of
// the list's, otherwise the module's (as the window's list then shows it).
int IntervalToSend(const TChannelBlock& file, const TChannelBlock& module) {
    // An interval is valid when it indexes kAutoMsgIntervals; with the file's past the end and the
    // module's at 2, 2 is sent, and with neither valid, 0.
    const auto inList = [](std::uint8_t i) { return i < kAutoMsgIntervals.size(); };
    if (inList(file[1].Extra()))
        return file[1].Extra();
    return inList(module[1].Extra()) ? module[1].Extra() : 0;
}

// A first Ctrl-C or SIGTERM ends the operation between two commands; the
// caller reports what reached the module.
bool Stopped(const TCtlRunner& runner, TApplyOutcome& out) {
    if (!runner.Interrupted())
        return false;
    out.Code = ecInterrupted;
    out.Failure = "interrupted";
    return true;
}

void SummaryJson(TJsonWriter& json, const TCtlRunner& runner, const TApplyOutcome& o) {
    json.String("link", runner.LinkText()).String("module_number", o.ModuleNumber);
}

} // namespace

std::optional<TWatchdogSetting> RequestedWatchdog(const TCtlRequest& r) {
    if (!r.WatchdogGiven)
        return std::nullopt;
    return TWatchdogSetting{static_cast<std::uint8_t>(r.WatchdogTenths), r.WatchdogOutputs,
                            r.WatchdogPing};
}

TApplyOutcome ApplyConfiguration(TCtlRunner& runner, const TApplyRequest& r) {
    TApplyOutcome out;
    const TCtlParts& p = runner.Parts();
    TConfigurator& c = p.c;
    // Prefixes every failure, so the same fault reads "diff: ..." or "apply: ...".
    const char* step = r.DiffOnly ? "diff" : "apply";

    const auto content = p.fs.ReadAll(r.File);
    if (!content) {
        Failed(runner, out, ecFileError, step, "cannot read " + r.File);
        return out;
    }
    const auto rec = DecodeConfigFile(*content);
    if (!rec) {
        Failed(runner, out, ecFileError, step,
               r.File + " is not a configuration file (" + std::to_string(kConfigFileSize) +
                   " bytes)");
        return out;
    }
    if (const int rc = runner.OpenLink(r.Link); rc != ecSuccess) {
        // An interrupt during opening wins over the open's own code; only a serial port that did
        // not open gets its own message, every other case reads as no answer.
        out.Code = runner.Interrupted() ? ecInterrupted : rc;
        out.Failure = c.Link.LinkKind == lkSerial && !c.Flags.LinkOpen
                          ? "open: the serial port cannot be opened"
                          : "read: no answer from the module";
        return out;
    }
    out.Identified = true;
    out.ModuleNumber = ModuleNumber(c.Model.Identity);
    // Both names start as the name just read, so an outcome that ends before any write shows the
    // name unchanged.
    out.NameBefore = out.NameAfter = AnsiToUtf8(c.Model.Identity.ModuleName);

    // Over MAC or IP links the requested watchdog ping is sent; over a serial link the module's
    // own ping is kept.
    const bool network = r.Link.Kind == lkMac || r.Link.Kind == lkIp;
    const std::string nameUtf8 = r.Name.value_or(ConfigNameText(*rec));
    const TConfigTarget want = TargetFromFile(*rec, nameUtf8, r.Watchdog);
    out.Before = ConfigDifferences(c.Model, want, network);
    // After starts as Before, so a diff, an equal module or an early stop reports the same set
    // both ways.
    out.After = out.Before;
    // These returns leave Changed false, which RunApply reads as "unchanged" or as a failure
    // before any write.
    if (r.DiffOnly || out.Before.empty() || Stopped(runner, out))
        return out;

    // Nothing is written to a module that cannot take all of it.
    const bool watchdogDiffers = r.Watchdog && [&] {
        for (const auto& d : out.Before)
            if (d.Field == "watchdog")
                return true;
        return false;
    }();
    // This check precedes setting Changed, so a refused watchdog write counts as a failure before
    // any write.
    if (watchdogDiffers && !c.Model.Features.ffWatchdog) {
        Failed(runner, out, ecFailed, step,
               "the module's firmware (" + std::to_string(c.Model.Identity.FirmwareNumber) +
                   ") has no communication watchdog; nothing was written");
        return out;
    }

    out.Changed = true;
    const bool whole = ChannelsDiffer(out.Before);
    // Before is not empty here; when channels agree and the first difference is not the name, only
    // the watchdog step can remain.
    const bool nameOnly = !whole && out.Before.front().Field == "name";
    std::vector<std::string> plan;
    if (whole) {
        plan.push_back("name");
        for (int i = 0; i < kChannelCount; ++i)
            plan.push_back("A" + std::to_string(i));
        plan.push_back("restart");
    } else if (nameOnly) {
        plan.push_back("name");
    }
    if (watchdogDiffers)
        plan.push_back("watchdog");
    // For a whole write the plan is "name", "A0" up to the last channel, "restart", then
    // "watchdog" when it differs.
    runner.PlanSteps(plan);

    bool readAfter = false;
    if (whole) {
        // The whole sequence: name, eight channels, restart, read.
        WriteConfiguration(
            c, p.waits,
            {nameUtf8, want.Channels, IntervalToSend(rec->Channels, c.Model.ModuleChannels)});
        if (Stopped(runner, out))
            return out;
        // Clearing first means only channel records that arrive after the restart count in the
        // final check.
        runner.ClearReported();
        if (!runner.AwaitRead()) {
            if (!Stopped(runner, out))
                Failed(runner, out, ecNoAnswer, step,
                       "no answer from the module after its restart");
            return out;
        }
        readAfter = true;
    } else if (nameOnly) {
        WriteName(c, p.waits, nameUtf8);
    }
    if (Stopped(runner, out))
        return out;
    if (watchdogDiffers) {
        const TWatchdogSetting sent{r.Watchdog->WatchdogTime, r.Watchdog->WatchdogOutputs,
                                    network ? r.Watchdog->WatchdogPing
                                            : c.Model.Watchdog.WatchdogPing};
        SetWatchdog(c, sent);
        // The pause pumps events while the module takes the command; readAfter is cleared because
        // the read after the restart predates the watchdog change.
        p.waits.DelayPumping(kWriteStepMs);
        readAfter = false;
        if (Stopped(runner, out))
            return out;
    }
    if (!readAfter) {
        // Nothing is acknowledged: read the module again and compare.
        ReadModule(c);
        runner.ClearReported();
        if (!runner.AwaitRead()) {
            if (!Stopped(runner, out))
                Failed(runner, out, ecNoAnswer, step, "no answer from the module after the write");
            return out;
        }
    }
    out.NameAfter = AnsiToUtf8(c.Model.Identity.ModuleName);
    out.After = ConfigDifferences(c.Model, want, network);
    // A channel whose record never arrived since the last ClearReported is added as "not
    // reported", so a partial read fails verification.
    for (int i = 0; i < kChannelCount; ++i)
        if (!runner.ReportedChannels()[static_cast<std::size_t>(i)])
            out.After.push_back({"A" + std::to_string(i) + " record", i, "not reported", "-"});
    if (!out.After.empty()) {
        runner.Err() << "klvctl: " << runner.LinkText() << ": verify:\n" << DiffWords(out.After);
        Failed(runner, out, ecMismatch, "verify",
               std::to_string(out.After.size()) + " field(s) still differ from " + r.File);
    }
    return out;
}

namespace {

TApplyRequest FromRequest(const TCtlRequest& r, bool diffOnly) {
    return {*r.Target, r.File, r.Name, RequestedWatchdog(r), diffOnly};
}

} // namespace

int RunDiff(TCtlRunner& runner, const TCtlRequest& r) {
    const TApplyOutcome o = ApplyConfiguration(runner, FromRequest(r, true));
    // Failures and interrupts were already reported on standard error; only a finished comparison
    // prints here.
    if (o.Code != ecSuccess || runner.Interrupted())
        return o.Code;
    std::ostream& out = runner.Out();
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject();
        SummaryJson(json, runner, o);
        json.String("file", r.File).Bool("equal", o.Before.empty());
        DiffJson(json, "differences", o.Before);
        json.EndObject();
        runner.EmitJson(json.Text());
    } else if (o.Before.empty()) {
        out << runner.LinkText() << " (module " << o.ModuleNumber << ") equals " << r.File << "\n";
    } else {
        out << runner.LinkText() << " (module " << o.ModuleNumber << ") differs from " << r.File
            << " in " << o.Before.size() << " field(s):\n"
            << DiffWords(o.Before);
    }
    out.flush();
    // Exit 0 when equal, ecMismatch when any field differs.
    return o.Before.empty() ? ecSuccess : ecMismatch;
}

int RunApply(TCtlRunner& runner, const TCtlRequest& r) {
    const TApplyOutcome o = ApplyConfiguration(runner, FromRequest(r, false));
    // Failures before any write have been reported on standard error.
    if (!o.Identified || (o.Code != ecSuccess && !o.Changed) || o.Code == ecInterrupted)
        return o.Code;
    std::ostream& out = runner.Out();
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject();
        SummaryJson(json, runner, o);
        json.String("file", r.File)
            .String("result", o.Changed ? "changed" : "unchanged")
            .String("name_before", o.NameBefore)
            .String("name_after", o.NameAfter);
        DiffJson(json, "written", o.Changed ? o.Before : std::vector<TFieldDiff>{});
        json.Bool("verified", o.Code == ecSuccess);
        // Only a failed verification lists the fields that still differ.
        if (o.Code != ecSuccess)
            DiffJson(json, "still_different", o.After);
        json.EndObject();
        runner.EmitJson(json.Text());
    } else if (!o.Changed) {
        out << runner.LinkText() << ": unchanged (module " << o.ModuleNumber << " equals " << r.File
            << ")\n";
    } else {
        out << runner.LinkText() << ": changed (module " << o.ModuleNumber
            << "): " << DiffFieldList(o.Before) << "\n";
        if (o.Code == ecSuccess)
            out << "Verified: the module now equals " << r.File << "\n";
    }
    out.flush();
    return o.Code;
}

} // namespace klv::ctl
