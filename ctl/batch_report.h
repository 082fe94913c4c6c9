// The results of a batch: one per inventory line (link, module number, what
// differed before and what differs after, the verdict, the seconds it took)
// and a summary, in words, as JSON and as CSV.
#pragma once

#include <string>
#include <vector>

#include "ctl/apply.h"
#include "ctl/inventory.h"

namespace klv::ctl {

struct TBatchResult {
    TInventoryLine Line;
    TApplyOutcome Outcome;
    double Seconds = 0;
    bool Ran = false; // false: the line could not run, or the batch was stopped first
};

// "unchanged", "changed", "failed" or "interrupted" (a first Ctrl-C or
// SIGTERM stopped it between two commands, or before it started).
std::string Verdict(const TBatchResult& r);

struct TBatchSummary {
    int Modules = 0, Unchanged = 0, Changed = 0, Failed = 0, Stopped = 0;
    bool Interrupted = false; // a signal stopped the batch
    double Seconds = 0;       // the whole batch
    double Slowest = 0;       // the module that took longest
    int Jobs = 0;
};
TBatchSummary Summarise(const std::vector<TBatchResult>& results, double seconds, int jobs);
// 0 when every module took its file, 1 when one did not, 6 when a signal
// stopped the batch.
int BatchExitCode(const TBatchSummary& s);

std::string BatchWords(const std::vector<TBatchResult>& results, const TBatchSummary& s);
std::string BatchJson(const std::vector<TBatchResult>& results, const TBatchSummary& s);
std::string BatchCsv(const std::vector<TBatchResult>& results);
std::string SummaryWords(const TBatchSummary& s);

} // namespace klv::ctl
