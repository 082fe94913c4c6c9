/*
 * Provides the print preview window and the progress window of printing. TPrnList fills each port
 * left empty with a Qt dialog. It lays out a toolbar over a QPrintPreviewWidget that works on its
 * own m_printer. Whenever the preview needs pages, the handler paints the whole report from the
 * stored input, so each zoom or set-up change redraws it. Every navigation ends in
 * PrnPreviewChange, which rewrites the page indicator. Printing paints straight to m_printer over
 * the chosen range and moves TFPrnStatus page by page. The PDF button writes the report through
 * WriteReportPdf.
 */
#include "report/qt_print_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "report/qt_report_document.h"
#include "report/report_texts.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

// The zoom list: four fixed factors, then page width and whole page.
constexpr std::array<double, 4> kZoomFactors{0.5, 1.0, 1.5, 2.0};
// The zoom list's entries after the four fixed factors.
constexpr int kZoomPageWidth = 4;
constexpr int kZoomWholePage = 5;
constexpr int kPreviewWidth = 792;
constexpr int kPreviewHeight = 573;

// Translator text is taken as UTF-8.
QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// ---------------------------------------------------------------- TFPrnStatus

TFPrnStatus::TFPrnStatus(const ITranslator& tr, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_tr(tr) {
    // Start replaces this title with the translated one.
    setObjectName(QStringLiteral("TFPrnStatus"));
    setWindowTitle(QStringLiteral("Seiten werden gedruckt..."));
    auto* layout = new QVBoxLayout(this);
    m_pb = Named(new QProgressBar, "pb");
    m_pb->setFormat(QStringLiteral("%p%"));
    m_pb->setMinimumWidth(300);
    // A yellow bar on silver.
    m_pb->setStyleSheet(QStringLiteral("QProgressBar { background: rgb(192,192,192); "
                                       "text-align: center; } "
                                       "QProgressBar::chunk { background: yellow; }"));
    layout->addWidget(m_pb);
}

void TFPrnStatus::Start(int pages) {
    setWindowTitle(Qs(m_tr.Translate("Seiten werden gedruckt ..")));
    // SetPage then moves the bar, so page 2 of 4 shows 50%.
    m_pb->setRange(0, pages);
    m_pb->setValue(0);
    show();
}

void TFPrnStatus::SetPage(int page) {
    m_pb->setValue(page);
    // Repaints at once. BtnPrintClick calls this from inside the synchronous PaintReport, so a
    // queued paint would not run until printing ends.
    m_pb->repaint();
}

void TFPrnStatus::Finish() {
    hide();
}

// ---------------------------------------------------------------- TPrnList

TPrnList::TPrnList(const TReportInput& input, const ITranslator& tr, TFPrnStatus& status,
                   TPrnListPorts ports, QWidget* parent)
    : QDialog(parent), m_input(input), m_tr(tr), m_status(status), m_ports(std::move(ports)) {
    // The wait cursor covers the whole build and is restored at the end of the constructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setObjectName(QStringLiteral("TPrnList"));
    setWindowTitle(Tr("Druckvorschau"));
    setFixedSize(kPreviewWidth, kPreviewHeight);
    // The printer gets the report's page set-up before the preview is built on it.
    SetupReportPrinter(m_printer);

    // A port is filled only when empty, so a caller or a test may supply its own.
    if (!m_ports.PrintDialog)
        m_ports.PrintDialog = [this](QPrinter& printer,
                                     int pageCount) -> std::optional<TPrintRange> {
            QPrintDialog dialog(&printer, this);
            dialog.setMinMax(1, pageCount);
            dialog.setFromTo(1, pageCount);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            // Otherwise all pages: with four pages this gives 1 to 4.
            if (dialog.printRange() == QAbstractPrintDialog::PageRange)
                return TPrintRange{dialog.fromPage(), dialog.toPage()};
            return TPrintRange{1, pageCount};
        };
    if (!m_ports.PageSetupDialog)
        m_ports.PageSetupDialog = [this](QPrinter& printer) {
            QPageSetupDialog(&printer, this).exec();
        };
    if (!m_ports.ChoosePdfFile)
        m_ports.ChoosePdfFile = [this](const QString& proposed) {
            return QFileDialog::getSaveFileName(this, Tr("PDF-Datei speichern"), proposed,
                                                QStringLiteral("PDF (*.pdf)"));
        };
    if (!m_ports.ShowError)
        m_ports.ShowError = [this](const QString& text) {
            QMessageBox::warning(this, windowTitle(), text);
        };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    auto arrow = [&](const char* name, QStyle::StandardPixmap icon, void (TPrnList::*click)()) {
        auto* b = Named(new QToolButton, name);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        // Calls the member function handed to the helper on this window.
        connect(b, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
        bar->addWidget(b);
        return b;
    };
    arrow("BtnFirst", QStyle::SP_MediaSkipBackward, &TPrnList::BtnFirstClick);
    arrow("BtnPrior", QStyle::SP_MediaSeekBackward, &TPrnList::BtnPriorClick);
    m_midBtn = Named(new QToolButton, "MidBtn");
    m_midBtn->setMinimumWidth(110);
    m_midBtn->setAutoRaise(true);
    m_midBtn->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_midBtn);
    arrow("BtnNext", QStyle::SP_MediaSeekForward, &TPrnList::BtnNextClick);
    arrow("BtnLast", QStyle::SP_MediaSkipForward, &TPrnList::BtnLastClick);
    bar->addSpacing(12);
    bar->addWidget(Tagged(new QLabel, "Label1", "Zoom:"));
    m_zoom = Named(new QComboBox, "ComboBox1");
    m_zoom->addItems({QStringLiteral("  50 %"), QStringLiteral("100 %"), QStringLiteral("150 %"),
                      QStringLiteral("200 %"), Tr("Seitenbreite"), Tr("Ganze Seite")});
    bar->addWidget(m_zoom);
    bar->addStretch(1);
    auto button = [&](const char* name, const char* id, std::function<void()> click) {
        auto* b = Tagged(new QPushButton, name, id);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(click));
        bar->addWidget(b);
    };
    button("BtnPrint", "Drucken", [this] { BtnPrintClick(); });
    button("BtnPrintSetup", "Einstellung", [this] { BtnPrintSetupClick(); });
    button("BtnPdf", "PDF", [this] { BtnPdfClick(); });
    // Escape closes the window too (QDialog's reject).
    button("BitBtn1", "Zurueck", [this] { reject(); });

    m_preview = Named(new QPrintPreviewWidget(&m_printer, this), "PrnPreview");
    layout->addWidget(m_preview, 1);
    // Called whenever the preview needs pages; each call draws the full report.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PaintReport(*printer, m_input, m_tr); });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &TPrnList::PrnPreviewChange);
    connect(m_zoom, &QComboBox::activated, this, &TPrnList::ComboBox1Change);

    TranslateTagged(this, nullptr, m_tr);
    // FormCreate: page width, the pages built once now.
    m_zoom->setCurrentIndex(kZoomPageWidth);
    m_preview->fitToWidth();
    // Builds the pages now, so that the page count is known for the indicator.
    m_preview->updatePreview();
    m_preview->setCurrentPage(1);
    PrnPreviewChange();
    QApplication::restoreOverrideCursor();
}

// QWidget would delete the preview only after m_printer is destroyed. Deleting it here also
// removes it from its parent, so it is not deleted twice.
TPrnList::~TPrnList() {
    // The preview works on m_printer: it goes first.
    delete m_preview;
}

QString TPrnList::Tr(const char* id) const {
    return Qs(m_tr.Translate(id));
}

int TPrnList::CurrentPage() const {
    return m_preview->currentPage();
}

int TPrnList::PageCount() const {
    return m_preview->pageCount();
}

QString TPrnList::PageIndicator() const {
    return m_midBtn->text();
}

void TPrnList::PrnPreviewChange() {
    const int count = m_preview->pageCount();
    // With no pages the indicator shows "Seite: ". Page 2 of 4 fills the translated "Seite %d von
    // %d" with 2 and 4.
    m_midBtn->setText(count > 0 ? Qs(FormatReportText(m_tr.Translate("Seite %d von %d"),
                                                      {std::to_string(m_preview->currentPage()),
                                                       std::to_string(count)}))
                                : Tr("Seite: "));
    m_midBtn->repaint();
}

void TPrnList::GoToPage(int page) {
    // The preview keeps the page within 1..page count.
    if (page >= 1 && page <= m_preview->pageCount())
        m_preview->setCurrentPage(page);
    PrnPreviewChange();
}

void TPrnList::BtnFirstClick() {
    GoToPage(1);
}

void TPrnList::BtnPriorClick() {
    GoToPage(m_preview->currentPage() - 1);
}

void TPrnList::BtnNextClick() {
    GoToPage(m_preview->currentPage() + 1);
}

void TPrnList::BtnLastClick() {
    GoToPage(m_preview->pageCount());
}

void TPrnList::ComboBox1Change(int index) {
    // Indices 0 to 3 pick a fixed factor (index 2 gives 1.5). Index 4 fits the width, 5 fits the
    // whole page, and any other index leaves the zoom as it is.
    if (index >= 0 && index < static_cast<int>(kZoomFactors.size())) {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(kZoomFactors[static_cast<std::size_t>(index)]);
    } else if (index == kZoomPageWidth) {
        m_preview->fitToWidth();
    } else if (index == kZoomWholePage) {
        m_preview->fitInView();
    }
    m_preview->setFocus();
}

void TPrnList::BtnPrintClick() {
    const int count = m_preview->pageCount();
    // The preview's page count bounds the dialog; nothing is printed when it is cancelled.
    if (const auto range = m_ports.PrintDialog(m_printer, count)) {
        m_status.Start(count);
        // Paints the chosen range straight to the printer, moving the progress bar after each
        // page.
        PaintReport(m_printer, m_input, m_tr, range->From, range->To,
                    [this](int page) { m_status.SetPage(page); });
        m_status.Finish();
    }
    m_preview->setFocus();
}

void TPrnList::BtnPrintSetupClick() {
    m_ports.PageSetupDialog(m_printer);
    // The report keeps its own page and margins.
    SetupReportPrinter(m_printer);
    // The preview redraws its pages with the printer's set-up.
    m_preview->updatePreview();
}

void TPrnList::BtnPdfClick() {
    // With no folder given, the file is proposed in the home folder.
    QString folder = m_ports.PdfFolder.isEmpty() ? QDir::homePath() : m_ports.PdfFolder;
    const QString proposed =
        QDir(folder).filePath(Qs(ReportFileBaseName(m_input)) + QStringLiteral(".pdf"));
    QString path = m_ports.ChoosePdfFile(proposed);
    if (path.isEmpty())
        return;
    // "Bericht" becomes "Bericht.pdf", while "a.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = WriteReportPdf(path, m_input, m_tr, &error);
    // The cursor is restored before any error box, so the box is not shown under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_ports.ShowError(Tr("PDF-Datei konnte nicht geschrieben werden") + QLatin1Char('\n') +
                          error);
}

} // namespace klv
