// The report on Qt: the preview window's navigation, printing a page range,
// the PDF file, and "Drucken" in the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include "report/qt_print_preview.h"
#include "report/qt_report_document.h"
#include "report/qt_report_ui.h"
#include "support/report_sample.h"

using namespace klv;

namespace {

// Identity translation keeps the German texts that the page indicator and error assertions compare
// against.
const IdentityTranslator kTr;

// Loads a written PDF once on construction, so a test can read back its page count, page sizes and
// page text.
struct PdfFile {
    QPdfDocument doc;
    explicit PdfFile(const QString& path) { doc.load(path); }
    int Pages() const { return doc.pageCount(); }
    QString Text(int page) { return doc.getAllText(page).text(); }
};

// Gives each test its own temporary folder for PDF files and a status window whose progress bar
// the printing tests observe.
class ReportWindow : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    TFPrnStatus status{kTr};
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ReportWindow, PreviewOpensOnPageOneAtPageWidthAndStaysInsideThePages) {
    TPrnList w(test::SampleReportInput(), kTr, status);
    w.show();
    EXPECT_EQ(w.PageCount(), kReportPageCount);
    EXPECT_EQ(w.PageIndicator(), QStringLiteral("Seite 1 von 4"));
    EXPECT_EQ(w.PrnPreview()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    auto* zoom = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->count(), 6);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("Seitenbreite"));

    // Navigation is clamped: Prior on page 1 stays on page 1 and Next on page 4 stays on page 4.
    w.BtnPriorClick();
    EXPECT_EQ(w.CurrentPage(), 1);
    w.BtnNextClick();
    EXPECT_EQ(w.PageIndicator(), QStringLiteral("Seite 2 von 4"));
    w.BtnLastClick();
    EXPECT_EQ(w.CurrentPage(), 4);
    w.BtnNextClick();
    EXPECT_EQ(w.CurrentPage(), 4);
    EXPECT_EQ(w.PageIndicator(), QStringLiteral("Seite 4 von 4"));
    w.BtnFirstClick();
    EXPECT_EQ(w.CurrentPage(), 1);

    // Combo index 5 selects fit-in-view and index 2 a fixed zoom factor of 1.5.
    w.ComboBox1Change(5);
    EXPECT_EQ(w.PrnPreview()->zoomMode(), QPrintPreviewWidget::FitInView);
    w.ComboBox1Change(2);
    EXPECT_DOUBLE_EQ(w.PrnPreview()->zoomFactor(), 1.5);
}

TEST_F(ReportWindow, PdfOfTheSampleHasFourA4Pages) {
    const QString path = Path("sample.pdf");
    ASSERT_TRUE(WriteReportPdf(path, test::SampleReportInput(), kTr));
    PdfFile pdf(path);
    // 595.3 by 841.9 points is A4 (210 by 297 mm at 72 points per inch), allowed within one point.
    ASSERT_EQ(pdf.Pages(), 4);
    for (int i = 0; i < 4; ++i) {
        const QSizeF size = pdf.doc.pagePointSize(i);
        EXPECT_NEAR(size.width(), 595.3, 1.0);
        EXPECT_NEAR(size.height(), 841.9, 1.0);
    }
    EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("Einstellungen")));
    EXPECT_TRUE(pdf.Text(1).contains(QStringLiteral("Anschlussbelegung")));
    EXPECT_TRUE(pdf.Text(2).contains(QStringLiteral("Pumpenstation Halle 3")));
    EXPECT_TRUE(pdf.Text(3).contains(QStringLiteral("Messages in literal notation")));

    // An empty page range paints nothing, not even a blank sheet.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("empty.pdf"));
    // Page 3 to page 2 is an empty range, so PaintReport returns false and the printer never
    // creates its output file.
    EXPECT_FALSE(PaintReport(printer, test::SampleReportInput(), kTr, 3, 2));
    EXPECT_FALSE(QFile::exists(Path("empty.pdf")));

    QString error;
    // A folder that does not exist makes the write fail, and the optional error pointer receives a
    // non-empty message.
    EXPECT_FALSE(
        WriteReportPdf(Path("no-such-folder/x.pdf"), test::SampleReportInput(), kTr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportWindow, PrintingPagesTwoToThreePrintsTheWiringAndTheDescription) {
    const QString path = Path("printed.pdf");
    int gaugeAtEnd = -1;
    TPrnListPorts ports;
    // This port replaces the print dialog: it checks that four pages are offered, points the
    // printer at a PDF file and selects pages 2 to 3.
    ports.PrintDialog = [&](QPrinter& printer, int pageCount) -> std::optional<TPrintRange> {
        EXPECT_EQ(pageCount, 4);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return TPrintRange{2, 3};
    };
    TPrnList w(test::SampleReportInput(), kTr, status, ports);
    // Keeps the gauge's last value, which should end at 3, the last page printed, against a
    // maximum of all 4 pages.
    QObject::connect(status.Gauge(), &QProgressBar::valueChanged, [&](int v) { gaugeAtEnd = v; });
    w.BtnPrintClick();
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(gaugeAtEnd, 3);
    EXPECT_EQ(status.Gauge()->maximum(), 4);
    PdfFile pdf(path);
    ASSERT_EQ(pdf.Pages(), 2);
    EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("Anschlussbelegung")));
    EXPECT_TRUE(pdf.Text(1).contains(QStringLiteral("Modulbeschreibung")));

    // A cancelled dialog prints nothing.
    ports.PrintDialog = [](QPrinter&, int) { return std::optional<TPrintRange>(); };
    TPrnList cancelled(test::SampleReportInput(), kTr, status, ports);
    // The earlier file is removed first, so the check below shows that the cancelled print wrote
    // nothing.
    QFile::remove(path);
    cancelled.BtnPrintClick();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportWindow, PdfButtonProposesTheConfigurationNameAndReportsAFailure) {
    QString proposed, shownError;
    QString answer = Path("chosen");
    TPrnListPorts ports;
    ports.PdfFolder = dir.path();
    // Records the proposed path and returns the chosen one; the chosen path has no extension, and
    // the file written is "chosen.pdf".
    ports.ChoosePdfFile = [&](const QString& p) {
        proposed = p;
        return answer;
    };
    ports.ShowError = [&](const QString& text) { shownError = text; };
    TPrnList w(test::SampleReportInput(), kTr, status, ports);
    w.BtnPdfClick();
    // The proposal joins PdfFolder with the sample's base name and ".pdf".
    EXPECT_EQ(proposed, Path("halle3.pdf"));
    EXPECT_EQ(PdfFile(Path("chosen.pdf")).Pages(), 4);
    EXPECT_TRUE(shownError.isEmpty());

    // A path inside a missing folder makes the write fail, and the message reaches ShowError
    // starting with the fixed German prefix.
    answer = Path("missing/out.pdf");
    w.BtnPdfClick();
    EXPECT_TRUE(shownError.startsWith(QStringLiteral("PDF-Datei konnte nicht geschrieben werden")))
        << shownError.toStdString();
}

TEST(ReportMenu, DruckenOpensThePreviewOfTheEditorsContent) {
    TConfigurator c;
    c.View.edModulCustomID = "Kessel";
    QAction mnPrint(nullptr);
    int handled = 0;
    // The fourth argument wraps each menu handler; here it counts the call and runs it at once, so
    // the effect is visible as soon as trigger returns.
    TReportUi ui(
        c, [] { return TReportExtras{}; }, &mnPrint,
        [&](const std::function<void()>& f) {
            ++handled;
            f();
        },
        nullptr);
    int shown = 0;
    // Replaced so the test can inspect the preview built from the editor without showing a window.
    ui.ShowPreview = [&](TPrnList& preview) {
        ++shown;
        EXPECT_EQ(preview.PageCount(), 4);
        EXPECT_EQ(preview.PageIndicator(), QStringLiteral("Seite 1 von 4"));
    };
    mnPrint.trigger();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(shown, 1);
}

TEST_F(ReportWindow, TheSystemPrintDialogPrintsAllPagesToAPdfPrinter) {
    const QString path = Path("dialog.pdf");
    TPrnList w(test::SampleReportInput(), kTr, status);
    // Setting PDF output before the dialog opens makes the accepted print land in a file the test
    // can read.
    w.Printer().setOutputFormat(QPrinter::PdfFormat);
    w.Printer().setOutputFileName(path);
    bool dialogShown = false;
    // The zero-delay timer fires inside the modal dialog's event loop entered by BtnPrintClick; it
    // checks the offered range 1 to 4 and accepts, so every page prints.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialogShown = true;
        EXPECT_EQ(dialog->minPage(), 1);
        EXPECT_EQ(dialog->maxPage(), 4);
        dialog->accept();
    });
    w.BtnPrintClick();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(PdfFile(path).Pages(), 4);
}
