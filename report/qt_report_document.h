// The report on a paged device: the preview's printer, a real printer or a
// PDF file. The pages are drawn anew each time, from the report input taken
// when "Drucken" was chosen.
#pragma once

#include <QString>

#include <functional>

#include "ports/translator.h"
#include "report/report_pages.h"

class QPagedPaintDevice;
class QPrinter;

namespace klv {

// A4 portrait, coordinates from the paper's corner (the report keeps its own
// margins).
void SetupReportPrinter(QPrinter& printer);

// Paints pages from..to (1-based, limited to the report's pages) one per
// device page; onPage is told each page's number before it is drawn. False
// when the device cannot be painted on.
bool PaintReport(QPagedPaintDevice& device, const TReportInput& in, const ITranslator& tr,
                 int from = 1, int to = kReportPageCount,
                 const std::function<void(int page)>& onPage = {});

// The four pages as a PDF file, through a printer in PDF mode. False, with
// the reason, when the file cannot be written.
bool WriteReportPdf(const QString& path, const TReportInput& in, const ITranslator& tr,
                    QString* error = nullptr);

} // namespace klv
