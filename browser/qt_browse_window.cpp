#include "browser/qt_browse_window.h"

#include "browser/activation.h"
#include "browser/qt_aux_windows.h"
#include "browser/vex_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rt417 {

namespace {

constexpr int kStatusPart0Width = 450;

struct TColumn {
    const char* Title;
    int Width;
};
constexpr TColumn kColumns[kColumnCount] = {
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

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Our own row images: a device server box (solid or hatched) and a VexOS
// device's hammer with its application-state mark.
const QIcon& RowImage(int index) {
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> out;
        for (int i = 0; i < kRowImageCount; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            if (i == riServer || i == riServerHatched) {
                p.setPen(QColor(0, 0, 96));
                p.setBrush(i == riServer ? QBrush(QColor(64, 96, 192))
                                         : QBrush(QColor(64, 96, 192), Qt::BDiagPattern));
                p.drawRect(1, 4, 13, 8);
                p.setBrush(QColor(0, 200, 0));
                p.drawRect(3, 6, 2, 2);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(120, 80, 40));
                p.drawRect(6, 5, 2, 10); // handle
                p.setBrush(QColor(110, 110, 120));
                p.drawRect(2, 1, 10, 4); // head
                if (i == riVexOSRunning) {
                    p.setBrush(QColor(0, 170, 0));
                    p.drawPolygon(QPolygon({QPoint(10, 8), QPoint(15, 11), QPoint(10, 14)}));
                } else if (i == riVexOSStopped) {
                    p.setBrush(QColor(210, 0, 0));
                    p.drawRect(10, 9, 5, 5);
                } else if (i == riVexOSPaused) {
                    p.setBrush(QColor(0, 0, 160));
                    p.drawRect(10, 9, 2, 6);
                    p.drawRect(13, 9, 2, 6);
                }
            }
            out.emplace_back(pm);
        }
        return out;
    }();
    return images[static_cast<std::size_t>(index)];
}

// The header arrows: 0 upward, 1 downward triangle, 9 x 8.
const QIcon& HeaderArrow(int index) {
    static const QIcon arrows[2] = {
        [] {
            QPixmap pm(9, 8);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(64, 64, 64));
            p.drawPolygon(QPolygon({QPoint(0, 7), QPoint(8, 7), QPoint(4, 1)}));
            return QIcon(pm);
        }(),
        [] {
            QPixmap pm(9, 8);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(64, 64, 64));
            p.drawPolygon(QPolygon({QPoint(0, 1), QPoint(8, 1), QPoint(4, 7)}));
            return QIcon(pm);
        }()};
    return arrows[index];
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

// ---------------------------------------------------------------------------
// The model

int TDeviceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDeviceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDeviceModel::data(const QModelIndex& index, int role) const {
    if (!m_engine || !index.isValid() || index.row() >= m_engine->RowCount())
        return {};
    if (role == Qt::DisplayRole && index.column() > 0)
        return Q(m_engine->CellText(index.row(), index.column()));
    if (role == Qt::DecorationRole && index.column() == 0) {
        const int image = m_engine->RowImage(index.row());
        return image == kNoRowImage ? QVariant() : QVariant(RowImage(image));
    }
    return {};
}

QVariant TDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[section].Title);
    if (role == Qt::UserRole && m_engine && m_engine->SortColumn() == section)
        return m_engine->SortAscending() ? 0 : 1;
    return {};
}

void TDeviceModel::RowInserted(int row) {
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
}

void TDeviceModel::RowRemoved(int row) {
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
}

void TDeviceModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void TDeviceModel::RowsAboutToBeReordered() {
    emit layoutAboutToBeChanged();
}

// Selection and the focused row move with their rows.
void TDeviceModel::RowsReordered(const std::vector<int>& newIndex) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(newIndex[static_cast<std::size_t>(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TDeviceModel::SortArrowChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// ---------------------------------------------------------------------------
// The header

QRect TDeviceHeader::ArrowRect(int logicalIndex) const {
    if (!model() || !model()->headerData(logicalIndex, Qt::Horizontal, Qt::UserRole).isValid())
        return {};
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int left = sectionViewportPosition(logicalIndex) + margin +
                     fontMetrics().horizontalAdvance(title) + margin;
    const QSize size = HeaderArrow(0).availableSizes().value(0, QSize(9, 8));
    return QRect(QPoint(left, (height() - size.height()) / 2), size);
}

void TDeviceHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const QVariant arrow = model()->headerData(logicalIndex, Qt::Horizontal, Qt::UserRole);
    if (!arrow.isValid())
        return;
    const QRect at = ArrowRect(logicalIndex);
    if (at.right() >= rect.right())
        return; // no room right of the title
    painter->save();
    painter->setClipRect(rect);
    HeaderArrow(arrow.toInt()).paint(painter, at);
    painter->restore();
}

// ---------------------------------------------------------------------------
// The list

void TDeviceList::mousePressEvent(QMouseEvent* e) {
    m_dragMoved = false;
    if (e->button() == Qt::LeftButton &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && OnDragBegin) {
        const QModelIndex at = indexAt(e->position().toPoint());
        OnDragBegin(at.isValid() ? at.row() : -1);
    }
    QTreeView::mousePressEvent(e);
}

void TDeviceList::mouseMoveEvent(QMouseEvent* e) {
    if (Dragging && Dragging() && (e->buttons() & Qt::LeftButton) && model() &&
        model()->rowCount() > 0) {
        const int y = qRound(e->position().y());
        TDragPoint point;
        if (const QModelIndex at = indexAt(QPoint(10, y)); at.isValid()) {
            point = {TDragPoint::OnRow, at.row()};
        } else {
            const QRect first = visualRect(model()->index(0, 0));
            point.Where = y < first.top() ? TDragPoint::AboveRows : TDragPoint::BelowRows;
        }
        m_dragMoved = true;
        if (OnDragTo)
            OnDragTo(point);
        return;
    }
    QTreeView::mouseMoveEvent(e);
}

void TDeviceList::mouseReleaseEvent(QMouseEvent* e) {
    if (OnDragEnd)
        OnDragEnd();
    if (!std::exchange(m_dragMoved, false)) {
        QTreeView::mouseReleaseEvent(e);
        return;
    }
    // The release ends a drag whose selection stands: Qt's own release
    // handling would select (or clear, below the rows) by the release point.
    const SelectionMode mode = selectionMode();
    setSelectionMode(NoSelection);
    QTreeView::mouseReleaseEvent(e);
    setSelectionMode(mode);
}

bool TDeviceList::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::UngrabMouse && OnDragEnd)
        OnDragEnd();
    return QTreeView::viewportEvent(e);
}

// ---------------------------------------------------------------------------
// The window

TCreateComponent TBrowseWindow::CreateByProgIdFunction() {
    return [](const std::string& progId, REFIID iid, void** ppv) {
        return CreateByProgId(progId, iid, ppv);
    };
}

TBrowseWindow::TBrowseWindow(TBrowseDlgState& state, QWidget* owner, TCreateComponent create)
    : QDialog(owner) {
    setObjectName(QStringLiteral("Rt417BrowseDlg"));
    setWindowTitle(QStringLiteral("Scoutbox"));
    setWindowIcon(RowImage(riVexOS));
    setModal(true);

    mdDevices = new TDeviceModel(this);
    lvDevices = new TDeviceList(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    hdDevices = new TDeviceHeader(lvDevices);
    hdDevices->setObjectName(QStringLiteral("hdDevices"));
    lvDevices->setHeader(hdDevices);
    lvDevices->setModel(mdDevices);
    lvDevices->setGeometry(DluRect(*this, 7, 7, 293, 213));
    lvDevices->setRootIsDecorated(false);
    lvDevices->setItemsExpandable(false);
    lvDevices->setUniformRowHeights(true);
    lvDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setIconSize(QSize(16, 16));
    lvDevices->setSortingEnabled(false); // the engine sorts, on header clicks
    lvDevices->setDragEnabled(false);
    for (int i = 0; i < kColumnCount; ++i)
        lvDevices->setColumnWidth(i, kColumns[i].Width);
    // A MAC is read whole: widen its column where the font needs more room.
    const int macWidth =
        lvDevices->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + 16;
    lvDevices->setColumnWidth(1, std::max(kColumns[1].Width, macWidth));
    // Titles start at the left, as in a list view's header; the sort arrow
    // follows the title.
    hdDevices->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hdDevices->setSectionsClickable(true);
    hdDevices->setSortIndicatorShown(false);
    hdDevices->setStretchLastSection(true);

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
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setFixedWidth(kStatusPart0Width);
    lbStatus->setIndent(lbStatus->fontMetrics().averageCharWidth() / 2 + 2);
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

    mnUpload = new QMenu(this);
    mnUpload->setObjectName(QStringLiteral("mnUpload"));
    acNetFirmware = mnUpload->addAction(QStringLiteral("Load Firmware Through the Network"));
    acNetApplication = mnUpload->addAction(QStringLiteral("Load Application Through the Network"));
    acSerialFirmware = mnUpload->addAction(QStringLiteral("Load Firmware Through the Serial Port"));
    acSerialApplication =
        mnUpload->addAction(QStringLiteral("Load Application Through the Serial Port"));
    acSerialLegacy = mnUpload->addAction(
        QStringLiteral("Load Firmware Through the Serial Port (Legacy X-Modem)"));

    m_engine =
        std::make_unique<TBrowseEngine>(state, static_cast<TBrowseView&>(*this), std::move(create));
    mdDevices->Attach(m_engine.get());
    TBrowseEngine& e = *m_engine;
    connect(acNetFirmware, &QAction::triggered, this,
            [&e] { e.Upload(TUploadCommand::NetFirmware); });
    connect(acNetApplication, &QAction::triggered, this,
            [&e] { e.Upload(TUploadCommand::NetApplication); });
    connect(acSerialFirmware, &QAction::triggered, this,
            [&e] { e.Upload(TUploadCommand::SerialFirmware); });
    connect(acSerialApplication, &QAction::triggered, this,
            [&e] { e.Upload(TUploadCommand::SerialApplication); });
    connect(acSerialLegacy, &QAction::triggered, this,
            [&e] { e.Upload(TUploadCommand::SerialLegacyFirmware); });

    if (state.Flags & RBDF_STANDALONE_MODE)
        btnSelect->hide();
    connect(btnSelect, &QPushButton::clicked, this, [&e] { e.Select(); });
    connect(btnClose, &QPushButton::clicked, this, [&e] { e.Close(); });
    connect(btnRefresh, &QPushButton::clicked, this, [&e] { e.Refresh(); });
    connect(btnAbort, &QPushButton::clicked, this, [&e] { e.StopAll(); });
    connect(btnBuzz, &QPushButton::clicked, this, [&e] { e.Buzz(); });
    connect(btnReboot, &QPushButton::clicked, this, [&e] { e.Reboot(); });
    connect(btnChangeIp, &QPushButton::clicked, this, [&e] { e.ChangeIp(); });
    connect(btnChangeMac, &QPushButton::clicked, this, [&e] { e.ChangeMac(); });
    connect(btnUpload, &QPushButton::clicked, this, &TBrowseWindow::UploadClicked);
    connect(lvDevices->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TBrowseWindow::ListSelectionChanged);
    connect(lvDevices, &QTreeView::clicked, this, [&e] { e.ListClicked(); });
    connect(lvDevices, &QTreeView::doubleClicked, this, [&e] { e.Select(); });
    connect(hdDevices, &QHeaderView::sectionClicked, this, [&e](int c) { e.SortBy(c); });
    lvDevices->OnDragBegin = [&e](int row) { e.DragBegin(row); };
    lvDevices->OnDragTo = [&e](const TDragPoint& p) { e.DragTo(p); };
    lvDevices->OnDragEnd = [&e] { e.DragEnd(); };
    lvDevices->Dragging = [&e] { return e.Dragging(); };

    e.Open();
    lvDevices->setFocus();
}

TBrowseWindow::~TBrowseWindow() {
    mdDevices->Attach(nullptr);
    m_engine.reset(); // stops what runs; its last calls still reach the widgets
}

void TBrowseWindow::reject() {
    m_engine->Close();
}

void TBrowseWindow::UploadClicked() {
    const TUploadMenuState menu = m_engine->UploadMenu();
    acNetFirmware->setEnabled(menu.NetFirmware);
    acNetApplication->setEnabled(menu.NetApplication);
    // Right-aligned at the bottom right corner of the button.
    const QPoint corner = btnUpload->mapToGlobal(QPoint(btnUpload->width(), btnUpload->height()));
    mnUpload->popup(corner - QPoint(mnUpload->sizeHint().width(), 0));
}

void TBrowseWindow::ListSelectionChanged() {
    if (m_showingSelection)
        return;
    std::vector<bool> selected(static_cast<std::size_t>(m_engine->RowCount()), false);
    for (const QModelIndex& i : lvDevices->selectionModel()->selectedRows())
        if (i.row() < m_engine->RowCount())
            selected[static_cast<std::size_t>(i.row())] = true;
    m_engine->SetSelection(selected);
}

// ---------------------------------------------------------------------------
// What the engine shows

// While rows come and go the list's selection model reports its ranges
// split or shrunk: no choice of the user, and the engine keeps its own.
void TBrowseWindow::RowInserted(int row) {
    m_showingSelection = true;
    mdDevices->RowInserted(row);
    m_showingSelection = false;
}

void TBrowseWindow::RowRemoved(int row) {
    m_showingSelection = true;
    mdDevices->RowRemoved(row);
    m_showingSelection = false;
}

void TBrowseWindow::RowsAboutToBeReordered() {
    m_showingSelection = true; // the selection moves with its rows: no change
    mdDevices->RowsAboutToBeReordered();
}

void TBrowseWindow::RowsReordered(const std::vector<int>& newIndex) {
    mdDevices->RowsReordered(newIndex);
    m_showingSelection = false;
}

void TBrowseWindow::ShowSelection(int focus) {
    QItemSelection selection;
    for (int i = 0; i < m_engine->RowCount(); ++i)
        if (m_engine->IsSelected(i))
            selection.select(mdDevices->index(i, 0), mdDevices->index(i, kColumnCount - 1));
    m_showingSelection = true;
    QItemSelectionModel* model = lvDevices->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (focus >= 0) {
        model->setCurrentIndex(mdDevices->index(focus, 0), QItemSelectionModel::NoUpdate);
        lvDevices->setFocus();
    } else if (focus == kClearFocus) {
        model->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_showingSelection = false;
}

void TBrowseWindow::ShowStatus(const std::string& text) {
    // A status part shows one line: the line breaks some texts end with
    // would push the text out of the bar.
    const QString shown = Q(text);
    lbStatus->setText(QString(shown)
                          .replace(QLatin1Char('\r'), QLatin1Char(' '))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .trimmed());
    emit StatusShown(shown);
}

void TBrowseWindow::ShowButtons(const TButtonState& b) {
    lvDevices->setEnabled(b.List);
    btnRefresh->setEnabled(b.Refresh);
    btnUpload->setEnabled(b.Upload);
    btnBuzz->setEnabled(b.Buzz);
    btnReboot->setEnabled(b.Reboot);
    btnChangeIp->setEnabled(b.ChangeIp);
    btnChangeMac->setEnabled(b.ChangeMac);
    btnSelect->setEnabled(b.Select);
    btnAbort->setEnabled(b.Abort);
}

void TBrowseWindow::SetFileProgress(int percent) {
    if (m_progress) {
        m_progress->SetFileProgress(percent);
        return;
    }
    pbProgress->setVisible(percent != 0);
    pbProgress->setValue(qBound(0, percent, 100));
}

void TBrowseWindow::SetOverallProgress(int percent) {
    if (m_progress) {
        m_progress->SetOverallProgress(percent);
        return;
    }
    pbProgress->setVisible(percent != 0);
    pbProgress->setValue(qBound(0, percent, 100));
}

void TBrowseWindow::SetProgressLabel(const std::string& text) {
    if (m_progress)
        m_progress->SetLabel(Q(text));
}

std::optional<std::string> TBrowseWindow::AskText(const std::string& caption,
                                                  const std::string& label,
                                                  const std::string& text) {
    std::string typed = text;
    if (InputPrompt(Q(caption), Q(label), typed, false) !=
        static_cast<int>(TDialogResult::Confirmed))
        return std::nullopt;
    return typed;
}

std::optional<std::string> TBrowseWindow::AskPassword() {
    std::string password;
    if (!PasswordPrompt(password))
        return std::nullopt;
    return password;
}

std::optional<std::string> TBrowseWindow::ChooseFile(TFileKind kind, const std::string& path) {
    std::string chosen = path;
    if (!rt417::ChooseFile(
            this, kind == TFileKind::Application ? kApplicationChooser : kFirmwareChooser, chosen))
        return std::nullopt;
    return chosen;
}

std::optional<std::string> TBrowseWindow::ChooseSerialPort(const std::string& preselected) {
    std::string port = preselected;
    if (SerialPortChooser(port) != static_cast<int>(TDialogResult::Confirmed))
        return std::nullopt;
    return port;
}

void TBrowseWindow::ShowMessage(TMessageIcon icon, const std::string& caption,
                                const std::string& text) {
    QMessageBox box(icon == TMessageIcon::Information ? QMessageBox::Information
                                                      : QMessageBox::Critical,
                    Q(caption), Q(text), QMessageBox::Ok, this);
    box.exec();
}

TDialogResult TBrowseWindow::RunProgressWindow(TProgressKind kind, const std::string& caption,
                                               const std::string& label1, const std::string& label2,
                                               const std::function<void()>& onOpen) {
    TProgressWindow window(
        this, kind == TProgressKind::Dual ? TProgressWindow::pwDual : TProgressWindow::pwSingle,
        Q(caption), Q(label1), Q(label2), onOpen, [this] { m_progress = nullptr; });
    m_progress = &window;
    return window.exec() == static_cast<int>(TDialogResult::Cancelled) ? TDialogResult::Cancelled
                                                                       : TDialogResult::Confirmed;
}

void TBrowseWindow::EndProgressWindow(TDialogResult result) {
    if (m_progress)
        m_progress->done(static_cast<int>(result));
}

void TBrowseWindow::Queue(TFollowUp followUp) {
    QMetaObject::invokeMethod(
        this, [this, followUp] { m_engine->RunFollowUp(followUp); }, Qt::QueuedConnection);
}

void TBrowseWindow::EndWindow(TDialogResult result) {
    done(result == TDialogResult::Confirmed ? kModalSelected : kModalClosed);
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
