// The inventory of a batch: CSV, one module a line, "link,file" or
// "link,file,name". A first line "link,file,name" (or "link,file") is a
// header and may be left out; blank lines and lines starting with '#' are
// skipped. Fields may be quoted ("a, b" and "" for a quote inside), so a
// name may hold a comma. A relative file is taken from the inventory's
// folder, so that an inventory and its files can move together.
//
// A line that cannot run (a LINK that cannot be read, a missing file name,
// the same module as an earlier line) is kept with its error: it becomes a
// failed result of its own and never stops the other lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"

namespace klv::ctl {

struct TInventoryLine {
    int LineNumber = 0;
    std::string LinkText; // as written
    std::optional<TLinkTarget> Link;
    std::string File; // with the inventory's folder in front of a relative one
    std::optional<std::string> Name;
    std::string Error; // why the line cannot run; empty when it can
};

// folder: the inventory's folder ("" for the current one). error: set when
// the text as a whole is no inventory (no module line at all).
std::vector<TInventoryLine> ParseInventory(std::string_view text, const std::string& folder,
                                           std::string& error);

// One CSV line's fields; false when a quote is not closed.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);
// A field for a CSV file: quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);

} // namespace klv::ctl
