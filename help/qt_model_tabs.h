// The model tabs of the description tab: the page control pcLR with one tab
// per output kind, "K....L" and "K....R", each with the models the model
// table places on it (KE-20L, KS-20L, KU-20L; KE-20R, KS-20R, KU-20R).
// Each model shows as a picture (LMDLImage1 .. LMDLImage6, whose help keyword
// holds the model code) and as a vertical label (lblLR0 .. lblLR5, whose
// caption is the model code); a click on either opens the model's data sheet
// in the viewer Tfpdf.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "help/qt_pdf_viewer.h"
#include "ports/file_system.h"
#include "ports/translator.h"
#include "ui/window_part.h"

class QTabWidget;

namespace klv {

// A caption written from bottom to top.
class TVerticalLabel final : public QWidget {
    Q_OBJECT
  public:
    explicit TVerticalLabel(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_text;
};

// Where the data sheets are and which language suffix they carry, as they
// are at the moment of a click.
struct TDataSheetPlace {
    std::string DocDir;
    std::string Suffix;               // ".pdf" or "_en.pdf"
    std::vector<std::string> Shipped; // folders with a doc/ shipped with the program
};

inline constexpr char kHelpKeywordProperty[] = "helpKeyword";

class TModelTabs final : public TWindowPart {
  public:
    // show: how the loaded viewer is shown (default: modally).
    TModelTabs(QWidget* host, std::function<TDataSheetPlace()> place, IFileSystem& fs,
               const ITranslator& tr, THandleEvent handle, QWidget* window,
               std::function<void(Tfpdf&)> show = {});

    void Render() override {}

    // A model label's caption or a picture's help keyword: the data sheet of
    // that model code, or nothing when the code has no entry.
    void ShowDataSheet(const std::string& modelCode);
    Tfpdf& Viewer() { return *m_fpdf; }
    QTabWidget* PageControl() const { return m_pcLR; }

  private:
    std::function<TDataSheetPlace()> m_place;
    IFileSystem& m_fs;
    const ITranslator& m_tr;
    std::function<void(Tfpdf&)> m_show;
    QTabWidget* m_pcLR = nullptr;
    Tfpdf* m_fpdf = nullptr;
};

} // namespace klv
