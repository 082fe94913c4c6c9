/*
 * Shows the doctor's report in a dialog and adds the menu entry that opens it. Triggering the
 * entry shows the dialog and calls RunCheck. RunCheck takes a fresh context, builds a probe
 * through the factory, runs RunDoctor and renders the result. Render switches between three
 * states: not run yet (empty), running (a waiting text with the button disabled) and done (a
 * summary plus the findings as HTML). Retranslate on the part reaches the dialog, which renders
 * the current report again in the new language.
 */
#include "doctor/qt_doctor_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "doctor/qt_doctor_probe.h"

namespace klv {

namespace {

QString Tr(const ITranslator& tr, std::string_view id) {
    return QString::fromStdString(tr.Translate(id));
}

// Turns a level into a bold coloured label whose text is escaped before it goes into the markup;
// Info leaves the switch and gets the grey "Note".
QString LevelHtml(const ITranslator& tr, TFindingLevel level) {
    switch (level) {
    case TFindingLevel::Action:
        return QStringLiteral("<b style=\"color:#b00000\">%1</b>")
            .arg(Tr(tr, "Needs action").toHtmlEscaped());
    case TFindingLevel::Ok:
        return QStringLiteral("<b style=\"color:#007000\">%1</b>")
            .arg(Tr(tr, "Works").toHtmlEscaped());
    case TFindingLevel::Info:
        break;
    }
    return QStringLiteral("<b style=\"color:#505050\">%1</b>").arg(Tr(tr, "Note").toHtmlEscaped());
}

} // namespace

// Without a factory, each run probes the machine with a QtDoctorProbe built from the context's COM
// map and own device. The final Retranslate sets the texts, and because nothing has run yet it
// leaves the summary and findings empty.
TDoctorDialog::TDoctorDialog(const ITranslator& tr, std::function<TDoctorContext()> context,
                             TMakeProbe makeProbe, QWidget* parent)
    : QDialog(parent), m_tr(tr), m_context(std::move(context)), m_makeProbe(std::move(makeProbe)) {
    setObjectName(QStringLiteral("TDoctor"));
    if (!m_makeProbe)
        m_makeProbe = [](const TDoctorContext& c) -> std::unique_ptr<IDoctorProbe> {
            return std::make_unique<QtDoctorProbe>(c.ComPorts, c.OwnDevice);
        };
    auto* layout = new QVBoxLayout(this);
    m_lblSummary = new QLabel;
    m_lblSummary->setObjectName(QStringLiteral("lblDoctorSummary"));
    m_lblSummary->setWordWrap(true);
    layout->addWidget(m_lblSummary);
    m_findings = new QTextBrowser;
    m_findings->setObjectName(QStringLiteral("tbDoctorFindings"));
    m_findings->setOpenLinks(false);
    layout->addWidget(m_findings, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnAgain = new QPushButton;
    m_btnAgain->setObjectName(QStringLiteral("btnDoctorAgain"));
    m_btnClose = new QPushButton;
    m_btnClose->setObjectName(QStringLiteral("btnDoctorClose"));
    buttons->addWidget(m_btnAgain);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnAgain, &QPushButton::clicked, this, [this] { RunCheck(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 520);
    Retranslate();
}

void TDoctorDialog::RunCheck() {
    // The probe waits in a nested event loop, so a second click or menu trigger can arrive during
    // a run; this guard drops it instead of nesting a run.
    if (m_running)
        return;
    m_running = true;
    // Rendered before probing so that the waiting text and the disabled button hold for the whole
    // run.
    Render();
    // The context is asked anew on each run, so changed options, COM map or open device take
    // effect at once; the probe lives only until this method returns.
    const TDoctorContext context = m_context();
    const std::unique_ptr<IDoctorProbe> probe = m_makeProbe(context);
    m_report = RunDoctor(*probe, context.Options);
    m_running = false;
    m_ran = true;
    Render();
}

void TDoctorDialog::Retranslate() {
    setWindowTitle(Tr(m_tr, "Diagnose"));
    m_btnAgain->setText(Tr(m_tr, "Check again"));
    m_btnClose->setText(Tr(m_tr, "Close"));
    Render();
}

// Every text taken from the report is HTML-escaped. In the inventory, each line is trimmed: one
// ending in ':' becomes a bold heading, one starting with a space gets two non-breaking spaces in
// front, and any other stays plain.
QString TDoctorDialog::FindingsHtml(const ITranslator& tr, const TDoctorReport& report) {
    QString html;
    for (const TFinding& f : report.Findings) {
        html += QStringLiteral("<p>") + LevelHtml(tr, f.Level) + QStringLiteral(": ") +
                QString::fromStdString(FindingText(tr, f)).toHtmlEscaped();
        const std::string fix = FindingFix(tr, f);
        if (!fix.empty())
            html += QStringLiteral("<br><i>%1</i> %2")
                        .arg(Tr(tr, "What to do:").toHtmlEscaped(),
                             QString::fromStdString(fix).toHtmlEscaped());
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("<hr><p style=\"color:#505050\">");
    for (const std::string& line : DoctorInventory(tr, report)) {
        const bool heading = !line.empty() && line.back() == ':';
        const QString text = QString::fromStdString(line).trimmed().toHtmlEscaped();
        const bool indented = !line.empty() && line.front() == ' ';
        html += heading    ? QStringLiteral("<b>%1</b><br>").arg(text)
                : indented ? QStringLiteral("&nbsp;&nbsp;%1<br>").arg(text)
                           : text + QStringLiteral("<br>");
    }
    html += QStringLiteral("</p>");
    return html;
}

void TDoctorDialog::Render() {
    m_btnAgain->setEnabled(!m_running);
    if (m_running) {
        m_lblSummary->setText(Tr(m_tr, "Checking the serial devices and the network …"));
        return;
    }
    if (!m_ran) {
        m_lblSummary->clear();
        m_findings->clear();
        return;
    }
    // Only Action findings count. With two of them, "%1 finding(s) need action." becomes "2
    // finding(s) need action."; with none, the summary reads "Every link works.".
    int actions = 0;
    for (const TFinding& f : m_report.Findings)
        actions += f.Level == TFindingLevel::Action ? 1 : 0;
    m_lblSummary->setText(
        actions == 0 ? Tr(m_tr, "Every link works.")
                     : QString::fromStdString(FillArgs(m_tr.Translate("%1 finding(s) need action."),
                                                       {std::to_string(actions)})));
    m_findings->setHtml(FindingsHtml(m_tr, m_report));
}

TDoctorUi::TDoctorUi(const ITranslator& tr, QMenu* mnLink, std::function<TDoctorContext()> context,
                     THandleEvent handle, QWidget* dialogParent,
                     TDoctorDialog::TMakeProbe makeProbe)
    : m_tr(tr) {
    m_dialog = new TDoctorDialog(tr, std::move(context), std::move(makeProbe), dialogParent);
    if (mnLink) {
        mnLink->addSeparator();
        m_entry = mnLink->addAction(QString());
        m_entry->setObjectName(QStringLiteral("mnDoctor"));
        // When a handler is given, the opening is passed to it; otherwise it runs at once. Show
        // and raise come before RunCheck, so the window is visible while the probe waits.
        connect(m_entry, &QAction::triggered, this, [this, handle] {
            const auto open = [this] {
                m_dialog->show();
                m_dialog->raise();
                m_dialog->RunCheck();
            };
            if (handle)
                handle(open);
            else
                open();
        });
    }
    Retranslate();
}

TDoctorUi::~TDoctorUi() {
    // m_dialog is a QPointer: if a parent has already destroyed the dialog, the pointer is null
    // and the delete does nothing.
    delete m_dialog; // a dialog without a parent is ours alone
}

void TDoctorUi::Retranslate() {
    if (m_entry)
        m_entry->setText(Tr(m_tr, "Diagnose …"));
    if (m_dialog)
        m_dialog->Retranslate();
}

} // namespace klv
