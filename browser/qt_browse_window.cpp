#include "browser/qt_browse_window.h"

#include "browser/vex_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rt417 {

namespace {

constexpr int kMaxStatusChars = 260;
constexpr int kStatusPart0Width = 450;

struct TColumn {
    const char* Title;
    int Width;
};
constexpr TColumn kColumns[] = {
    {"", 24}, {"MAC", 110}, {"IP", 90}, {"Version", 100}, {"Comment", 90}};

QPushButton* Button(QWidget* parent, const char* name, const char* text, int y) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setGeometry(DluRect(*parent, 310, y, 52, 14));
    return b;
}

// A window system to show windows on: QApplication would end the process
// without one.
bool DisplayAvailable() {
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

} // namespace

QRect DluRect(const QWidget& w, int x, int y, int width, int height) {
    const QFontMetrics fm(w.font());
    const double ux = fm.averageCharWidth() / 4.0;
    const double uy = fm.height() / 8.0;
    return QRect(qRound(x * ux), qRound(y * uy), qRound(width * ux), qRound(height * uy));
}

QSize DluSize(const QWidget& w, int width, int height) {
    return DluRect(w, 0, 0, width, height).size();
}

TBrowseWindow::TBrowseWindow(TBrowseDlgState& state, QWidget* owner)
    : QDialog(owner), m_state(state) {
    setObjectName(QStringLiteral("Rt417BrowseDlg"));
    setWindowTitle(QStringLiteral("Scoutbox"));
    setModal(true);

    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setGeometry(DluRect(*this, 7, 7, 293, 213));
    lvDevices->setRootIsDecorated(false);
    lvDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList titles;
    for (const auto& c : kColumns)
        titles << QString::fromLatin1(c.Title);
    lvDevices->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        lvDevices->setColumnWidth(i, kColumns[i].Width);

    btnRefresh = Button(this, "btnRefresh", "Refresh", 7);
    btnBuzz = Button(this, "btnBuzz", "Buzz", 23);
    btnChangeMac = Button(this, "btnChangeMac", "Change MAC", 39);
    btnChangeIp = Button(this, "btnChangeIp", "Change IP", 55);
    btnUpload = Button(this, "btnUpload", "Upload", 71);
    btnReboot = Button(this, "btnReboot", "Reboot", 87);
    btnAbort = Button(this, "btnAbort", "Abort", 103);
    btnSelect = Button(this, "btnSelect", "Select", 188);
    btnSelect->setDefault(true);
    btnClose = Button(this, "btnClose", "Close", 204);

    // The template's button column is made for a narrower font than most
    // desktops use: widen it (and the window) to the widest caption.
    QPushButton* const buttons[] = {btnRefresh, btnBuzz,  btnChangeMac, btnChangeIp, btnUpload,
                                    btnReboot,  btnAbort, btnSelect,    btnClose};
    int buttonWidth = DluRect(*this, 0, 0, 52, 14).width();
    for (QPushButton* b : buttons)
        buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    const int extra = buttonWidth - DluRect(*this, 0, 0, 52, 14).width();
    for (QPushButton* b : buttons)
        b->setGeometry(b->x(), b->y(), buttonWidth, b->height());
    QSize client = DluSize(*this, 369, 238);
    client.rwidth() += extra;
    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    lbStatus = new QLabel(sbStatus);
    lbStatus->setFixedWidth(kStatusPart0Width);
    sbStatus->addWidget(lbStatus);
    pbProgress = new QProgressBar(sbStatus);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);
    pbProgress->setVisible(false);
    sbStatus->addWidget(pbProgress, 1);
    const int barHeight = sbStatus->sizeHint().height();
    sbStatus->setGeometry(0, client.height(), client.width(), barHeight);
    setFixedSize(client.width(), client.height() + barHeight);

    if (m_state.Flags & RBDF_STANDALONE_MODE)
        btnSelect->hide();
    connect(btnSelect, &QPushButton::clicked, this, &TBrowseWindow::SelectClicked);
    connect(btnClose, &QPushButton::clicked, this, &TBrowseWindow::reject);
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, &TBrowseWindow::UpdateButtons);
    UpdateButtons();
    lvDevices->setFocus();
}

void TBrowseWindow::ShowStatus(const QString& text) {
    lbStatus->setText(text.left(kMaxStatusChars));
}

void TBrowseWindow::UpdateButtons() {
    const bool idle = m_browserState <= 1;
    const int selected = static_cast<int>(lvDevices->selectedItems().size());
    lvDevices->setEnabled(idle);
    btnRefresh->setEnabled(idle);
    btnUpload->setEnabled(idle);
    btnBuzz->setEnabled(idle && selected > 0);
    btnReboot->setEnabled(idle && selected > 0);
    // The kind of the chosen row decides these; the list has no rows yet.
    btnChangeIp->setEnabled(false);
    btnChangeMac->setEnabled(false);
    btnSelect->setEnabled(false);
    btnAbort->setEnabled(m_browserState >= 1);
}

void TBrowseWindow::SelectClicked() {
    // Ends with 1 only for exactly one chosen VexOS device; the list has no
    // device rows yet, so Select does nothing.
}

void TBrowseWindow::reject() {
    done(kModalClosed);
}

int RunBrowserWindow(TBrowseDlgState& state) {
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        if (!DisplayAvailable())
            return kModalNoWindow;
        static int argc = 1;
        static char name[] = "rt417ui";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return kModalNoWindow; // a host without widgets cannot own a window
    }
    int result = kModalNoWindow;
    {
        TBrowseWindow window(state, QApplication::activeWindow());
        result = window.exec();
    }
    return result;
}

} // namespace rt417
