// klvctl report: the configuration report of a configuration file as a PDF
// file, drawn offscreen as "Laden" and "Drucken" > "PDF" would draw it, in
// the language the request names, with the window's catalogues.
#pragma once

#include <ostream>

#include "ctl/ctl_args.h"
#include "ports/file_system.h"

namespace klv::ctl {

// An exit code; needs a QGuiApplication (fonts, the printer in PDF mode).
int RunReportCommand(const TCtlRequest& r, IFileSystem& fs, std::ostream& out, std::ostream& err);

} // namespace klv::ctl
