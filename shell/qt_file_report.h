// A file operation's report (files/config_files.h) as one message in the
// user's language: the failures with their files and reasons, then the
// fields whose characters were written as '?'.
#pragma once

#include <QString>

#include <vector>

#include "files/config_files.h"
#include "ui/qt_language.h"

namespace klv {

QString FileReportText(const QtLanguage& lang, const TFileReport& report);
// The same for texts sent to the module: the fields that went out with '?'.
QString SentLossyText(const QtLanguage& lang, const std::vector<std::string>& fields);

// The message ids FileReportText and SentLossyText use, for the catalogue checks.
const std::vector<const char*>& FileReportMessageIds();

} // namespace klv
