/*
 * Turns the print action into a modal preview. Each click asks for the extras and fills in a
 * program name and timestamp when they are empty. It then collects the report input from the
 * configurator and opens a TPrnList that shares the status window this part owns.
 */
#include "report/qt_report_ui.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

namespace klv {

TReportUi::TReportUi(TConfigurator& c, std::function<TReportExtras()> extras, QAction* mnPrint,
                     THandleEvent handle, QWidget* dialogParent)
    : m_c(c), m_extras(std::move(extras)), m_handle(std::move(handle)),
      m_dialogParent(dialogParent), m_status(new TFPrnStatus(*c.Tr, dialogParent)) {
    if (mnPrint)
        connect(mnPrint, &QAction::triggered, this, [this] {
            // With a handler set, the click runs inside it rather than directly.
            if (m_handle)
                m_handle([this] { mnPrintClick(); });
            else
                mnPrintClick();
        });
}

TReportUi::~TReportUi() {
    // m_status is a QPointer, so data() is null once the status window has been destroyed
    // elsewhere, and the delete then does nothing.
    delete m_status.data();
}

void TReportUi::mnPrintClick() {
    TReportExtras extras = m_extras ? m_extras() : TReportExtras{};
    if (extras.ProgramName.empty())
        extras.ProgramName =
            QFileInfo(QApplication::applicationFilePath()).fileName().toStdString();
    if (extras.DateTime.empty())
        extras.DateTime = QDateTime::currentDateTime()
                              .toString(QStringLiteral("dd.MM.yyyy - hh:mm"))
                              .toStdString();
    const TReportInput input = CollectReportInput(m_c, extras);
    // PreviewPorts is copied, so a PDF folder taken from the extras applies to this preview only
    // and the member stays unchanged for later clicks.
    TPrnListPorts ports = PreviewPorts;
    if (ports.PdfFolder.isEmpty())
        ports.PdfFolder = QString::fromStdString(extras.PdfFolder);
    TPrnList preview(input, *m_c.Tr, *m_status, std::move(ports), m_dialogParent);
    if (ShowPreview)
        ShowPreview(preview);
    else
        preview.exec();
}

} // namespace klv
