/*
 * Builds the Label CSV group inside a host widget and keeps it in step with a TLabelRegister.
 * Edits in the file and format fields are written straight into the register. Button clicks, the
 * browse dialog and focus or double-click events on the fields run through the window's event
 * handler. Each register operation returns a TFileReport, which Tell passes on only when it is not
 * empty. Render copies the register's file name and lines back to the widgets, rebuilding the list
 * only when the lines changed.
 */
#include "shell/qt_label_register.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {
constexpr char kFormatRefusedId[] =
    "Formatfehler: das Format muss vier Texte (%s) aufnehmen; nichts eingetragen";
} // namespace

TLabelRegisterGroup::TLabelRegisterGroup(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs,
                                         QWidget* host, THandleEvent handle,
                                         std::function<void(const TFileReport&)> report)
    : m_c(c), m_dialogs(dialogs), m_register(fs, dialogs, *c.Tr), m_handle(std::move(handle)),
      m_report(std::move(report)) {
    // Zero margins, so the group fills the host widget exactly.
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = Named(new QGroupBox, "gbLabelCSV");
    hostLayout->addWidget(group);
    auto* grid = new QGridLayout(group);

    grid->addWidget(Tagged(new QLabel, "lblLabelFile", "Datei"), 0, 0);
    m_edLabelFile = Named(new QLineEdit, "edLabelFile");
    grid->addWidget(m_edLabelFile, 0, 1);
    auto* browse = Named(new QToolButton, "btnLabelFile");
    browse->setText(QStringLiteral("..."));
    grid->addWidget(browse, 0, 2);

    grid->addWidget(Tagged(new QLabel, "lblFormatString", "Format"), 1, 0);
    m_edFormatString = Named(new QLineEdit, "edFormatString");
    m_edFormatString->setReadOnly(true);
    // The format field starts from the register's format and stays read-only until its "?" button
    // unlocks it.
    m_edFormatString->setText(QString::fromStdString(m_register.FormatString));
    grid->addWidget(m_edFormatString, 1, 1);
    auto* edit = Named(new QToolButton, "edFormatStringButton");
    edit->setText(QStringLiteral("?"));
    grid->addWidget(edit, 1, 2);

    m_lbCsvList = Named(new QListWidget, "lbCsvList");
    grid->addWidget(m_lbCsvList, 2, 0, 1, 3);
    auto* write = Tagged(new QPushButton, "btnWriteCSV", "Serienummer eintragen");
    auto* clear = Tagged(new QPushButton, "btnCsvFileClear", "Datei leeren");
    grid->addWidget(write, 3, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(clear, 3, 1, 1, 2, Qt::AlignRight);

    // Double click, entering and leaving the file field read the file again.
    m_edLabelFile->installEventFilter(this);
    // The format field is filtered only for FocusOut, which locks it again.
    m_edFormatString->installEventFilter(this);
    // Typing updates the register at once, without the handler; the file is read again only on the
    // filtered events.
    connect(m_edLabelFile, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_register.FileName = text.toStdString(); });
    connect(m_edFormatString, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_register.FormatString = text.toStdString(); });
    connect(browse, &QToolButton::clicked, this, [this] {
        m_handle([this] {
            TFileDialogRequest r;
            r.Filter = "CSV (*." + std::string(kRegisterExtension) + ")";
            r.DefaultSuffix = kRegisterExtension;
            r.FileName = m_register.FileName;
            r.ConfirmOverwrite = false; // the register is appended to
            // A cancelled dialog leaves the file name as it was; a chosen path is read at once, so
            // the list shows that file's lines.
            if (const auto path = m_dialogs.ChooseSaveFile(r)) {
                m_register.FileName = *path;
                edLabelFileDblClick();
            }
        });
    });
    connect(edit, &QToolButton::clicked, this,
            [this] { m_handle([this] { edFormatStringCustomButtons0Click(); }); });
    connect(write, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnWriteCSVClick(); }); });
    connect(clear, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnCsvFileClearClick(); }); });
}

// Returning the base result lets the events still reach the fields; the handler runs alongside
// them, not instead of them.
bool TLabelRegisterGroup::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == m_edLabelFile && (type == QEvent::MouseButtonDblClick ||
                                     type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        m_handle([this] { edLabelFileDblClick(); });
    } else if (watched == m_edFormatString && type == QEvent::FocusOut) {
        m_handle([this] { edFormatStringExit(); });
    }
    return QObject::eventFilter(watched, event);
}

void TLabelRegisterGroup::Tell(const TFileReport& report) {
    if (!report.Empty() && m_report)
        m_report(report);
}

void TLabelRegisterGroup::edLabelFileDblClick() {
    Tell(m_register.edLabelFileDblClick());
}

void TLabelRegisterGroup::btnWriteCSVClick() {
    const QDate today = QDate::currentDate();
    const auto& id = m_c.Model.Identity;
    const TRegisterEntry entry{RegisterDate(today.year(), today.month(), today.day()),
                               ModelAndKindText(id), ModuleNumber(id), m_c.Link.MenuMacText};
    const TFileReport report = m_register.btnWriteCSVClick(entry);
    // When the register refused the format, the report it returned is dropped and a single
    // WriteFailed failure naming the register's file is told instead.
    if (m_register.FormatRefused) {
        // Said in the service list and in a box: the entry was not made.
        m_c.ServiceLine(m_c.T(kFormatRefusedId));
        TFileReport refused;
        refused.Failures.push_back(
            {TStoreOutcomeKind::WriteFailed, m_register.FileName, m_c.T(kFormatRefusedId)});
        Tell(refused);
        return;
    }
    Tell(report);
}

void TLabelRegisterGroup::btnCsvFileClearClick() {
    Tell(m_register.btnCsvFileClearClick());
}

// Unlocks the format field and moves the focus into it; leaving the field then reaches
// edFormatStringExit through the event filter.
void TLabelRegisterGroup::edFormatStringCustomButtons0Click() {
    m_edFormatString->setReadOnly(false);
    m_edFormatString->setFocus();
}

void TLabelRegisterGroup::edFormatStringExit() {
    m_edFormatString->setReadOnly(true);
}

// The file field is set only when it differs, so a render with the same name does not reset the
// text or cursor of the field.
void TLabelRegisterGroup::Render() {
    const QString file = QString::fromStdString(m_register.FileName);
    if (m_edLabelFile->text() != file)
        m_edLabelFile->setText(file);
    // Comparing against the copy of what was last shown keeps the list, with its selection and
    // scroll position, untouched when the lines are unchanged.
    if (m_register.Lines == m_linesShown)
        return;
    m_linesShown = m_register.Lines;
    m_lbCsvList->clear();
    for (const std::string& line : m_linesShown)
        m_lbCsvList->addItem(QString::fromStdString(line));
}

} // namespace klv
