/*
 * Draws the report onto a paged device. The printer is set to A4 portrait with zero margins.
 * PaintReport opens a single QPainter on the device and, for each page in the clamped range,
 * scales it to page units and passes a QtReportCanvas to DrawReportPage. The layout is computed
 * once and shared by every page. WriteReportPdf runs the same path through a printer in PDF mode.
 */
#include "report/qt_report_document.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "report/qt_report_canvas.h"

namespace klv {

void SetupReportPrinter(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode puts the origin at the paper's corner, so the layout's own margins are not
    // added on top of printer margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PaintReport(QPagedPaintDevice& device, const TReportInput& in, const ITranslator& tr, int from,
                 int to, const std::function<void(int page)>& onPage) {
    from = std::max(from, 1);
    to = std::min(to, kReportPageCount);
    // An empty range would still give the printer a blank sheet.
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TReportLayout layout = MakeReportLayout();
    for (int page = from; page <= to; ++page) {
        // A new sheet is requested before every page except the first, so n pages give exactly n
        // sheets.
        if (page > from)
            device.newPage();
        if (onPage)
            onPage(page);
        // Save and restore bracket each page so that the scaling from ScaleToPageUnits starts from
        // the same transform every time instead of compounding.
        painter.save();
        ScaleToPageUnits(painter, device);
        QtReportCanvas canvas(painter);
        DrawReportPage(canvas, layout, in, tr, page);
        painter.restore();
    }
    return painter.end();
}

bool WriteReportPdf(const QString& path, const TReportInput& in, const ITranslator& tr,
                    QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(QFileInfo(path).completeBaseName());
    printer.setCreator(QStringLiteral("klvset"));
    SetupReportPrinter(printer);
    if (PaintReport(printer, in, tr))
        return true;
    // On failure, error receives the file's absolute path.
    if (error)
        *error = QFileInfo(path).absoluteFilePath();
    return false;
}

} // namespace klv
