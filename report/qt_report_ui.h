// The window part of the report: "Drucken" in the menu "Datei" builds the
// report input from the editor and opens the preview window modally; the
// progress window of printing lives as long as the part.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "protocol/configurator.h"
#include "report/qt_print_preview.h"
#include "report/report_pages.h"
#include "ui/window_part.h"

class QAction;
class QWidget;

namespace klv {

class TReportUi final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // extras: what the configurator does not hold (description, configuration
    // name, the telegram grid as shown).
    TReportUi(TConfigurator& c, std::function<TReportExtras()> extras, QAction* mnPrint,
              THandleEvent handle, QWidget* dialogParent);
    ~TReportUi() override;

    void Render() override {}
    // Builds the report and shows the preview until it is closed.
    void mnPrintClick();

    TFPrnStatus& PrnStatus() { return *m_status; }
    // How the preview is shown: modally by default; tests look at it instead.
    std::function<void(TPrnList&)> ShowPreview;
    TPrnListPorts PreviewPorts;

  private:
    TConfigurator& m_c;
    std::function<TReportExtras()> m_extras;
    THandleEvent m_handle;
    QWidget* m_dialogParent;
    QPointer<TFPrnStatus> m_status;
};

} // namespace klv
