/*
 * Puts the firmware loader on screen with Qt and wires it into the program. TDLoader is the
 * dialog: it builds the widgets, copies TFirmwareLoader's TLoaderView into them in Render, and
 * supplies the loader's message box, file-open dialog and close. Each button click runs the
 * matching loader handler through Run and then renders again. TFirmwareUpdateUi creates the serial
 * port, dialog and loader, and routes serial bytes and network replies to the loader. It hooks the
 * menu action to ModulProgDLClick, which calls back RunLoaderDialog to run the dialog modally
 * between FormCreate and FormClose.
 */
#include "loader/qt_loader_dialog.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/qt_channels.h"
#include "protocol/net_channel.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

// The loader's strings are UTF-8; they are converted at each widget boundary.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The dialog never gets smaller than this; the constructor takes the larger of this and the
// layout's size hint.
constexpr int kDialogWidth = 278;
constexpr int kDialogHeight = 164;
// The info area says what the file holds and what state the module is in:
// room for a few lines of words at a readable width.
constexpr int kDetailWidthChars = 60;
constexpr int kDetailLines = 6;

} // namespace

// ---------------------------------------------------------------- TDLoader

TDLoader::TDLoader(const ITranslator& tr, QWidget* parent) : QDialog(parent), m_tr(tr) {
    setObjectName(QStringLiteral("TDLoader"));
    // A fixed-size dialog with title, system menu and close box but no minimize or maximize
    // buttons; the close box also leads through done.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* file = new QHBoxLayout;
    m_lblFile = Named(new QLabel, "lblFile");
    m_edFile = Named(new QLineEdit, "edFile");
    m_edFile->setReadOnly(true);
    m_btnFileSearch = Named(new QPushButton, "btnFileSearch");
    file->addWidget(m_lblFile);
    file->addWidget(m_edFile, 1);
    file->addWidget(m_btnFileSearch);
    layout->addLayout(file);

    m_lblInfo = Named(new QLabel, "lblInfo");
    m_lblInfo->setAlignment(Qt::AlignCenter);
    // Filling the background lets the InfoBk palette colour show. The detail label reuses the same
    // palette, so the two read as one box.
    m_lblInfo->setAutoFillBackground(true);
    QFont bold = m_lblInfo->font();
    bold.setBold(true);
    m_lblInfo->setFont(bold);
    QPalette pal = m_lblInfo->palette();
    pal.setColor(QPalette::Window, ToQColor(TColor::InfoBk, pal, QPalette::Window));
    m_lblInfo->setPalette(pal);
    // At least one and a half text lines high, so the status line keeps its height while empty.
    m_lblInfo->setMinimumHeight(m_lblInfo->fontMetrics().height() * 3 / 2);
    m_lblDetail = Named(new QLabel, "lblDetail");
    m_lblDetail->setWordWrap(true);
    m_lblDetail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblDetail->setAutoFillBackground(true);
    m_lblDetail->setPalette(pal);
    m_lblDetail->setMargin(2);
    m_lblDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QFontMetrics fm = m_lblDetail->fontMetrics();
    m_lblDetail->setMinimumWidth(fm.averageCharWidth() * kDetailWidthChars);
    // Six text lines plus the 2-pixel margin above and below; FitDetail raises this when a text
    // needs more.
    m_lblDetail->setFixedHeight(fm.lineSpacing() * kDetailLines + 4);
    // One box: the status line above, the words below.
    auto* info = new QVBoxLayout;
    info->setSpacing(0);
    info->addWidget(m_lblInfo);
    info->addWidget(m_lblDetail);
    layout->addLayout(info);

    m_progress = Named(new QProgressBar, "ProgressBar1");
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    m_btnUpdate = Named(new QPushButton, "btnUpdate");
    m_btnCancel = Named(new QPushButton, "btnCancel");
    buttons->addStretch(1);
    buttons->addWidget(m_btnUpdate);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    // Each click goes through Run. While no loader is attached it only renders; otherwise it
    // renders after the handler, so the view shows what the handler changed.
    connect(m_btnFileSearch, &QPushButton::clicked, this,
            [this] { Run([this] { m_loader->btnFileSearchClick(); }); });
    connect(m_btnUpdate, &QPushButton::clicked, this,
            [this] { Run([this] { m_loader->btnUpdateClick(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this,
            [this] { Run([this] { m_loader->btnCancelClick(); }); });
    // The labels get their texts before measuring, so sizeHint reflects the translated words.
    Retranslate();
    // The fixed size of the original, grown where the fonts need more.
    const QSize hint = sizeHint();
    setFixedSize(std::max(kDialogWidth, hint.width()), std::max(kDialogHeight, hint.height()));
}

void TDLoader::Retranslate() {
    setWindowTitle(Text(m_tr.Translate("Firmware Update")));
    m_lblFile->setText(Text(m_tr.Translate("File")));
    m_btnFileSearch->setText(Text(m_tr.Translate("Search")));
    m_btnUpdate->setText(Text(m_tr.Translate("Update")));
    m_btnCancel->setText(Text(m_tr.Translate("Abort")));
}

void TDLoader::Render() {
    if (!m_loader)
        return;
    const TLoaderView& v = m_loader->View();
    const QString file = Text(v.edFile);
    // Each widget is set only when its value differs, so repeated renders during a transfer leave
    // what is already shown untouched.
    if (m_edFile->text() != file)
        m_edFile->setText(file);
    const QString info = Text(v.lblInfo);
    if (m_lblInfo->text() != info)
        m_lblInfo->setText(info);
    const QString detail = Text(v.lblDetail);
    if (m_lblDetail->text() != detail) {
        m_lblDetail->setText(detail);
        // Only a changed detail text can need more height.
        FitDetail();
    }
    SetTextColor(m_lblInfo, v.lblInfoColor, QPalette::WindowText);
    if (m_progress->value() != v.Progress)
        m_progress->setValue(v.Progress);
    if (m_btnUpdate->isEnabled() != v.btnUpdateEnabled)
        m_btnUpdate->setEnabled(v.btnUpdateEnabled);
}

void TDLoader::FitDetail() {
    // The file's summary and a state explanation together can need more lines
    // than the box was made for (a long translation, a larger font): the box
    // and the dialog grow so that no line is cut off.
    const int need = m_lblDetail->heightForWidth(m_lblDetail->width());
    // The box only grows; a shorter text keeps the height reached before.
    if (need <= m_lblDetail->height())
        return;
    m_lblDetail->setFixedHeight(need);
    // The layout is activated first so that sizeHint counts the new label height; the width stays
    // as it is.
    layout()->activate();
    setFixedSize(width(), std::max(height(), sizeHint().height()));
}

void TDLoader::Run(const std::function<void()>& handler) {
    if (m_loader)
        handler();
    Render();
}

void TDLoader::Message(const std::string& text) {
    // Rendered first, so the dialog behind the modal box shows the state that led to the message.
    Render();
    // When OnMessage is set, it replaces the box entirely.
    if (OnMessage) {
        OnMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::Question, windowTitle(), Text(text), QMessageBox::Ok, this);
    box.exec();
}

std::optional<std::string> TDLoader::ChooseFirmwareFile(const std::string& dir,
                                                        const std::string& name) {
    // When OnChooseFile is set, it answers instead of the file dialog.
    if (OnChooseFile)
        return OnChooseFile(dir, name);
    // OpenFirmDir: existing files in existing folders only.
    QFileDialog open(this, windowTitle(), Text(dir),
                     Text(m_tr.Translate("Hex file")) + QStringLiteral(" (*.hex)"));
    open.setObjectName(QStringLiteral("OpenFirmDir"));
    open.setFileMode(QFileDialog::ExistingFile);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    if (!name.empty())
        open.selectFile(Text(name));
    // Cancelling, and accepting with no file selected, both give nullopt.
    if (open.exec() != QDialog::Accepted || open.selectedFiles().isEmpty())
        return std::nullopt;
    return open.selectedFiles().constFirst().toStdString();
}

void TDLoader::CloseDialog() {
    // A dialog that is not shown is left alone, so a close request outside exec neither calls done
    // nor reaches FormCloseQuery.
    if (isVisible())
        done(QDialog::Rejected);
}

void TDLoader::done(int result) {
    // Every way out (Abort, the close box, Escape, the end of a download)
    // passes here: the loader stops and keeps its settings.
    if (m_loader)
        m_loader->FormCloseQuery();
    QDialog::done(result);
}

// ---------------------------------------------------------------- TFirmwareUpdateUi

TFirmwareUpdateUi::TFirmwareUpdateUi(TConfigurator& c, TWaits& waits,
                                     QtSerialChannel& serialChannel, Tnet& net, IFileSystem& fs,
                                     std::function<TLoaderFolders()> folders, QAction* modulProgDL,
                                     THandleEvent handle, QWidget* dialogParent)
    : m_c(c), m_waits(waits), m_serialChannel(serialChannel), m_net(net),
      m_folders(std::move(folders)), m_modulProgDL(modulProgDL), m_handle(std::move(handle)) {
    // The port is built on the serial channel's Map. The dialog comes before the loader because
    // the loader takes it as its ILoaderDialogs, and the loader is attached to the dialog last.
    m_port = std::make_unique<QtLoaderSerialPort>(serialChannel.Map());
    m_dialog = new TDLoader(*c.Tr, dialogParent);
    m_loader = std::make_unique<TFirmwareLoader>(c, waits.Clock(), *m_port, *m_dialog, fs);
    m_dialog->SetLoader(m_loader.get());
    // From here on, the loader's serial bytes and network replies go to TFirmwareLoader.
    m_port->OnBytes = [this](std::string_view bytes) { m_loader->SerialBytesArrived(bytes); };
    m_net.OnLoaderReply = [this](std::string_view text) { m_loader->NetworkReply(text); };
    if (m_modulProgDL)
        connect(m_modulProgDL, &QAction::triggered, this, [this] {
            auto run = [this] { ModulProgDLClick(m_c, m_waits, m_serialChannel, *this); };
            if (m_handle)
                m_handle(run);
            else
                run();
        });
}

TFirmwareUpdateUi::~TFirmwareUpdateUi() {
    // The callbacks are cleared first, so no byte or reply reaches the loader while it and the
    // dialog are torn down. The dialog is then detached, so its Run and done stop calling the
    // loader.
    m_net.OnLoaderReply = nullptr;
    m_port->OnBytes = nullptr;
    if (m_dialog)
        m_dialog->SetLoader(nullptr);
    delete m_dialog.data();
}

void TFirmwareUpdateUi::Render() {
    // The dialog shows the download's progress while the transfer waits.
    if (m_open && m_dialog)
        m_dialog->Render();
}

void TFirmwareUpdateUi::RunLoaderDialog(const std::string& loaderPortName) {
    // The folders are asked for at each opening, because they are known only once the program has
    // chosen its folder.
    if (m_folders) {
        TLoaderFolders f = m_folders();
        m_loader->SetFolders(std::move(f.ProgramDir), std::move(f.FirmwareDir));
    }
    // FormCreate prepares the view before the first Render, so the dialog opens already showing
    // it.
    m_loader->FormCreate(loaderPortName);
    m_dialog->Retranslate();
    m_dialog->Render();
    m_open = true;
    // FormShow runs once the dialog is on the screen.
    QMetaObject::invokeMethod(
        m_dialog,
        [this] {
            m_loader->FormShow();
            m_dialog->Render();
        },
        Qt::QueuedConnection);
    // The queued call cannot run before this event loop starts, and that is after the dialog has
    // been shown.
    m_dialog->exec();
    // exec returns after a running download has come back from its waits.
    m_open = false;
    // FormClose runs after exec has returned and m_open is cleared, so Render no longer draws into
    // the closed dialog.
    m_loader->FormClose();
}

} // namespace klv
