/*
 * Shows one PDF in a dialog whose stacked pages hold a message label and, once a file has loaded,
 * a PDF view. Load closes the previous document, checks the file, and switches either to the view
 * or to the label with the translated problem and the path. ShowsDocument and Message read back
 * which page is current, so callers can check the outcome after Load.
 */
#include "help/qt_pdf_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

constexpr int kWidth = 731;
constexpr int kHeight = 373;

} // namespace

Tfpdf::Tfpdf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fpdf"));
    setWindowTitle(QStringLiteral("PDF-Viewer"));
    // Resizable, with the system menu and its close entry only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(kWidth, kHeight);

    m_document = new QPdfDocument(this);
    m_lblMissing = Named(new QLabel, "lblPdfMissing");
    m_lblMissing->setAlignment(Qt::AlignCenter);
    m_lblMissing->setWordWrap(true);
    m_lblMissing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_lblMissing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

bool Tfpdf::Load(const QString& path, const ITranslator& tr) {
    m_path = path;
    // The old document is closed first, so the view never still holds the previous sheet.
    m_document->close();
    const char* problem = nullptr;
    if (!QFileInfo(path).isFile())
        problem = "Datenblatt nicht gefunden";
    else if (m_document->load(path) != QPdfDocument::Error::None || m_document->pageCount() < 1)
        problem = "Datenblatt kann nicht gelesen werden";
    if (problem) {
        // Closed again so that a partly loaded document is not kept.
        m_document->close();
        m_lblMissing->setText(QString::fromStdString(tr.Translate(problem)) +
                              QStringLiteral(":\n") + QDir::toNativeSeparators(path));
        m_pages->setCurrentWidget(m_lblMissing);
        return false;
    }
    // The view is made for the first data sheet shown: it starts a render
    // thread and a gesture recogniser, which a run without data sheets does
    // not need.
    if (!m_wbpdf) {
        m_wbpdf = Named(new QPdfView, "wbpdf");
        m_wbpdf->setPageMode(QPdfView::PageMode::MultiPage);
        m_wbpdf->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_wbpdf->setDocument(m_document);
        m_pages->addWidget(m_wbpdf);
    }
    // Reached on every successful load, including one after an earlier failure left the label
    // current.
    m_pages->setCurrentWidget(m_wbpdf);
    return true;
}

void Tfpdf::ShowModal() {
    PlaceOver(this, parentWidget());
    exec();
}

bool Tfpdf::ShowsDocument() const {
    return m_wbpdf && m_pages->currentWidget() == m_wbpdf;
}

QString Tfpdf::Message() const {
    return ShowsDocument() ? QString() : m_lblMissing->text();
}

} // namespace klv
