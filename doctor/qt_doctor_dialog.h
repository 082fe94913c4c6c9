// The window "Diagnose": the connection doctor's findings, each in plain
// words with what to do, and TDoctorUi, the window part that puts the entry
// "Diagnose …" into the link menu "Verbindung" and opens it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "doctor/doctor.h"
#include "link/com_port_map.h"
#include "ui/window_part.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextBrowser;

namespace klv {

// What a run needs from the program at the moment it starts: the link
// options and known addresses, the COM map, the device of the open serial
// link.
struct TDoctorContext {
    TDoctorOptions Options;
    ComPortMap ComPorts;
    std::string OwnDevice;
};

class TDoctorDialog final : public QDialog {
    Q_OBJECT
  public:
    using TMakeProbe = std::function<std::unique_ptr<IDoctorProbe>(const TDoctorContext&)>;
    TDoctorDialog(const ITranslator& tr, std::function<TDoctorContext()> context,
                  TMakeProbe makeProbe = {}, QWidget* parent = nullptr);

    // Runs the doctor (the window stays responsive: the probes wait in the
    // event loop) and shows its findings.
    void RunCheck();
    void Retranslate();
    const TDoctorReport& Report() const { return m_report; }
    // The findings as the window shows them (HTML).
    static QString FindingsHtml(const ITranslator& tr, const TDoctorReport& report);

  private:
    void Render();

    const ITranslator& m_tr;
    std::function<TDoctorContext()> m_context;
    TMakeProbe m_makeProbe;
    TDoctorReport m_report;
    bool m_running = false;
    bool m_ran = false;
    QLabel* m_lblSummary = nullptr;
    QTextBrowser* m_findings = nullptr;
    QPushButton* m_btnAgain = nullptr;
    QPushButton* m_btnClose = nullptr;
};

// A window part: the entry mnDoctor of the link menu and the window it opens.
class TDoctorUi final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // `makeProbe`: the machine's probe by default.
    TDoctorUi(const ITranslator& tr, QMenu* mnLink, std::function<TDoctorContext()> context,
              THandleEvent handle = {}, QWidget* dialogParent = nullptr,
              TDoctorDialog::TMakeProbe makeProbe = {});
    ~TDoctorUi() override;

    void Render() override {}
    void Retranslate() override;
    TDoctorDialog& Dialog() { return *m_dialog; }
    QAction* Entry() const { return m_entry; }

  private:
    const ITranslator& m_tr;
    QPointer<QAction> m_entry;
    QPointer<TDoctorDialog> m_dialog;
};

} // namespace klv
