/*
 * Turns each inventory line's result into a verdict, counts verdicts and times into a summary, and
 * renders both as an aligned table with summary words, as JSON or as CSV. Verdict is the single
 * place that maps a line's code and Ran flag to a word, and Summarise counts by that word, so
 * every rendering agrees with its summary. An inventory error on a line overrides the outcome's
 * code and message.
 */
#include "ctl/batch_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ctl/exit_codes.h"

namespace klv::ctl {

namespace {

std::string Seconds(double s) {
    char buf[32];
    // One decimal, e.g. 12.06 s prints as "12.1".
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

int Tenths(double s) {
    // Whole tenths for the JSON Decimal fields: 2.5 s gives 25, 1.26 s gives 13.
    return static_cast<int>(std::lround(s * 10));
}

// The fields that differed; the CSV separates them with "; ", so that a
// plain split at commas still finds the columns.
std::string Before(const TBatchResult& r, std::string_view separator = ", ") {
    if (!r.Outcome.Identified)
        return "-";
    return r.Outcome.Before.empty() ? "equal" : DiffFieldList(r.Outcome.Before, separator);
}

std::string After(const TBatchResult& r, std::string_view separator = ", ") {
    if (!r.Outcome.Identified)
        return "-";
    // A failure before any write shows "not written" instead of a comparison that never happened.
    if (!r.Outcome.Changed && r.Outcome.Code != ecSuccess)
        return "not written";
    return r.Outcome.After.empty() ? "equal" : DiffFieldList(r.Outcome.After, separator);
}

std::string Message(const TBatchResult& r) {
    if (!r.Line.Error.empty())
        return "inventory: " + r.Line.Error;
    return r.Outcome.Failure;
}

int Code(const TBatchResult& r) {
    // A bad inventory line reports ecRefused whatever the outcome holds.
    return r.Line.Error.empty() ? r.Outcome.Code : ecRefused;
}

std::string Pad(std::string s, std::size_t n) {
    // Longer texts are kept whole, so a long value pushes the rest of its row right.
    if (s.size() < n)
        s.append(n - s.size(), ' ');
    return s;
}

} // namespace

std::string Verdict(const TBatchResult& r) {
    // Interrupted is tested first so it is not counted as failed; a line that did not run is
    // failed even with a success code.
    if (Code(r) == ecInterrupted)
        return "interrupted";
    if (Code(r) != ecSuccess || !r.Ran)
        return "failed";
    return r.Outcome.Changed ? "changed" : "unchanged";
}

TBatchSummary Summarise(const std::vector<TBatchResult>& results, double seconds, int jobs) {
    TBatchSummary s;
    s.Modules = static_cast<int>(results.size());
    s.Seconds = seconds;
    s.Jobs = jobs;
    for (const auto& r : results) {
        s.Slowest = std::max(s.Slowest, r.Seconds);
        const std::string v = Verdict(r);
        (v == "unchanged"     ? s.Unchanged
         : v == "changed"     ? s.Changed
         : v == "interrupted" ? s.Stopped
                              : s.Failed)++;
    }
    return s;
}

int BatchExitCode(const TBatchSummary& s) {
    // Summarise leaves Interrupted false; the caller sets it. Interrupted lines alone, without the
    // flag, give ecSuccess.
    if (s.Interrupted)
        return ecInterrupted;
    return s.Failed == 0 ? ecSuccess : ecFailed;
}

std::string SummaryWords(const TBatchSummary& s) {
    return "Summary: " + std::to_string(s.Modules) + " module(s): " + std::to_string(s.Unchanged) +
           " unchanged, " + std::to_string(s.Changed) + " changed, " + std::to_string(s.Failed) +
           " failed" +
           (s.Stopped ? ", " + std::to_string(s.Stopped) + " interrupted" : std::string()) +
           "\nTime: " + Seconds(s.Seconds) + " s in all, " + std::to_string(s.Jobs) +
           " module(s) at once, the slowest " + Seconds(s.Slowest) + " s\n";
}

std::string BatchWords(const std::vector<TBatchResult>& results, const TBatchSummary& s) {
    // At least the width of the header "link"; a longer link widens the column for every row.
    std::size_t linkWidth = 4;
    for (const auto& r : results)
        linkWidth = std::max(linkWidth, r.Line.LinkText.size());
    std::string out = "line  " + Pad("link", linkWidth) + "  module        verdict    seconds  " +
                      "before -> after\n";
    for (const auto& r : results) {
        std::string num = std::to_string(r.Line.LineNumber);
        // Line numbers are right-aligned in four columns, 7 as "   7"; five digits or more are not
        // padded.
        out += std::string(num.size() < 4 ? 4 - num.size() : 0, ' ') + num + "  " +
               Pad(r.Line.LinkText, linkWidth) + "  " +
               Pad(r.Outcome.ModuleNumber.empty() ? "-" : r.Outcome.ModuleNumber, 12) + "  " +
               Pad(Verdict(r), 9) + "  " + Pad(Seconds(r.Seconds), 7) + "  ";
        const std::string message = Message(r);
        if (r.Outcome.Identified)
            out += Before(r) + " -> " + After(r);
        if (!message.empty())
            out += (r.Outcome.Identified ? "; " : "") + message;
        out += "\n";
    }
    return out + SummaryWords(s);
}

std::string BatchJson(const std::vector<TBatchResult>& results, const TBatchSummary& s) {
    TJsonWriter json;
    json.BeginObject().BeginArray("modules");
    for (const auto& r : results) {
        json.BeginObject()
            .Number("line", r.Line.LineNumber)
            .String("link", r.Line.LinkText)
            .String("file", r.Line.File)
            .String("module_number", r.Outcome.ModuleNumber)
            .String("verdict", Verdict(r))
            .Number("exit_code", Code(r))
            .Decimal("seconds", Tenths(r.Seconds))
            .Number("milliseconds", static_cast<std::int64_t>(std::llround(r.Seconds * 1000)));
        if (r.Outcome.Identified) {
            json.BeginObject("before").String("name", r.Outcome.NameBefore);
            DiffJson(json, "differences", r.Outcome.Before);
            json.EndObject().BeginObject("after").String("name", r.Outcome.NameAfter);
            DiffJson(json, "differences", r.Outcome.After);
            json.EndObject();
        }
        if (const std::string m = Message(r); !m.empty())
            json.String("message", m);
        json.EndObject();
    }
    json.EndArray()
        .BeginObject("summary")
        .Number("modules", s.Modules)
        .Number("unchanged", s.Unchanged)
        .Number("changed", s.Changed)
        .Number("failed", s.Failed)
        .Number("interrupted", s.Stopped)
        .Decimal("seconds", Tenths(s.Seconds))
        .Decimal("slowest_seconds", Tenths(s.Slowest))
        .Number("jobs", s.Jobs)
        .EndObject()
        .EndObject();
    return json.Text() + "\n";
}

std::string BatchCsv(const std::vector<TBatchResult>& results) {
    std::string out = "line,link,file,module_number,name_before,name_after,before,after,verdict,"
                      "exit_code,seconds,message\n";
    for (const auto& r : results) {
        const std::vector<std::string> fields = {std::to_string(r.Line.LineNumber),
                                                 r.Line.LinkText,
                                                 r.Line.File,
                                                 r.Outcome.ModuleNumber,
                                                 r.Outcome.NameBefore,
                                                 r.Outcome.NameAfter,
                                                 Before(r, "; "),
                                                 After(r, "; "),
                                                 Verdict(r),
                                                 std::to_string(Code(r)),
                                                 Seconds(r.Seconds),
                                                 Message(r)};
        for (std::size_t i = 0; i < fields.size(); ++i)
            out += (i ? "," : "") + CsvField(fields[i]);
        out += "\n";
    }
    return out;
}

} // namespace klv::ctl
