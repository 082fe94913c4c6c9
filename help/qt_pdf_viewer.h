// Tfpdf: the data-sheet viewer. Shows one PDF file in a resizable window;
// a file that is missing or cannot be read shows a page that says so and
// names the path, never an empty window.
#pragma once

#include <QDialog>
#include <QString>

#include "ports/translator.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

namespace klv {

class Tfpdf final : public QDialog {
    Q_OBJECT
  public:
    explicit Tfpdf(QWidget* parent = nullptr);

    // Loads the file into the view, or the page that names what went wrong
    // (texts in the translator's language). True when the PDF is shown.
    bool Load(const QString& path, const ITranslator& tr);
    // Centred on the parent window, shown modally.
    void ShowModal();

    bool ShowsDocument() const;
    QString Message() const;
    const QString& Path() const { return m_path; }
    QPdfDocument* Document() const { return m_document; }

  private:
    QString m_path;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_wbpdf = nullptr;
    QLabel* m_lblMissing = nullptr;
    QStackedWidget* m_pages = nullptr;
};

} // namespace klv
