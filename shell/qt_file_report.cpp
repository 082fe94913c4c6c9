#include "shell/qt_file_report.h"

#include <QStringList>

#include "shell/qt_store_messages.h"

namespace klv {

namespace {
constexpr char kLossyId[] = "Zeichen ohne Windows-1252-Form wurden als ? gespeichert in: %1";
} // namespace

QString FileReportText(const QtLanguage& lang, const TFileReport& report) {
    QStringList lines;
    for (const TStoreOutcome& outcome : report.Failures)
        lines << StoreOutcomeText(lang, outcome);
    if (!report.LossyFields.empty()) {
        QStringList fields;
        for (const std::string& f : report.LossyFields)
            fields << QString::fromStdString(f);
        lines << lang.Tr(kLossyId).arg(fields.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

const std::vector<const char*>& FileReportMessageIds() {
    static const std::vector<const char*> ids = {kLossyId};
    return ids;
}

} // namespace klv
