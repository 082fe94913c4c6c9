// The print preview window TPrnList and the progress window TFPrnStatus.
//
// TPrnList shows the report on QPrintPreviewWidget (PrnPreview) under a
// toolbar: first, previous, the page indicator, next, last, the zoom list,
// "Drucken", "Einstellung", "PDF" and "Zurueck" (also Escape). The pages are
// drawn from the report input taken when the window was made, each time the
// preview or a printer asks for them.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <QString>

#include <functional>

#include "ports/translator.h"
#include "report/report_pages.h"

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace klv {

// The progress window of printing: one gauge `pb`, no system buttons.
class TFPrnStatus final : public QDialog {
    Q_OBJECT
  public:
    explicit TFPrnStatus(const ITranslator& tr, QWidget* parent = nullptr);
    // Shown with the translated caption and a range 0..pages.
    void Start(int pages);
    void SetPage(int page);
    void Finish();
    QProgressBar* Gauge() const { return m_pb; }

  private:
    const ITranslator& m_tr;
    QProgressBar* m_pb = nullptr;
};

// The page range the person chose in the print dialog.
struct TPrintRange {
    int From = 1, To = 1;
};

// What the window asks of the person, replaceable in tests.
struct TPrnListPorts {
    // The print dialog over pages 1..pageCount; nothing when cancelled.
    std::function<std::optional<TPrintRange>(QPrinter& printer, int pageCount)> PrintDialog;
    // The printer set-up dialog.
    std::function<void(QPrinter& printer)> PageSetupDialog;
    // The PDF file to write, proposed path given; empty when cancelled.
    std::function<QString(const QString& proposed)> ChoosePdfFile;
    std::function<void(const QString& text)> ShowError;
    // The folder the PDF file is proposed in.
    QString PdfFolder;
};

class TPrnList final : public QDialog {
    Q_OBJECT
  public:
    TPrnList(const TReportInput& input, const ITranslator& tr, TFPrnStatus& status,
             TPrnListPorts ports = {}, QWidget* parent = nullptr);
    ~TPrnList() override;

    QPrintPreviewWidget* PrnPreview() const { return m_preview; }
    QString PageIndicator() const;
    int CurrentPage() const;
    int PageCount() const;
    QPrinter& Printer() { return m_printer; }

    void BtnFirstClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnLastClick();
    void ComboBox1Change(int index);
    void BtnPrintClick();
    void BtnPrintSetupClick();
    // Saves the four pages as a PDF file.
    void BtnPdfClick();

  private:
    void PrnPreviewChange();
    void GoToPage(int page);
    QString Tr(const char* id) const;

    TReportInput m_input;
    const ITranslator& m_tr;
    TFPrnStatus& m_status;
    TPrnListPorts m_ports;
    QPrinter m_printer{QPrinter::HighResolution};
    QPrintPreviewWidget* m_preview = nullptr;
    QToolButton* m_midBtn = nullptr;
    QComboBox* m_zoom = nullptr;
};

} // namespace klv
