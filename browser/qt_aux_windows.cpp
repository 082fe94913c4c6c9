/*
 * Builds the small modal dialogs the device browser opens: a text or password prompt, a serial
 * port chooser, a progress window with one or two bars, and a file chooser. Widgets are placed in
 * dialog units through DluRect and DluSize, so the layout scales with each dialog's font. Each
 * dialog returns 1 when confirmed and 2 from every reject path, because each class overrides
 * reject. The free functions run a dialog with exec and copy its answer into the caller's string
 * only on 1. The progress window runs its open callback once after it first appears and its close
 * callback from its destructor.
 */
#include "browser/qt_aux_windows.h"

#include "browser/qt_browse_window.h"
#include "browser/remembered_paths.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace rt417 {

namespace {

// The button is parented to the dialog, so Qt deletes it with the dialog. The rectangle is already
// in pixels, usually from DluRect.
QPushButton* Button(QDialog* parent, const char* name, const char* text, QRect r) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

QLabel* CentredLabel(QDialog* parent, const char* name, const QString& text, QRect r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(r);
    return l;
}

// The bar's range of 0 to 100 matches the callers, which clamp every percent with qBound before
// setting it.
QProgressBar* Bar(QDialog* parent, const char* name, QRect r) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    p->setGeometry(r);
    return p;
}

} // namespace

// Positions are in this dialog's own dialog units. With an average character width of 8 px and a
// font height of 16 px, DluRect(7, 7, 139, 8) gives x 14, y 14, width 278 and height 16.
TInputPrompt::TInputPrompt(QWidget* owner, const QString& caption, const QString& label,
                           const QString& text, bool passwordMode)
    : QDialog(owner) {
    setObjectName(QStringLiteral("InputPrompt"));
    setWindowTitle(caption);
    lbPrompt = new QLabel(label, this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    lbPrompt->setGeometry(DluRect(*this, 7, 7, 139, 8));
    edText = new QLineEdit(text, this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setGeometry(DluRect(*this, 7, 18, 139, 14));
    // Setting the maximum length after the text is assigned also cuts a longer preset text to 259
    // characters.
    edText->setMaxLength(kMaxPromptChars);
    if (passwordMode) {
        edText->setEchoMode(QLineEdit::Password);
        edText->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    }
    // The preset text starts selected, so the first key typed replaces it.
    edText->selectAll();
    btnOk = Button(this, "btnOk", "OK", DluRect(*this, 43, 42, 50, 14));
    btnOk->setDefault(true);
    btnCancel = Button(this, "btnCancel", "Cancel", DluRect(*this, 96, 42, 50, 14));
    // done(1) is used rather than accept(), so the result is the 1 the callers test for.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, &TInputPrompt::reject);
    setFixedSize(DluSize(*this, 153, 63));
    edText->setFocus();
}

QString TInputPrompt::Text() const {
    return edText->text().left(kMaxPromptChars);
}

// The result of exec is returned unchanged. The caller's text is overwritten only on 1, so Cancel
// leaves it as it was.
int InputPrompt(const QString& caption, const QString& label, std::string& text,
                bool passwordMode) {
    TInputPrompt prompt(QApplication::activeWindow(), caption, label, QString::fromStdString(text),
                        passwordMode);
    const int result = prompt.exec();
    if (result == 1)
        text = prompt.Text().toStdString();
    return result;
}

// Only a result of 1 counts as yes. An empty typed password also replaces the stored one.
bool PasswordPrompt(std::string& serverPassword) {
    return InputPrompt(QStringLiteral("Enter Password"), QStringLiteral("Password:"),
                       serverPassword, true) == 1;
}

// The ports are moved into the dialog. Each combo item carries its index into m_ports, so OK maps
// the shown friendly name back to its port name.
TSerialPortChooser::TSerialPortChooser(QWidget* owner, std::vector<SerialPortEntry> ports,
                                       const std::string& preselected)
    : QDialog(owner), m_ports(std::move(ports)) {
    setObjectName(QStringLiteral("SerialPortChooser"));
    setWindowTitle(QStringLiteral("Select Serial Port"));
    auto* label = new QLabel(QStringLiteral("Port Name"), this);
    const QRect labelRect = DluRect(*this, 7, 7, 34, 8);
    // The label keeps its dialog-unit position but widens to its size hint, so a wide font does
    // not clip "Port Name".
    label->setGeometry(labelRect.x(), labelRect.y(),
                       std::max(labelRect.width(), label->sizeHint().width()), labelRect.height());
    cbPort = new QComboBox(this);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    cbPort->setGeometry(DluRect(*this, 7, 19, 131, 14));
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        cbPort->addItem(QString::fromStdString(m_ports[i].FriendlyName), static_cast<int>(i));
    // The starting row is whatever PreselectedPort returns for the remembered port name.
    cbPort->setCurrentIndex(PreselectedPort(m_ports, preselected));
    // The list opens as wide as its longest name, even where the field is narrower.
    cbPort->view()->setMinimumWidth(cbPort->view()->sizeHintForColumn(0) +
                                    cbPort->view()->verticalScrollBar()->sizeHint().width());
    btnOk = Button(this, "btnOk", "OK", DluRect(*this, 39, 40, 50, 14));
    btnOk->setDefault(true);
    btnCancel = Button(this, "btnCancel", "Cancel", DluRect(*this, 91, 40, 50, 14));
    connect(btnOk, &QPushButton::clicked, this, &TSerialPortChooser::OkClicked);
    connect(btnCancel, &QPushButton::clicked, this, &TSerialPortChooser::reject);
    setFixedSize(DluSize(*this, 148, 61));
}

// With an empty port list currentIndex is -1, so OK does nothing.
void TSerialPortChooser::OkClicked() {
    const int i = cbPort->currentIndex();
    if (i < 0)
        return; // no port chosen: only Cancel ends the window
    // The item data, not the combo row, indexes m_ports.
    m_chosen = m_ports[static_cast<std::size_t>(cbPort->itemData(i).toInt())].PortName;
    done(1);
}

// The port list is enumerated afresh on every call. The caller's port name preselects a row and is
// replaced only on 1.
int SerialPortChooser(std::string& portName) {
    TSerialPortChooser chooser(QApplication::activeWindow(), EnumerateSerialPorts(), portName);
    const int result = chooser.exec();
    if (result == 1)
        portName = chooser.PortName();
    return result;
}

// The single kind has one label and one bar. The dual kind adds an overall label and bar and a
// taller window. pbOverall stays null in the single kind, and SetOverallProgress checks for that.
TProgressWindow::TProgressWindow(QWidget* owner, TKind kind, const QString& caption,
                                 const QString& label1, const QString& label2,
                                 std::function<void()> onOpen, std::function<void()> onClose)
    : QDialog(owner), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(caption);
    lbFile = CentredLabel(this, "lbFile", label1, DluRect(*this, 7, 7, 205, 8));
    if (kind == pwSingle) {
        pbFile = Bar(this, "pbFile", DluRect(*this, 7, 21, 205, 11));
        btnCancel = Button(this, "btnCancel", "Cancel", DluRect(*this, 84, 40, 50, 14));
        setFixedSize(DluSize(*this, 219, 61));
    } else {
        pbFile = Bar(this, "pbFile", DluRect(*this, 7, 19, 205, 11));
        lbOverall = CentredLabel(this, "lbOverall", label2, DluRect(*this, 7, 36, 205, 8));
        pbOverall = Bar(this, "pbOverall", DluRect(*this, 7, 48, 205, 11));
        btnCancel = Button(this, "btnCancel", "Cancel", DluRect(*this, 84, 68, 50, 14));
        setFixedSize(DluSize(*this, 219, 89));
    }
    connect(btnCancel, &QPushButton::clicked, this, &TProgressWindow::reject);
}

// The close callback runs whatever ended the window, including the destruction of a
// stack-allocated window after exec returns. The browser uses it to clear its pointer to this
// window.
TProgressWindow::~TProgressWindow() {
    if (m_onClose)
        m_onClose();
}

// Percentages outside 0 to 100 are clamped.
void TProgressWindow::SetFileProgress(int percent) {
    pbFile->setValue(qBound(0, percent, 100));
}

void TProgressWindow::SetOverallProgress(int percent) {
    if (pbOverall)
        pbOverall->setValue(qBound(0, percent, 100));
}

void TProgressWindow::SetLabel(const QString& text) {
    lbFile->setText(text);
}

// showEvent can fire again if the window is hidden and shown. m_opened limits the open callback to
// one run.
void TProgressWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_opened || !m_onOpen)
        return;
    m_opened = true;
    // After the window is up, so that the step's progress reaches it.
    QTimer::singleShot(0, this, [this] { m_onOpen(); });
}

// Only existing files can be picked. A non-empty path supplies both the start folder and the
// preselected file name. On Cancel, on an empty selection or on a result that is too long, the
// function returns false and the path is left unchanged.
bool ChooseFile(QWidget* owner, const TFileChooserSetup& setup, std::string& path) {
    QFileDialog dialog(owner, QString::fromLatin1(setup.Title));
    dialog.setObjectName(QStringLiteral("FileChooser"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromLatin1(setup.Filters));
    dialog.setDefaultSuffix(QString::fromLatin1(setup.DefaultSuffix));
    // Qt's own dialog also where a desktop offers another: it is the one that
    // honours the filters, the suffix and the start file the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!path.empty()) {
        const QFileInfo initial(QString::fromStdString(path));
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // The limit is counted in UTF-16 characters of the absolute path, not in UTF-8 bytes.
    if (static_cast<std::size_t>(chosen.size()) >= kMaxPathChars)
        return false; // longer than a path the plug-in keeps
    path = chosen.toStdString();
    return true;
}

} // namespace rt417
