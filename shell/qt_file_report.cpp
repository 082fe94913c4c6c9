/*
 * Turns a file report into one message in the user's language. Each failure becomes a line through
 * StoreOutcomeText, and lossy fields add one more translated line listing them, separated by
 * commas.
 */
#include "shell/qt_file_report.h"

#include <QStringList>

#include "shell/qt_store_messages.h"

namespace klv {

namespace {
constexpr char kLossyId[] = "Zeichen ohne Windows-1252-Form wurden als ? gespeichert in: %1";
constexpr char kSentLossyId[] = "Zeichen ohne Windows-1252-Form wurden als ? gesendet in: %1";

QString FieldList(const std::vector<std::string>& fields) {
    QStringList names;
    for (const std::string& f : fields)
        names << QString::fromStdString(f);
    return names.join(QStringLiteral(", "));
}
} // namespace

// Lines are joined with newlines; a report with no failures and no lossy fields gives an empty
// string.
QString FileReportText(const QtLanguage& lang, const TFileReport& report) {
    QStringList lines;
    for (const TStoreOutcome& outcome : report.Failures)
        lines << StoreOutcomeText(lang, outcome);
    if (!report.LossyFields.empty())
        lines << lang.Tr(kLossyId).arg(FieldList(report.LossyFields));
    return lines.join(QLatin1Char('\n'));
}

QString SentLossyText(const QtLanguage& lang, const std::vector<std::string>& fields) {
    return lang.Tr(kSentLossyId).arg(FieldList(fields));
}

// The static list is built on the first call and then shared; it holds the same arrays that are
// passed to Tr.
const std::vector<const char*>& FileReportMessageIds() {
    static const std::vector<const char*> ids = {kLossyId, kSentLossyId};
    return ids;
}

} // namespace klv
