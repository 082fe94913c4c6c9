/*
 * Writes a PDF report of a configuration file without the window. The file is read and decoded as
 * a check, then loaded into a configurator through TConfigFiles with dialogs that never open. The
 * report pages are collected from that configurator and written with the chosen language's
 * catalogues. Read, decode and write failures return ecFileError and a missing catalogue returns
 * ecFailed, each with one line on err.
 */
#include "ctl/qt_report_pdf.h"

#include <QDateTime>

#include "core/ansi_text.h"
#include "ctl/exit_codes.h"
#include "ctl/no_file_dialogs.h"
#include "files/config_file.h"
#include "files/config_files.h"
#include "protocol/wiring_view.h"
#include "report/qt_report_document.h"
#include "report/report_pages.h"
#include "ui/qt_language.h"

namespace klv::ctl {

int RunReportCommand(const TCtlRequest& r, IFileSystem& fs, std::ostream& out, std::ostream& err) {
    auto fail = [&](int code, const std::string& message) {
        err << "klvctl: report: " << message << "\n";
        return code;
    };
    const auto content = fs.ReadAll(r.File);
    if (!content)
        return fail(ecFileError, "cannot read " + r.File);
    const auto rec = DecodeConfigFile(*content);
    // Content that does not decode is rejected before anything is loaded. The decoded record also
    // supplies the wire labels set below.
    if (!rec)
        return fail(ecFileError, r.File + " is not a configuration file (" +
                                     std::to_string(kConfigFileSize) + " bytes)");
    // The window's catalogues: the report prints what the preview shows.
    QtLanguage lang;
    if (!lang.SelectLanguage(r.Lang))
        return fail(ecFailed, "no catalogue for the language " + r.Lang);
    TConfigurator c;
    c.SetTranslator(lang);
    TNoFileDialogs dialogs;
    TConfigFiles files(c, fs, dialogs, [] { return std::string(); });
    // Load failures are reported line by line but do not stop the command; the report is still
    // written from what the configurator holds.
    files.OnReport = [&](const TFileReport& report) {
        for (const auto& f : report.Failures)
            err << "klvctl: report: " << f.Path << ": not read\n";
    };
    files.LoadConfigFile(r.File);
    // The wiring page shows the file's labels beside the terminals.
    c.View.lblCon = TerminalNames(c.Model.Identity.OutputKind);
    for (int i = 0; i < kWireLabelCount; ++i)
        c.View.lblWire[static_cast<std::size_t>(i)] =
            AnsiToUtf8(rec->Labels[static_cast<std::size_t>(i)]);

    TReportExtras extras;
    extras.Memo = c.Model.Description;
    extras.ConfigName = c.CurrentConfigName;
    extras.ProgramName = "klvctl";
    extras.DateTime =
        QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy - hh:mm")).toStdString();
    const TReportInput in = CollectReportInput(c, extras);
    QString error;
    if (!WriteReportPdf(QString::fromStdString(r.PdfFile), in, lang, &error))
        return fail(ecFileError, "cannot write " + r.PdfFile + ": " + error.toStdString());
    out << "Report of " << r.File << " written to " << r.PdfFile << "\n";
    return ecSuccess;
}

} // namespace klv::ctl
