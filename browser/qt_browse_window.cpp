/*
 * Shows the modal device browser: a list of devices fed by two UDP refresh components, plus
 * operations on the selected devices (buzz, reboot, change IP or MAC, and firmware or application
 * uploads). All component events reach the window through TEventSink objects and are dispatched by
 * DISPID. Only one set of operation objects exists at a time: a loader or a command object,
 * together with its command target. m_browserState is 0 when idle, 1 while refreshing and 2 while
 * connecting. After a connection succeeds it holds the running operation's code, and buttons are
 * enabled only at 0 or 1. Buzz, reboot and network uploads work through the selected rows one at a
 * time: each step's completion event calls NextBatchStep, which starts the next step.
 * RunBrowserWindow creates a QApplication when the host has none.
 */
#include "browser/qt_browse_window.h"

#include "browser/activation.h"
#include "browser/qt_aux_windows.h"
#include "browser/vex_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace rt417 {

// Receives the events of one or more components and hands them to the
// window; detached when the window goes, since a component may still hold it.
class TEventSink final : public IDispatch {
  public:
    using THandler = std::function<void(DISPID, const DISPPARAMS&)>;
    // The reference count starts at 1, so ComPtr::Attach takes that reference without an extra
    // AddRef.
    explicit TEventSink(THandler h) : m_handler(std::move(h)) {}
    // After Detach, a component that still holds the sink can call Invoke without reaching a
    // destroyed window.
    void Detach() { m_handler = nullptr; }

    // Every event interface is answered with the same IDispatch pointer. Events arrive only
    // through Invoke and are told apart by their DISPID.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUdpRefreshEvents ||
            riid == IID_ICmdTargetEvents || riid == IID_IDeviceLoaderEvents ||
            riid == IID_IDeviceCommandEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // The count is read from the decrement itself, so the object is deleted only by the call that
    // reaches zero.
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // No type information is offered, because events are dispatched by DISPID and never looked up
    // by name.
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n)
            return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** t) override {
        if (t)
            *t = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The handler is copied before the call because it may Detach this sink, which clears
    // m_handler while it runs. AddRef and Release keep the sink alive for the whole call.
    // Exceptions are swallowed so none crosses the COM boundary, and the result is always S_OK.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        // Calls made without parameters still hand the handler a valid, empty DISPPARAMS.
        static const DISPPARAMS none{};
        if (m_handler) {
            // The handler may detach this sink (the window ends in it).
            const THandler h = m_handler;
            AddRef();
            try {
                h(id, params ? *params : none);
            } catch (...) {
            }
            Release();
        }
        return S_OK;
    }

  private:
    std::atomic<ULONG> m_refs{1};
    THandler m_handler;
};

namespace {

constexpr int kMaxStatusChars = 260;
constexpr int kStatusPart0Width = 450;
constexpr int kMaxCompareChars = 260;
constexpr const char* kRefreshing = "Refreshing Device list, please wait...";
constexpr const char* kNoCmdTarget = "Unable to create cmdtarget object to communicate with device";
constexpr const char* kPasswordProtected =
    "This Device Server is password-protected. Please, enter the password.";

// Column 0 has no title: it holds the row image that the kind sort uses.
struct TColumn {
    const char* Title;
    int Width;
};
constexpr TColumn kColumns[] = {
    {"", 24}, {"MAC", 110}, {"IP", 90}, {"Version", 100}, {"Comment", 90}};

// autoDefault is off, so Enter triggers only the default Select button. Every button sits at x 310
// in dialog units. The callers space them 16 units apart, and Select and Close are placed lower.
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
    // Only a non-empty value counts, so a variable that is set but empty does not make a display
    // available.
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

// Event arguments in their natural order (DISPPARAMS holds them reversed).
const VARIANT* Arg(const DISPPARAMS& p, UINT i) {
    // rgvarg holds the arguments last first. With cArgs 3, natural argument 0 is rgvarg[2]. An
    // index out of range, or a missing array, gives null.
    return i < p.cArgs && p.rgvarg ? &p.rgvarg[p.cArgs - 1 - i] : nullptr;
}
// Only VT_I4, VT_BOOL and VT_ERROR are read, and any other type gives 0. A VT_BOOL true arrives as
// -1.
int ArgInt(const DISPPARAMS& p, UINT i) {
    const VARIANT* v = Arg(p, i);
    if (!v)
        return 0;
    switch (v->vt) {
    case VT_I4:
        return v->lVal;
    case VT_BOOL:
        return v->boolVal;
    case VT_ERROR:
        return v->scode;
    default:
        return 0;
    }
}
// Any argument that is not a BSTR reads as an empty text.
QString ArgText(const DISPPARAMS& p, UINT i) {
    const VARIANT* v = Arg(p, i);
    return v && v->vt == VT_BSTR ? QString::fromStdString(TextOf(v->bstrVal)) : QString();
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Our own row images: a device server box (solid or hatched) and a VexOS
// device's hammer with its application-state mark.
const QIcon& RowImage(int index) {
    // The images are drawn once, on first use, which is after the QApplication exists. The index
    // is used unchecked, so it must be a TRowImage value below kRowImageCount.
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> out;
        for (int i = 0; i < kRowImageCount; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            // Both server images draw the same box. The hatched brush marks a server reachable
            // only by MAC.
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
    // Index 0 selects the upward arrow and 1 the downward arrow, matching the 0 or 1 that
    // SortByColumn stores in the header data.
    return arrows[index];
}

} // namespace

// Follows the connection point chain: container, then the point for the event interface, then
// Advise. Any failure returns false and leaves Point and Cookie untouched. The cookie is kept for
// Unadvise.
bool TAdviseLink::Advise(IUnknown* object, const IID& events, IDispatch* sink) {
    ComPtr<IConnectionPointContainer> cpc;
    if (!object || FAILED(object->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid())))
        return false;
    ComPtr<IConnectionPoint> cp;
    if (FAILED(cpc->FindConnectionPoint(events, cp.Put())) || !cp)
        return false;
    DWORD cookie = 0;
    if (FAILED(cp->Advise(sink, &cookie)))
        return false;
    Point = cp;
    Cookie = cookie;
    return true;
}

// Calling this twice, or without a prior Advise, does nothing beyond resetting the fields.
void TAdviseLink::Unadvise() {
    if (Point)
        Point->Unadvise(Cookie);
    Point.Reset();
    Cookie = 0;
}

// A horizontal dialog unit is a quarter of the average character width and a vertical one an
// eighth of the font height. With a 7 px average width and a 16 px height, 52 by 14 units become
// 91 by 28 pixels.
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
    setWindowIcon(RowImage(riVexOS));
    setModal(true);

    // A BSTR input holds the MAC to preselect. Any other variant type means no preselection.
    if (m_state.Input.vt == VT_BSTR)
        m_preselectMac = TextOf(m_state.Input.bstrVal);

    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setGeometry(DluRect(*this, 7, 7, 293, 213));
    lvDevices->setRootIsDecorated(false);
    lvDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setColumnCount(static_cast<int>(std::size(kColumns)));
    lvDevices->setIconSize(QSize(16, 16));
    // Qt's own sorting stays off so that rows are reordered only by SortByColumn.
    lvDevices->setSortingEnabled(false); // the browser sorts itself, on header clicks
    lvDevices->setDragEnabled(false);
    QStringList titles;
    for (const auto& c : kColumns)
        titles << QString::fromLatin1(c.Title);
    lvDevices->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        lvDevices->setColumnWidth(i, kColumns[i].Width);
    // A MAC is read whole: widen its column where the font needs more room.
    const int macWidth =
        lvDevices->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + 16;
    lvDevices->setColumnWidth(1, std::max(kColumns[1].Width, macWidth));
    lvDevices->header()->setSectionsClickable(true);
    lvDevices->header()->setSortIndicatorShown(false);
    // The filter on the viewport implements the drag selection in eventFilter.
    lvDevices->viewport()->installEventFilter(this);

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
    // The window grows by the same number of pixels the buttons gained, so the widened column
    // still fits.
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
    // The status bar sits below the client area, and the fixed window height includes it.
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
    connect(acNetFirmware, &QAction::triggered, this, [this] { NetworkUpload(false); });
    connect(acNetApplication, &QAction::triggered, this, [this] { NetworkUpload(true); });
    connect(acSerialFirmware, &QAction::triggered, this,
            [this] { SerialUpload(opSerialFirmware); });
    connect(acSerialApplication, &QAction::triggered, this,
            [this] { SerialUpload(opSerialApplication); });
    connect(acSerialLegacy, &QAction::triggered, this, [this] { SerialUpload(opSerialLegacy); });

    // The two refresh objects live as long as the window.
    const char* const refreshIds[2] = {kProgIdOrlanRefresh, kProgIdVdsRefresh};
    const char* const refreshFailures[2] = {
        "Unable to create UDP refresh object for VexOS Devices",
        "Unable to create UDP refresh object for \"fixed firmware\" Device Servers"};
    for (int kind = 0; kind < 2; ++kind) {
        TRefreshObject& r = m_refresh[kind];
        r.Sink = ComPtr<TEventSink>::Attach(new TEventSink(
            [this, kind](DISPID id, const DISPPARAMS& p) { OnRefreshEvent(kind, id, p); }));
        if (FAILED(CreateByProgId(refreshIds[kind], IID_IUdpRefresh, r.Object.PutVoid())) ||
            !r.Object || !r.Link.Advise(r.Object.Get(), IID_IUdpRefreshEvents, r.Sink.Get())) {
            // Resetting the object on failure makes Refresh skip it. The sink is kept so the
            // destructor can still detach it.
            r.Object.Reset();
            ShowStatus(QString::fromLatin1(refreshFailures[kind]));
        }
    }
    // One sink serves the loader, command and target links of every operation.
    m_opSink = ComPtr<TEventSink>::Attach(
        new TEventSink([this](DISPID id, const DISPPARAMS& p) { OnOperationEvent(id, p); }));

    // Hiding Select covers only the button. SelectClicked repeats the flag test for double-clicks.
    if (m_state.Flags & RBDF_STANDALONE_MODE)
        btnSelect->hide();
    connect(btnSelect, &QPushButton::clicked, this, &TBrowseWindow::SelectClicked);
    connect(btnClose, &QPushButton::clicked, this, &TBrowseWindow::reject);
    connect(btnRefresh, &QPushButton::clicked, this, &TBrowseWindow::Refresh);
    connect(btnAbort, &QPushButton::clicked, this, &TBrowseWindow::StopAll);
    connect(btnBuzz, &QPushButton::clicked, this, &TBrowseWindow::BuzzClicked);
    connect(btnReboot, &QPushButton::clicked, this, &TBrowseWindow::RebootClicked);
    connect(btnChangeIp, &QPushButton::clicked, this, &TBrowseWindow::ChangeIpClicked);
    connect(btnChangeMac, &QPushButton::clicked, this, &TBrowseWindow::ChangeMacClicked);
    connect(btnUpload, &QPushButton::clicked, this, &TBrowseWindow::UploadClicked);
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, &TBrowseWindow::SelectionChanged);
    connect(lvDevices, &QTreeWidget::itemClicked, this, &TBrowseWindow::ShowSelectionStatus);
    connect(lvDevices, &QTreeWidget::itemDoubleClicked, this, &TBrowseWindow::SelectClicked);
    connect(lvDevices->header(), &QHeaderView::sectionClicked, this, &TBrowseWindow::SortByColumn);
    Refresh();
    lvDevices->setFocus();
}

// StopAll runs first so that running components are told to stop before their links are removed.
// The sinks are then detached because components may still hold references to them.
TBrowseWindow::~TBrowseWindow() {
    StopAll();
    for (TRefreshObject& r : m_refresh) {
        r.Link.Unadvise();
        r.Object.Reset();
        if (r.Sink)
            r.Sink->Detach();
    }
    if (m_opSink)
        m_opSink->Detach();
}

// ---------------------------------------------------------------------------
// Status bar and buttons

void TBrowseWindow::ShowStatus(const QString& text) {
    // A status part shows one line: the line breaks some texts end with
    // would push the text out of the bar.
    const QString shown = text.left(kMaxStatusChars);
    // The label shows a single line: line breaks become spaces and the ends are trimmed, so
    // "Refresh complete.\n" shows as "Refresh complete.". The signal gets the cut text with its
    // line breaks kept.
    lbStatus->setText(QString(shown)
                          .replace(QLatin1Char('\r'), QLatin1Char(' '))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .trimmed());
    emit StatusShown(shown);
}

// While a progress window is open the value goes there. Otherwise the status bar's bar shows it,
// and a value of 0 hides that bar.
void TBrowseWindow::SetFileProgress(int percent) {
    if (m_progress) {
        m_progress->SetFileProgress(percent);
        return;
    }
    pbProgress->setVisible(percent != 0);
    pbProgress->setValue(qBound(0, percent, 100));
}

// Without a progress window the overall value shares the status bar's single bar with the file
// progress.
void TBrowseWindow::SetOverallProgress(int percent) {
    if (m_progress) {
        m_progress->SetOverallProgress(percent);
        return;
    }
    pbProgress->setVisible(percent != 0);
    pbProgress->setValue(qBound(0, percent, 100));
}

// Idle covers refreshing too, because a refresh can be interrupted. Change IP needs exactly one
// selected server, and Change MAC and Select exactly one VexOS device. Abort stays enabled during
// a refresh as well as during an operation.
void TBrowseWindow::UpdateButtons() {
    const bool idle = m_browserState <= 1;
    const auto selected = lvDevices->selectedItems();
    const DeviceRecord* one = selected.size() == 1 ? RecordOf(selected.first()) : nullptr;
    lvDevices->setEnabled(idle);
    btnRefresh->setEnabled(idle);
    btnUpload->setEnabled(idle);
    btnBuzz->setEnabled(idle && !selected.isEmpty());
    btnReboot->setEnabled(idle && !selected.isEmpty());
    btnChangeIp->setEnabled(idle && one && one->DeviceKind == FixedFirmwareServer);
    btnChangeMac->setEnabled(idle && one && one->DeviceKind == VexOSDevice);
    btnSelect->setEnabled(idle && one && one->DeviceKind == VexOSDevice);
    btnAbort->setEnabled(m_browserState >= 1);
}

// Any selected row that is not a VexOS device counts as a server.
void TBrowseWindow::ShowSelectionStatus() {
    int vexos = 0, servers = 0;
    for (const QTreeWidgetItem* item : lvDevices->selectedItems())
        if (const DeviceRecord* r = RecordOf(item))
            ++(r->DeviceKind == VexOSDevice ? vexos : servers);
    ShowStatus(Q(SelectionSummary(vexos, servers)));
}

void TBrowseWindow::SelectionChanged() {
    // Any selection change, including one the user makes, cancels a later automatic preselection
    // of the input MAC.
    m_preselectMac.reset(); // the preselection happens at most once per opening
    ShowSelectionStatus();
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// The list

DeviceRecord* TBrowseWindow::RecordOf(const QTreeWidgetItem* item) {
    // The row stores the raw address of its DeviceRecord, which m_records owns. The address stays
    // valid until OnDeviceGone, which deletes the row before the record.
    return item ? reinterpret_cast<DeviceRecord*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

// The search is linear and matches kind and refresh id together, because each refresh object
// numbers its devices on its own.
QTreeWidgetItem* TBrowseWindow::RowOf(int kind, int id) const {
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDevices->topLevelItem(i);
        const DeviceRecord* r = RecordOf(item);
        if (r && r->DeviceKind == kind && r->RefreshId == id)
            return item;
    }
    return nullptr;
}

DeviceRecord* TBrowseWindow::SelectedRecord() const {
    const auto selected = lvDevices->selectedItems();
    // Returns null unless exactly one row is selected.
    return selected.size() == 1 ? RecordOf(selected.first()) : nullptr;
}

// The info object is read again each time a device is reported, so the columns follow the device's
// current state.
void TBrowseWindow::UpdateRow(QTreeWidgetItem* row, DeviceRecord& record) {
    ReadDeviceInfo(record);
    row->setIcon(0, RowImage(record.Image));
    row->setText(1, Q(record.Mac));
    row->setText(2, Q(record.Ip));
    row->setText(3, Q(record.FirmwareVersion));
    row->setText(4, Q(record.Comment));
}

// Clicking the same column reverses the direction. Clicking another column moves the arrow there
// and keeps the current direction.
void TBrowseWindow::SortByColumn(int column) {
    QTreeWidgetItem* header = lvDevices->headerItem();
    if (m_sortColumn >= 0 && m_sortColumn != column) {
        header->setIcon(m_sortColumn, QIcon());
        header->setData(m_sortColumn, Qt::UserRole, QVariant());
    }
    if (m_sortColumn == column)
        m_sortAscending = !m_sortAscending;
    m_sortColumn = column;
    header->setIcon(column, HeaderArrow(m_sortAscending ? 0 : 1));
    header->setData(column, Qt::UserRole, m_sortAscending ? 0 : 1); // which arrow is shown

    const bool ascending = m_sortAscending;
    // Column 0 sorts by CompareByKind. The other columns compare the first 260 characters of their
    // texts, ignoring case.
    auto compare = [column](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        if (column == 0) {
            const DeviceRecord* ra = RecordOf(a);
            const DeviceRecord* rb = RecordOf(b);
            return ra && rb ? CompareByKind(*ra, *rb) : 0;
        }
        return QString::compare(a->text(column).left(kMaxCompareChars),
                                b->text(column).left(kMaxCompareChars), Qt::CaseInsensitive);
    };
    // Taking the rows out and putting them back keeps their selection.
    QList<QTreeWidgetItem*> selected = lvDevices->selectedItems();
    QTreeWidgetItem* current = lvDevices->currentItem();
    // Signals are blocked while the rows are taken out and put back, so the shuffle does not reach
    // SelectionChanged, which would reset the preselection and rewrite the status.
    const QSignalBlocker block(lvDevices);
    QList<QTreeWidgetItem*> rows = lvDevices->invisibleRootItem()->takeChildren();
    // The sort is stable, so equal rows keep their present order. For a descending order the
    // comparison is inverted as c > 0, which keeps the ordering strict.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    lvDevices->addTopLevelItems(rows);
    if (current)
        lvDevices->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

// A double-click arrives here too. Only a single VexOS device, with no operation running, is
// accepted: its MAC becomes the output and the dialog ends with kModalSelected.
void TBrowseWindow::SelectClicked() {
    if (m_state.Flags & RBDF_STANDALONE_MODE)
        return;
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != VexOSDevice || m_browserState > 1)
        return;
    TVariant::SetText(m_state.Output, r->Mac);
    done(kModalSelected);
}

void TBrowseWindow::reject() {
    // The close box, Esc and the Close button all end the dialog with kModalClosed.
    done(kModalClosed);
}

// Drag selection: from the row the drag started on to the row under the
// mouse; above the rows means the first row, below them the last.
bool TBrowseWindow::eventFilter(QObject* watched, QEvent* event) {
    // A plain left press records the anchor row, which is -1 over empty space. Moves with the left
    // button held extend the selection and are consumed, so the view's own press-and-drag handling
    // does not also run. A release, or a lost mouse grab, ends the drag.
    if (watched != lvDevices->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton &&
            !(me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            QTreeWidgetItem* item = lvDevices->itemAt(me->position().toPoint());
            m_dragAnchor = item ? lvDevices->indexOfTopLevelItem(item) : -1;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragAnchor >= 0 && (me->buttons() & Qt::LeftButton)) {
            DragTo(qRound(me->position().y()));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::UngrabMouse:
        m_dragAnchor = -1;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The anchor is checked against the row count because rows can vanish during a drag.
void TBrowseWindow::DragTo(int y) {
    const int count = lvDevices->topLevelItemCount();
    if (count == 0 || m_dragAnchor >= count)
        return;
    int target = m_dragAnchor;
    // The view is probed 10 px from its left edge, so the row is found whichever column the mouse
    // is over.
    if (QTreeWidgetItem* item = lvDevices->itemAt(10, y)) {
        target = lvDevices->indexOfTopLevelItem(item);
    } else {
        const QRect first = lvDevices->visualItemRect(lvDevices->topLevelItem(0));
        // Off every row, a point above the first row picks row 0 and any other point picks the
        // last row. With 5 rows and the anchor at 1, dragging below the list selects rows 1 to 4.
        target = y < first.top() ? 0 : count - 1;
    }
    const int from = std::min(m_dragAnchor, target);
    const int to = std::max(m_dragAnchor, target);
    {
        // Each row is set with signals blocked, and SelectionChanged then runs once for the whole
        // change.
        const QSignalBlocker block(lvDevices);
        for (int i = 0; i < count; ++i)
            lvDevices->topLevelItem(i)->setSelected(i >= from && i <= to);
    }
    SelectionChanged();
}

// ---------------------------------------------------------------------------
// Refresh

void TBrowseWindow::Refresh() {
    // A message left by a finished operation is shown first, and exchange clears it so it is shown
    // only once.
    if (!m_pendingMessage.isEmpty()) {
        const QString text = std::exchange(m_pendingMessage, QString());
        QMessageBox box(QMessageBox::Information, QStringLiteral("Scoutbox"), text, QMessageBox::Ok,
                        this);
        box.exec();
    }
    SetFileProgress(0);
    // The MAC is kept and the other columns are cleared, so rows stay in place and are filled
    // again as OnDeviceSeen reports them.
    for (int i = 0; i < lvDevices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvDevices->topLevelItem(i);
        item->setIcon(0, QIcon());
        for (int c = 2; c <= 4; ++c)
            item->setText(c, QString());
    }
    ShowStatus(QString::fromLatin1(kRefreshing));
    // m_outstanding counts the refreshes started here. Each done event lowers it, and the window
    // returns to idle at zero.
    m_outstanding = 0;
    for (TRefreshObject& r : m_refresh) {
        r.Percent = 0;
        // A refresh is started only while idle or refreshing, never during an operation.
        if (r.Object && m_browserState <= 1) {
            m_browserState = 1;
            ++m_outstanding;
            r.Object->StartRefresh();
        }
    }
    // Without either refresh object nothing will ever answer: say why instead.
    if (!m_refresh[0].Object && !m_refresh[1].Object)
        ShowStatus(QString::fromStdString(
            "No device list: " +
            DescribeCreationFailure(kProgIdOrlanRefresh, REGDB_E_CLASSNOTREG)));
    UpdateButtons();
}

// The shown progress is the mean of both refreshes: 60 and 0 show as 30.
void TBrowseWindow::OnRefreshEvent(int kind, DISPID id, const DISPPARAMS& params) {
    switch (id) {
    case DISPID_OnRefreshProgress:
        m_refresh[kind].Percent = ArgInt(params, 0);
        SetFileProgress((m_refresh[0].Percent + m_refresh[1].Percent) / 2);
        break;
    case DISPID_OnRefreshDone:
        m_refresh[kind].Percent = 100;
        if (--m_outstanding == 0) {
            SetFileProgress(0);
            ShowStatus(QStringLiteral("Refresh complete.\n"));
            m_browserState = 0;
            UpdateButtons();
        }
        break;
    case DISPID_OnDeviceGone:
        OnDeviceGone(kind, ArgInt(params, 0));
        break;
    case DISPID_OnDeviceSeen:
        OnDeviceSeen(kind, ArgInt(params, 0));
        break;
    default:
        break;
    }
}

// The row is deleted first, which removes it from the tree, and only then its record, so no row
// ever points at a freed record.
void TBrowseWindow::OnDeviceGone(int kind, int id) {
    QTreeWidgetItem* row = RowOf(kind, id);
    if (!row)
        return;
    DeviceRecord* r = RecordOf(row);
    delete row;
    m_records.remove_if([r](const auto& p) { return p.get() == r; });
}

// A device already listed only has its row updated. A new one is fetched from its refresh object,
// queried for the info interface of its kind and added as a new record, inserted at the top of the
// list.
void TBrowseWindow::OnDeviceSeen(int kind, int id) {
    if (QTreeWidgetItem* row = RowOf(kind, id)) {
        UpdateRow(row, *RecordOf(row));
        return;
    }
    TRefreshObject& source = m_refresh[kind];
    ComPtr<IDispatch> device;
    if (!source.Object || FAILED(source.Object->GetDevice(id, device.Put())) || !device)
        return;
    ComPtr<IDispatch> info;
    const IID& infoIid = kind == VexOSDevice ? IID_IVexOSDeviceInfo : IID_IServerDeviceInfo;
    if (FAILED(device->QueryInterface(infoIid, info.PutVoid())) || !info)
        return;
    auto record = std::make_unique<DeviceRecord>();
    record->DeviceKind = kind;
    record->RefreshId = id;
    record->Info = info;
    if (kind == VexOSDevice)
        record->CommandProgId = kProgIdOrlanDevice;
    DeviceRecord& r = *record;
    m_records.push_back(std::move(record));
    auto* row = new QTreeWidgetItem;
    // Each record is kept through its own unique_ptr in m_records, so this address stays valid
    // while the list grows.
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&r)));
    lvDevices->insertTopLevelItem(0, row);
    UpdateRow(row, r);
    // The MAC is compared ignoring case. Selecting the row raises SelectionChanged, which clears
    // m_preselectMac, so at most one row is ever preselected.
    if (kind == VexOSDevice && m_preselectMac &&
        QString::compare(Q(*m_preselectMac), Q(r.Mac), Qt::CaseInsensitive) == 0) {
        lvDevices->setCurrentItem(row, 0,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lvDevices->setFocus();
    }
}

// ---------------------------------------------------------------------------
// The operation engine

void TBrowseWindow::StopAll() {
    // Every new operation calls this first, so it also serves to clear a running refresh before
    // the operation starts.
    for (TRefreshObject& r : m_refresh)
        if (r.Object)
            r.Object->StopRefresh();
    ReleaseOperationObjects(true);
    m_batchStep = nullptr;
    m_browserState = 0;
    m_operationCode = 0;
    SetFileProgress(0);
    UpdateButtons();
}

// With stop set, each object is told to stop or disconnect before it is released, as for an abort.
// After a normal end the objects are only released. Each link is unadvised before its object is
// reset.
void TBrowseWindow::ReleaseOperationObjects(bool stop) {
    if (m_loader) {
        if (stop)
            m_loader->StopLoad();
        m_loaderLink.Unadvise();
        m_loader.Reset();
    }
    if (m_command) {
        if (stop)
            m_command->StopCommand();
        m_commandLink.Unadvise();
        m_command.Reset();
    }
    if (m_target) {
        if (stop)
            m_target->Disconnect();
        m_targetLink.Unadvise();
        m_target.Reset();
    }
}

// A loader or a command object is created, and its ICmdTarget supplies the connect and disconnect
// calls. All three links go to m_opSink. On any failure the objects created so far are released
// without being stopped, and false is returned.
bool TBrowseWindow::CreateOperationObject(const std::string& progId, bool loader) {
    ReleaseOperationObjects(true);
    bool ok = false;
    if (loader) {
        ok = SUCCEEDED(CreateByProgId(progId, IID_IDeviceLoader, m_loader.PutVoid())) && m_loader &&
             m_loaderLink.Advise(m_loader.Get(), IID_IDeviceLoaderEvents, m_opSink.Get()) &&
             SUCCEEDED(m_loader->QueryInterface(IID_ICmdTarget, m_target.PutVoid()));
    } else {
        ok = SUCCEEDED(CreateByProgId(progId, IID_IDeviceCommand, m_command.PutVoid())) &&
             m_command &&
             m_commandLink.Advise(m_command.Get(), IID_IDeviceCommandEvents, m_opSink.Get()) &&
             SUCCEEDED(m_command->QueryInterface(IID_ICmdTarget, m_target.PutVoid()));
    }
    ok =
        ok && m_target && m_targetLink.Advise(m_target.Get(), IID_ICmdTargetEvents, m_opSink.Get());
    if (!ok)
        ReleaseOperationObjects(false);
    return ok;
}

// The connection's outcome arrives later, as a DISPID_OnConnectResult event handled by
// OnConnectResult.
void TBrowseWindow::ConnectTo(const std::string& target) {
    BSTR t = AllocBstr(target);
    m_target->SetTarget(t);
    SysFreeString(t);
    m_target->Connect();
}

// The total is the selection size when the batch starts. A row index of -1 means that no step has
// run yet.
void TBrowseWindow::StartBatch(std::function<void(DeviceRecord&)> step) {
    m_batchDone = 0;
    m_batchTotal = static_cast<int>(lvDevices->selectedItems().size());
    m_batchRow = -1;
    m_batchStep = std::move(step);
    NextBatchStep();
}

// Called once by StartBatch and then after each step completes. It moves to the next selected row
// in list order: with 2 of 3 steps done the progress shows 66. The step is copied because it may
// end the batch. The return is false once no selected row is left, and the batch is then cleared.
bool TBrowseWindow::NextBatchStep() {
    if (!m_batchStep)
        return false;
    if (m_batchRow != -1) {
        ++m_batchDone;
        SetFileProgress(m_batchTotal ? m_batchDone * 100 / m_batchTotal : 0);
    }
    const int count = lvDevices->topLevelItemCount();
    int next = m_batchRow + 1;
    while (next < count && !lvDevices->topLevelItem(next)->isSelected())
        ++next;
    if (next < count) {
        m_batchRow = next;
        DeviceRecord* r = RecordOf(lvDevices->topLevelItem(next));
        const auto step = m_batchStep;
        if (r)
            step(*r);
        return true;
    }
    m_batchStep = nullptr;
    SetFileProgress(0);
    return false;
}

// "B" is sent only after the connection succeeds, in the default branch of OnConnectResult.
void TBrowseWindow::BuzzStep(DeviceRecord& r) {
    if (!CreateOperationObject(r.CommandProgId, false)) {
        ShowStatus(QString::fromLatin1(kNoCmdTarget));
        return;
    }
    m_commandText = "B";
    m_operationCode = opBuzz;
    m_browserState = 2;
    ShowStatus(QStringLiteral("Buzzing the Device at '%1'...").arg(Q(r.DeviceAddress)));
    ConnectTo(r.DeviceAddress);
    UpdateButtons();
}

// A VexOS device is reached directly and sent "EC" as a command. A server is reached through the
// password login target, and its "E" goes out as a raw command once connected.
void TBrowseWindow::RebootStep(DeviceRecord& r) {
    if (!CreateOperationObject(r.CommandProgId, false)) {
        ShowStatus(QString::fromLatin1(kNoCmdTarget));
        return;
    }
    std::string target;
    if (r.DeviceKind == VexOSDevice) {
        target = r.DeviceAddress;
        m_operationCode = opRebootVexOS;
        m_commandText = "EC";
    } else {
        // The login address is kept so that a retry after a password prompt can rebuild the
        // target.
        m_loginAddress = r.DeviceAddress;
        target = LoginTarget(m_state.ServerPassword, m_loginAddress);
        m_operationCode = opRebootServer;
        m_commandText = "E";
    }
    m_browserState = 2;
    ShowStatus(QStringLiteral("Rebooting the Device at '%1'...").arg(Q(r.DeviceAddress)));
    ConnectTo(target);
    UpdateButtons();
}

// The target is worked out before the loader is created. The file itself is loaded only after the
// connection succeeds.
void TBrowseWindow::NetFirmwareStep(DeviceRecord& r) {
    std::string target;
    int code = 0;
    if (r.DeviceKind == VexOSDevice) {
        target = r.DeviceAddress;
        code = opNetVexOSFirmware;
    } else {
        m_loginAddress = r.DeviceAddress;
        target = LoginTarget(m_state.ServerPassword, m_loginAddress);
        code = opNetServerFirmware;
    }
    if (!CreateOperationObject(r.CommandProgId, true)) {
        ShowStatus(QStringLiteral("Unable to create network loader"));
        return;
    }
    m_operationCode = code;
    m_browserState = 2;
    ShowStatus(
        QStringLiteral("Uploading firmware into the Device at '%1'...").arg(Q(r.DeviceAddress)));
    ConnectTo(target);
}

void TBrowseWindow::NetApplicationStep(DeviceRecord& r) {
    // The VexOS device object is always used here. The upload menu offers this step only when
    // every selected row is a VexOS device.
    if (!CreateOperationObject(kProgIdOrlanDevice, true)) {
        ShowStatus(QStringLiteral("Unable to create network loader"));
        return;
    }
    m_operationCode = opNetApplication;
    m_browserState = 2;
    ShowStatus(
        QStringLiteral("Uploading application into the Device at '%1'...").arg(Q(r.DeviceAddress)));
    ConnectTo(r.DeviceAddress);
}

void TBrowseWindow::BuzzClicked() {
    if (lvDevices->selectedItems().isEmpty() || m_browserState >= 2)
        return;
    StopAll();
    StartBatch([this](DeviceRecord& r) { BuzzStep(r); });
}

void TBrowseWindow::RebootClicked() {
    if (lvDevices->selectedItems().isEmpty() || m_browserState >= 2)
        return;
    StopAll();
    StartBatch([this](DeviceRecord& r) { RebootStep(r); });
}

void TBrowseWindow::ChangeIpClicked() {
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != FixedFirmwareServer || m_browserState > 1)
        return;
    // The server is addressed by MAC through the broadcast target, since the IP is what is being
    // changed. The MAC is also kept for the password retry in OnReply.
    m_loginAddress = r->Mac;
    const std::string oldIp = r->Ip;
    std::string typed = oldIp;
    if (InputPrompt(QStringLiteral("Change IP"), QStringLiteral("IP-address:"), typed, false) != 1)
        return;
    StopAll();
    if (!CreateOperationObject(kProgIdVdsDevice, false)) {
        ShowStatus(QString::fromLatin1(kNoCmdTarget));
        return;
    }
    m_newIpText = typed;
    m_commandText = ChangeIpCommand(m_loginAddress, m_state.ServerPassword, m_newIpText);
    m_browserState = 2;
    m_operationCode = opChangeIp;
    ShowStatus(QStringLiteral("Changing the IP address of the Device from '%1' to '%2'...")
                   .arg(Q(oldIp), Q(typed)));
    ConnectTo(kBroadcastTarget);
    UpdateButtons();
}

void TBrowseWindow::ChangeMacClicked() {
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != VexOSDevice || m_browserState > 1)
        return;
    const std::string oldMac = r->Mac;
    std::string typed = oldMac;
    if (InputPrompt(QStringLiteral("Change MAC"), QStringLiteral("MAC-address:"), typed, false) !=
        1)
        return;
    StopAll();
    if (!CreateOperationObject(kProgIdOrlanDevice, false)) {
        ShowStatus(QString::fromLatin1(kNoCmdTarget));
        return;
    }
    // The command is "H" followed by the typed MAC, sent to the device at its old MAC. A reply
    // starting with 'A' queues a reboot of the selection.
    m_commandText = "H" + typed;
    m_browserState = 2;
    m_operationCode = opChangeMac;
    ShowStatus(QStringLiteral("Changing the MAC address of the Device from '%1' to '%2'...")
                   .arg(Q(oldMac), Q(typed)));
    ConnectTo(oldMac);
    UpdateButtons();
}

// Network firmware needs a selection, and network application needs every selected row to be a
// VexOS device. The serial items stay enabled because they do not use the selection.
void TBrowseWindow::UploadClicked() {
    const auto selected = lvDevices->selectedItems();
    bool allVexOS = !selected.isEmpty();
    for (const QTreeWidgetItem* item : selected)
        if (const DeviceRecord* r = RecordOf(item); !r || r->DeviceKind != VexOSDevice)
            allVexOS = false;
    acNetFirmware->setEnabled(!selected.isEmpty());
    acNetApplication->setEnabled(allVexOS);
    // Right-aligned at the bottom right corner of the button.
    const QPoint corner = btnUpload->mapToGlobal(QPoint(btnUpload->width(), btnUpload->height()));
    // Moving the popup left by the menu's width lines its right edge up with the button's right
    // edge.
    mnUpload->popup(corner - QPoint(mnUpload->sizeHint().width(), 0));
}

void TBrowseWindow::NetworkUpload(bool application) {
    if (lvDevices->selectedItems().isEmpty() || m_browserState >= 2)
        return;
    // The file is chosen first, and the remembered path changes only when the choice is confirmed.
    if (!ChooseFile(this, application ? kApplicationChooser : kFirmwareChooser,
                    application ? m_state.Paths.ApplicationPath : m_state.Paths.FirmwarePath))
        return;
    StopAll();
    std::function<void(DeviceRecord&)> step;
    if (application)
        step = [this](DeviceRecord& r) { NetApplicationStep(r); };
    else
        step = [this](DeviceRecord& r) { NetFirmwareStep(r); };
    // The batch starts from the open callback, after the window is up, so its first progress
    // reaches the window. The close callback clears m_progress when the window is destroyed. A
    // result of 2, from Cancel or from EndProgressWindow(2), stops everything.
    TProgressWindow window(
        this, TProgressWindow::pwDual, QStringLiteral("Network Upload"),
        QStringLiteral("File upload progress:"), QStringLiteral("Overall progress:"),
        [this, step] { StartBatch(step); }, [this] { m_progress = nullptr; });
    m_progress = &window;
    if (window.exec() == 2)
        StopAll();
}

void TBrowseWindow::SerialUpload(int code) {
    if (m_browserState > 1)
        return;
    const bool application = code == opSerialApplication;
    if (!ChooseFile(this, application ? kApplicationChooser : kFirmwareChooser,
                    application ? m_state.Paths.ApplicationPath : m_state.Paths.FirmwarePath))
        return;
    if (SerialPortChooser(m_state.SerialPortName) != 1)
        return;
    StopAll();
    // The legacy X-Modem upload uses its own loader object. Both serial kinds connect to the
    // chosen port name.
    if (!CreateOperationObject(code == opSerialLegacy ? kProgIdVdsSerialLoader : kProgIdOrlanSerial,
                               true)) {
        ShowStatus(QStringLiteral("Unable to create serial loader"));
        return;
    }
    m_operationCode = code;
    m_browserState = 2;
    ShowStatus(QStringLiteral("Uploading firmware into the Device connected via '%1'...")
                   .arg(Q(m_state.SerialPortName)));
    BSTR t = AllocBstr(m_state.SerialPortName);
    m_target->SetTarget(t);
    SysFreeString(t);
    // Unlike the network steps, a serial connection that fails immediately is detected here,
    // before any progress window is opened.
    if (m_target->Connect() != S_OK) {
        // Nothing further comes from the loader: say so and go back to idle
        // rather than stay busy until "Abort".
        StopAll();
        ShowStatus(QStringLiteral("Unable to connect to the Device via '%1'.")
                       .arg(Q(m_state.SerialPortName)));
        return;
    }
    // No open callback is given, because the connection was already requested before the window
    // opens.
    TProgressWindow window(this, TProgressWindow::pwSingle, QStringLiteral("Serial Upload"),
                           code == opSerialLegacy
                               ? QStringLiteral("Reboot Device with \"SETUP\" button pressed...")
                               : QStringLiteral("File upload progress:"),
                           QString(), {}, [this] { m_progress = nullptr; });
    m_progress = &window;
    if (window.exec() == 2)
        StopAll();
}

// Arguments are read in natural order: a code first, then texts. For status events only the second
// argument, the text, is used.
void TBrowseWindow::OnOperationEvent(DISPID id, const DISPPARAMS& params) {
    switch (id) {
    case DISPID_OnConnectResult:
        OnConnectResult(ArgInt(params, 0), ArgText(params, 1));
        break;
    case DISPID_OnStatusText:
        ShowStatus(ArgText(params, 1));
        break;
    case DISPID_OnLoadProgress:
        OnLoadProgress(ArgInt(params, 0));
        break;
    case DISPID_OnLoadDone:
        OnLoadDone(ArgInt(params, 0), ArgText(params, 1));
        break;
    case DISPID_OnReply:
        OnReply(ArgInt(params, 0), ArgText(params, 1), ArgText(params, 2));
        break;
    default:
        break;
    }
}

// On success the state becomes the operation's code. Loader operations then load the chosen file,
// a server reboot sends its raw command, and other commands send m_commandText and end later in
// OnReply.
void TBrowseWindow::OnConnectResult(int code, const QString& text) {
    if (!m_target)
        return; // the operation was stopped meanwhile
    if (code == kConnectOk) {
        m_browserState = m_operationCode;
        m_operationCode = 0;
        std::string path;
        int kind = kFileFirmware;
        switch (m_browserState) {
        case opSerialLegacy:
        case opSerialFirmware:
        case opNetVexOSFirmware:
            path = m_state.Paths.FirmwarePath;
            break;
        case opSerialApplication:
        case opNetApplication:
            path = m_state.Paths.ApplicationPath;
            kind = kFileApplication;
            break;
        case opNetServerFirmware:
            path = m_state.Paths.FirmwarePath;
            kind = kFileServerFirmware;
            break;
        case opRebootServer: {
            ComPtr<IDeviceRawCommand> raw;
            if (SUCCEEDED(m_target->QueryInterface(IID_IDeviceRawCommand, raw.PutVoid())) && raw) {
                BSTR c = AllocBstr(m_commandText);
                raw->SendRaw(c, 1);
                SysFreeString(c);
            }
            // No reply is awaited for the raw reboot, so it is finished at once as a successful
            // reply.
            OnReply(0, QString(), QString());
            return;
        }
        default:
            if (m_command) {
                BSTR c = AllocBstr(m_commandText);
                m_command->SendDeviceCommand(c, 0);
                SysFreeString(c);
            }
            return;
        }
        if (!m_loader)
            return;
        BSTR p = AllocBstr(path);
        const HRESULT hr = m_loader->LoadFile(p, kind);
        SysFreeString(p);
        // A negative HRESULT from LoadFile shows an error, closes the progress window with 2 and
        // stops everything.
        if (hr < 0) {
            ErrorBox(QStringLiteral("Invalid file format"), QStringLiteral("Error"));
            EndProgressWindow(2);
            StopAll();
        }
        return;
    }
    // Before a successful connection the operation's code is still in m_operationCode. After one,
    // it is in m_browserState.
    const int running = m_operationCode ? m_operationCode : m_browserState;
    if (code == kConnectPasswordRequired && running != opSerialLegacy &&
        running != opSerialFirmware && running != opSerialApplication) {
        ShowStatus(QString::fromLatin1(kPasswordProtected));
        if (PasswordPrompt(m_state.ServerPassword)) {
            // The prompt runs a modal loop, and the operation may be aborted meanwhile, which
            // releases the target.
            if (!m_target)
                return;
            ShowStatus(QStringLiteral("Retrying with new password..."));
            ConnectTo(LoginTarget(m_state.ServerPassword, m_loginAddress));
        } else {
            EndProgressWindow(2);
            StopAll();
        }
        return;
    }
    ErrorBox(text, QStringLiteral("Error"));
    EndProgressWindow(2);
    StopAll();
}

// The legacy label first asks the user to reboot the device. The first load progress replaces it.
// The overall value counts finished files as 100 each: with 1 of 3 done and 50 percent, (100 + 50)
// / 3 gives 50.
void TBrowseWindow::OnLoadProgress(int percent) {
    if (m_browserState == opSerialLegacy && m_progress)
        m_progress->SetLabel(QStringLiteral("Loading firmware, please wait..."));
    SetFileProgress(percent);
    if (m_batchStep && m_batchTotal > 0)
        SetOverallProgress((m_batchDone * 100 + percent) / m_batchTotal);
}

// The objects are released without being stopped, since the load has already ended. A failed load
// ends the batch and closes the window with 1, so its exec caller does not call StopAll. An error
// box follows unless the load was cancelled.
void TBrowseWindow::OnLoadDone(int code, const QString& text) {
    ShowStatus(text);
    SetFileProgress(0);
    ReleaseOperationObjects(false);
    const int finished = m_browserState;
    m_browserState = 0;
    UpdateButtons();
    if (code != kLoadOk) {
        m_batchStep = nullptr; // the batch goes no further
        EndProgressWindow(1);
        if (code != kLoadCancelled) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Scoutbox"), text,
                            QMessageBox::Ok, this);
            box.exec();
        }
        return;
    }
    // A successful load moves on to the next selected device. The closing message and refresh come
    // only after the last one.
    if (NextBatchStep())
        return;
    EndProgressWindow(1);
    const QString note =
        QStringLiteral("Note, that certain devices additionally take extra 10-15 seconds\nto "
                       "complete the firmware upgrade and may not be immediately\nvisible in the "
                       "device list.");
    switch (finished) {
    case opSerialLegacy:
        m_pendingMessage = QStringLiteral("Firmware upload completed successfully. Please, reboot "
                                          "(power-cycle) the device.\n") +
                           note;
        // The refresh is queued so it runs after this event returns and the progress window's exec
        // has ended. It then shows m_pendingMessage.
        QueueRefresh();
        break;
    case opNetServerFirmware:
    case opNetVexOSFirmware:
        m_pendingMessage =
            QStringLiteral(
                "Firmware upload into the selected device(s) completed successfully.\n") +
            note;
        QueueRefresh();
        break;
    case opNetApplication:
        m_pendingMessage.clear();
        QueueRefresh();
        break;
    default:
        m_pendingMessage.clear();
        break;
    }
}

// A code of 0 is success, and the reply's first character decides what follows. For a change of
// IP, 'A' queues a refresh, and 'D' asks for a password and resends the command, keeping the
// operation running.
void TBrowseWindow::OnReply(int code, const QString& status, const QString& reply) {
    ShowStatus(status);
    if (code == 0) {
        const QChar c = reply.isEmpty() ? QChar() : reply.front();
        if (m_browserState == opChangeIp) {
            if (c == u'A') {
                QueueRefresh();
            } else if (c == u'D') {
                ShowStatus(QString::fromLatin1(kPasswordProtected));
                if (PasswordPrompt(m_state.ServerPassword) && m_command) {
                    ShowStatus(QStringLiteral("Changing IP-address..."));
                    m_commandText =
                        ChangeIpCommand(m_loginAddress, m_state.ServerPassword, m_newIpText);
                    BSTR t = AllocBstr(m_commandText);
                    m_command->SendDeviceCommand(t, 0);
                    SysFreeString(t);
                    return;
                }
            }
        } else if (m_browserState == opChangeMac && c == u'A') {
            // The reboot is queued because RebootClicked does nothing while m_browserState is 2 or
            // higher. It runs after FinishCommand has set the window back to idle.
            QMetaObject::invokeMethod(this, &TBrowseWindow::RebootClicked, Qt::QueuedConnection);
        }
    }
    FinishCommand();
}

// The command's objects are released and the window goes idle before the next batch step, so that
// step can create its own objects. A note and a refresh follow only the last reboot step.
void TBrowseWindow::FinishCommand() {
    ReleaseOperationObjects(false);
    const int finished = m_browserState;
    m_browserState = 0;
    UpdateButtons();
    if (NextBatchStep())
        return;
    if (finished == opRebootVexOS || finished == opRebootServer) {
        m_pendingMessage =
            QStringLiteral("Note, that certain devices additionally take extra 10-15 seconds\nto "
                           "complete boot up process and may not be immediately\nvisible in the "
                           "device list.");
        QueueRefresh();
    }
}

// Closing with 2 makes the window's exec caller call StopAll. Closing with 1 does not.
void TBrowseWindow::EndProgressWindow(int code) {
    if (m_progress)
        m_progress->done(code);
}

void TBrowseWindow::QueueRefresh() {
    // Queued, so the refresh starts only after the current event handler and any modal loop in it
    // have returned.
    QMetaObject::invokeMethod(this, &TBrowseWindow::Refresh, Qt::QueuedConnection);
}

void TBrowseWindow::ErrorBox(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
    box.exec();
}

// A QApplication is created only when the host has none and a display exists. A host with only a
// QCoreApplication gets kModalNoWindow. argc and argv are static because QApplication keeps
// references to them while it lives.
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
        // The window is destroyed at the end of this block, which is before the owned QApplication
        // goes.
        TBrowseWindow window(state, QApplication::activeWindow());
        result = window.exec();
    }
    return result;
}

} // namespace rt417
