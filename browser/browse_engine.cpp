/*
 * Drives the device browser window. It creates two UDP refresh components whose events fill and
 * prune a list of device rows. For each button or menu command it creates one loader or command
 * component, connects it to a device through its cmdtarget, and carries the operation through
 * connect, then send or load, then reply. Component events arrive through TEventSink objects whose
 * handlers call back into the engine, and the view is told of every row, status, button and
 * progress change. Commands on several devices run as a batch that moves to the next selected row
 * when an operation completes; m_phase, m_operation and m_batchStep together record what is in
 * progress.
 */
#include "browser/browse_engine.h"

#include "browser/activation.h"

#include "core/text.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>

namespace rt417 {

// Receives the events of one or more components and hands them on; detached
// when the engine goes, since a component may still hold it.
class TEventSink final : public IDispatch {
  public:
    using THandler = std::function<void(DISPID, const DISPPARAMS&)>;
    // The handler captures the engine's this, so Detach must run before the engine is destroyed.
    explicit TEventSink(THandler h) : m_handler(std::move(h)) {}
    // Leaves the sink alive for any component still holding it, but later events do nothing.
    void Detach() { m_handler = nullptr; }

    // One IDispatch answers for every event interface the engine advises, so a connection point
    // asking its sink for its own events IID gets this same object.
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
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // No type information: events are told apart only by DISPID in Invoke.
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
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        // Stands in for a null params, so handlers always get a reference, with cArgs 0.
        static const DISPPARAMS none{};
        if (m_handler) {
            // The handler may detach this sink (the window ends in it).
            const THandler h = m_handler;
            // Keeps this sink alive if the handler's work releases every other reference to it.
            AddRef();
            // Exceptions stop here, and the event still answers S_OK to the component.
            try {
                h(id, params ? *params : none);
            } catch (...) {
            }
            Release();
        }
        return S_OK;
    }

  private:
    // Starts at one for the creator. ComPtr::Attach takes that reference over without another
    // AddRef.
    std::atomic<ULONG> m_refs{1};
    THandler m_handler;
};

namespace {

// An advised event connection: the connection point and its cookie.
struct TAdviseLink {
    // Keeps the connection point alive while advised, so Unadvise can reach it later.
    ComPtr<IConnectionPoint> Point;
    DWORD Cookie = 0;

    // Goes from the object to its container, then to the container's point for `events`, then
    // advises the sink. Any failed step leaves Point and Cookie unchanged and returns false.
    bool Advise(IUnknown* object, const IID& events, IDispatch* sink) {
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
    // A second call finds Point empty and does nothing, so the destructor and
    // ReleaseOperationObjects can both call it.
    void Unadvise() {
        if (Point)
            Point->Unadvise(Cookie);
        Point.Reset();
        Cookie = 0;
    }
};

// Texts are cut by klv::Utf8Left to this many before comparing, so two texts equal in that prefix
// compare equal.
constexpr std::size_t kMaxCompareChars = 260;
constexpr const char* kRefreshing = "Refreshing Device list, please wait...";
constexpr const char* kNoCmdTarget = "Unable to create cmdtarget object to communicate with device";
constexpr const char* kNoNetLoader = "Unable to create network loader";
constexpr const char* kPasswordProtected =
    "This Device Server is password-protected. Please, enter the password.";
constexpr const char* kLaterVisible =
    "Note, that certain devices additionally take extra 10-15 seconds\nto complete the firmware "
    "upgrade and may not be immediately\nvisible in the device list.";
constexpr const char* kBootNote =
    "Note, that certain devices additionally take extra 10-15 seconds\nto complete boot up "
    "process and may not be immediately\nvisible in the device list.";

// Event arguments in their natural order (DISPPARAMS holds them reversed).
const VARIANT* Arg(const DISPPARAMS& p, UINT i) {
    // i counts from the first argument. With cArgs 3, argument 0 is rgvarg[2] and argument 2 is
    // rgvarg[0]. Out of range, or no array, gives null.
    return i < p.cArgs && p.rgvarg ? &p.rgvarg[p.cArgs - 1 - i] : nullptr;
}
// Only VT_I4, VT_BOOL and VT_ERROR are read. A VT_BOOL true comes out as -1 (VARIANT_TRUE); any
// other type or a missing argument gives 0.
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
// Text only from VT_BSTR; anything else, or a missing argument, gives an empty string.
std::string ArgText(const DISPPARAMS& p, UINT i) {
    const VARIANT* v = Arg(p, i);
    return v && v->vt == VT_BSTR ? TextOf(v->bstrVal) : std::string();
}

// A character compared without its case: ASCII and the Latin-1 letters.
char16_t Folded(char16_t c) {
    // A-Z and U+00C0..U+00DE fold by adding 0x20, so U+00C9 becomes U+00E9. U+00D7, the
    // multiplication sign, is left out.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

// Compares folded UTF-16 code units, so the order follows code-unit value, not a locale. A text
// that is a prefix of a longer one sorts first: "ab" < "abc".
int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const std::u16string wa = Utf16Of(klv::Utf8Left(a, kMaxCompareChars));
    const std::u16string wb = Utf16Of(klv::Utf8Left(b, kMaxCompareChars));
    const std::size_t n = std::min(wa.size(), wb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ca = Folded(wa[i]), cb = Folded(wb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return wa.size() == wb.size() ? 0 : wa.size() < wb.size() ? -1 : 1;
}

// Adds a full-length check because CompareIgnoringCase looks only at the cut prefixes. Two texts
// that agree in their first 260 characters but differ in length are not the same here.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return CompareIgnoringCase(a, b) == 0 && Utf16Of(a).size() == Utf16Of(b).size();
}

// OnConnectResult offers the password retry to every operation except these.
bool IsSerial(TOperation op) {
    return op == TOperation::SerialLegacyFirmware || op == TOperation::SerialFirmware ||
           op == TOperation::SerialApplication;
}

} // namespace

// One per device kind. Percent feeds the progress bar that averages both refresh objects.
struct TBrowseEngine::TRefreshObject {
    ComPtr<IUdpRefresh> Object;
    TAdviseLink Link;
    ComPtr<TEventSink> Sink;
    int Percent = 0;
};

// The objects of one operation on one device: a loader or a command object,
// and the same object's cmdtarget, each advised to the engine's sink.
struct TBrowseEngine::TOperationObjects {
    // One sink shared by every operation object. Its handler is set in the constructor and lives
    // as long as the engine.
    ComPtr<TEventSink> Sink;
    ComPtr<IDeviceLoader> Loader;
    TAdviseLink LoaderLink;
    ComPtr<IDeviceCommand> Command;
    TAdviseLink CommandLink;
    ComPtr<ICmdTarget> Target;
    TAdviseLink TargetLink;
};

// A BSTR Input becomes the MAC to preselect when that device first appears. The operation sink
// dispatches by DISPID, with argument positions in event order; for example, OnReply reads code,
// status and reply as 0, 1 and 2.
TBrowseEngine::TBrowseEngine(TBrowseDlgState& state, TBrowseView& view, TCreateComponent create)
    : m_state(state), m_view(view), m_create(std::move(create)),
      m_op(std::make_unique<TOperationObjects>()) {
    if (m_state.Input.vt == VT_BSTR)
        m_preselectMac = TextOf(m_state.Input.bstrVal);
    m_op->Sink = ComPtr<TEventSink>::Attach(new TEventSink([this](DISPID id, const DISPPARAMS& p) {
        switch (id) {
        case DISPID_OnConnectResult:
            OnConnectResult(ArgInt(p, 0), ArgText(p, 1));
            break;
        case DISPID_OnStatusText:
            // Argument 0 of the status event is not read.
            OnStatusText(ArgText(p, 1));
            break;
        case DISPID_OnLoadProgress:
            OnLoadProgress(ArgInt(p, 0));
            break;
        case DISPID_OnLoadDone:
            OnLoadDone(ArgInt(p, 0), ArgText(p, 1));
            break;
        case DISPID_OnReply:
            OnReply(ArgInt(p, 0), ArgText(p, 1), ArgText(p, 2));
            break;
        default:
            break;
        }
    }));
}

// StopAll comes first so no operation goes on. Each refresh link is then unadvised and its object
// released before its sink is detached, and the operation sink is detached last, because a
// component may still hold a sink whose handler points at this engine.
TBrowseEngine::~TBrowseEngine() {
    StopAll();
    for (auto& r : m_refresh) {
        if (!r)
            continue;
        r->Link.Unadvise();
        r->Object.Reset();
        if (r->Sink)
            r->Sink->Detach();
    }
    m_op->Sink->Detach();
}

// Creates both refresh objects in a fixed order: slot 0 from kProgIdOrlanRefresh and slot 1 from
// kProgIdVdsRefresh. The slot index is captured as `kind`, and OnDeviceSeen copies it into the
// record's DeviceKind. A failure shows its message but still stores the entry, with no Object, so
// later loops see both slots.
void TBrowseEngine::Open() {
    const char* const progIds[2] = {kProgIdOrlanRefresh, kProgIdVdsRefresh};
    const char* const failures[2] = {
        "Unable to create UDP refresh object for VexOS Devices",
        "Unable to create UDP refresh object for \"fixed firmware\" Device Servers"};
    for (int kind = 0; kind < 2; ++kind) {
        auto r = std::make_unique<TRefreshObject>();
        r->Sink =
            ComPtr<TEventSink>::Attach(new TEventSink([this, kind](DISPID id, const DISPPARAMS& p) {
                switch (id) {
                case DISPID_OnRefreshProgress:
                    OnRefreshProgress(kind, ArgInt(p, 0));
                    break;
                case DISPID_OnRefreshDone:
                    OnRefreshDone(kind);
                    break;
                case DISPID_OnDeviceGone:
                    OnDeviceGone(kind, ArgInt(p, 0));
                    break;
                case DISPID_OnDeviceSeen:
                    OnDeviceSeen(kind, ArgInt(p, 0));
                    break;
                default:
                    break;
                }
            }));
        // A created object that cannot be advised is released too, since the engine would receive
        // none of its events.
        if (FAILED(m_create(progIds[kind], IID_IUdpRefresh, r->Object.PutVoid())) || !r->Object ||
            !r->Link.Advise(r->Object.Get(), IID_IUdpRefreshEvents, r->Sink.Get())) {
            r->Object.Reset();
            ShowStatus(failures[kind]);
        }
        m_refresh[kind] = std::move(r);
    }
    Refresh();
}

// ---------------------------------------------------------------------------
// Rows, status and buttons

std::string TBrowseEngine::CellText(int row, int column) const {
    // Column 0 has no text; Compare sorts it by kind. Rows marked Cleared by Refresh show only
    // their MAC until OnDeviceSeen updates them.
    const TRow& r = m_rows[static_cast<std::size_t>(row)];
    const DeviceRecord& d = *r.Record;
    switch (column) {
    case 1:
        return d.Mac;
    case 2:
        return r.Cleared ? std::string() : d.Ip;
    case 3:
        return r.Cleared ? std::string() : d.FirmwareVersion;
    case 4:
        return r.Cleared ? std::string() : d.Comment;
    default:
        return {};
    }
}

int TBrowseEngine::RowImage(int row) const {
    const TRow& r = m_rows[static_cast<std::size_t>(row)];
    // Cleared rows show no image until their device is seen again.
    return r.Cleared ? kNoRowImage : r.Record->Image;
}

int TBrowseEngine::SelectedCount() const {
    // Counts across all rows, not just the visible ones.
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const TRow& r) { return r.Selected; }));
}

const DeviceRecord* TBrowseEngine::SelectedRecord() const {
    // A record only when exactly one row is selected; none, or two or more, give null.
    const DeviceRecord* one = nullptr;
    for (const TRow& r : m_rows)
        if (r.Selected) {
            if (one)
                return nullptr;
            one = r.Record;
        }
    return one;
}

void TBrowseEngine::ShowStatus(const std::string& text) {
    m_view.ShowStatus(klv::Utf8Left(text, kMaxStatusChars));
}

TButtonState TBrowseEngine::Buttons() const {
    // List, Refresh, Upload, Buzz, Reboot, ChangeIp, ChangeMac and Select all need idle. Abort is
    // on whenever the phase is not Idle. ChangeIp needs exactly one fixed-firmware server
    // selected; ChangeMac and Select need exactly one VexOS device.
    TButtonState b;
    const bool idle = !Busy();
    const int selected = SelectedCount();
    const DeviceRecord* one = SelectedRecord();
    b.List = b.Refresh = b.Upload = idle;
    b.Buzz = b.Reboot = idle && selected > 0;
    b.ChangeIp = idle && one && one->DeviceKind == FixedFirmwareServer;
    b.ChangeMac = b.Select = idle && one && one->DeviceKind == VexOSDevice;
    b.Abort = m_phase != TBrowserPhase::Idle;
    return b;
}

void TBrowseEngine::UpdateButtons() {
    m_view.ShowButtons(Buttons());
}

void TBrowseEngine::ShowSelectionStatus() {
    // Any selected record that is not a VexOS device counts as a server.
    int vexos = 0, servers = 0;
    for (const TRow& r : m_rows)
        if (r.Selected)
            ++(r.Record->DeviceKind == VexOSDevice ? vexos : servers);
    ShowStatus(SelectionSummary(vexos, servers));
}

void TBrowseEngine::RowStateChanged() {
    m_preselectMac.reset(); // the preselection happens at most once per opening
    ShowSelectionStatus();
    UpdateButtons();
}

void TBrowseEngine::SetSelection(const std::vector<bool>& selected) {
    // Rows beyond the vector's end become unselected. Status and buttons update only when at least
    // one row changed.
    bool changed = false;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool s = i < selected.size() && selected[i];
        changed = changed || m_rows[i].Selected != s;
        m_rows[i].Selected = s;
    }
    if (changed)
        RowStateChanged();
}

void TBrowseEngine::ListClicked() {
    ShowSelectionStatus();
}

int TBrowseEngine::RowOf(int kind, int id) const {
    // Matches the refresh id only within the same kind, since each refresh object gives its own
    // ids. Answers -1 when the device is absent.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Record->DeviceKind == kind && m_rows[i].Record->RefreshId == id)
            return static_cast<int>(i);
    return -1;
}

void TBrowseEngine::UpdateRow(int row) {
    // Re-reads the record from its info interface and clears the Cleared mark left by Refresh.
    TRow& r = m_rows[static_cast<std::size_t>(row)];
    ReadDeviceInfo(*r.Record);
    r.Cleared = false;
    m_view.RowChanged(row);
}

int TBrowseEngine::Compare(int a, int b, int column) const {
    // Column 0 orders by device kind; the other columns order by their cell text without case.
    if (column == 0)
        return CompareByKind(Record(a), Record(b));
    return CompareIgnoringCase(CellText(a, column), CellText(b, column));
}

void TBrowseEngine::SortBy(int column) {
    // Clicking the current column again reverses the direction; a new column keeps the current
    // direction. stable_sort keeps equal rows in their present order. newIndex maps old positions
    // to new: rows [A,B,C] sorted to [C,A,B] give newIndex {1,2,0}.
    if (column < 0 || column >= kColumnCount)
        return;
    if (m_sortColumn == column)
        m_sortAscending = !m_sortAscending;
    m_sortColumn = column;
    m_view.SortArrowChanged();

    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = m_sortAscending;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = Compare(a, b, column);
        return ascending ? c < 0 : c > 0;
    });
    // The view is warned before m_rows changes, and afterwards it gets the mapping.
    m_view.RowsAboutToBeReordered();
    std::vector<TRow> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newIndex(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(m_rows[static_cast<std::size_t>(order[i])]);
        newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    m_view.RowsReordered(newIndex);
}

// Drag selection: from the row the drag started on to the row under the
// pointer; above the rows means the first row, below them the last.
void TBrowseEngine::DragBegin(int row) {
    // A press outside the rows sets no anchor, so DragTo does nothing until the next DragBegin.
    m_dragAnchor = row >= 0 && row < RowCount() ? row : -1;
}

// Selects exactly the span from anchor to target, both ends included, and clears all other rows.
// An OnRow point with an out-of-range row keeps the target at the anchor. For example, anchor 2
// with the pointer on row 5 selects 2..5, and the pointer above the rows selects 0..2.
void TBrowseEngine::DragTo(const TDragPoint& point) {
    const int count = RowCount();
    if (m_dragAnchor < 0 || m_dragAnchor >= count)
        return;
    int target = m_dragAnchor;
    switch (point.Where) {
    case TDragPoint::OnRow:
        if (point.Row >= 0 && point.Row < count)
            target = point.Row;
        break;
    case TDragPoint::AboveRows:
        target = 0;
        break;
    case TDragPoint::BelowRows:
        target = count - 1;
        break;
    }
    const int from = std::min(m_dragAnchor, target);
    const int to = std::max(m_dragAnchor, target);
    for (int i = 0; i < count; ++i)
        m_rows[static_cast<std::size_t>(i)].Selected = i >= from && i <= to;
    m_view.ShowSelection(kClearFocus);
    RowStateChanged();
}

void TBrowseEngine::DragEnd() {
    m_dragAnchor = -1;
}

TUploadMenuState TBrowseEngine::UploadMenu() const {
    // Network firmware needs any selection. Network application needs every selected row to be a
    // VexOS device.
    TUploadMenuState m;
    const int selected = SelectedCount();
    m.NetFirmware = selected > 0;
    m.NetApplication = selected > 0 && std::all_of(m_rows.begin(), m_rows.end(), [](const TRow& r) {
                           return !r.Selected || r.Record->DeviceKind == VexOSDevice;
                       });
    return m;
}

void TBrowseEngine::Select() {
    // In standalone mode nothing is returned to the host. Otherwise the chosen MAC goes into
    // Output and the window ends Confirmed; this is the only place Output is written.
    if (m_state.Flags & RBDF_STANDALONE_MODE)
        return;
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != VexOSDevice || Busy())
        return;
    TVariant::SetText(m_state.Output, r->Mac);
    m_view.EndWindow(TDialogResult::Confirmed);
}

void TBrowseEngine::Close() {
    m_view.EndWindow(TDialogResult::Cancelled);
}

void TBrowseEngine::RunFollowUp(TFollowUp followUp) {
    // Any value other than Refresh runs Reboot.
    if (followUp == TFollowUp::Refresh)
        Refresh();
    else
        Reboot();
}

// ---------------------------------------------------------------------------
// Refresh

void TBrowseEngine::Refresh() {
    // A message left by a finished operation is shown first and cleared. Rows are marked Cleared
    // rather than removed, so they stay until OnDeviceGone removes them or OnDeviceSeen refreshes
    // them. Each refresh that starts is counted in m_outstanding, and OnRefreshDone counts it
    // down.
    if (!m_pendingMessage.empty())
        m_view.ShowMessage(TMessageIcon::Information, "Scoutbox",
                           std::exchange(m_pendingMessage, std::string()));
    m_view.SetFileProgress(0);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].Cleared = true;
        m_view.RowChanged(static_cast<int>(i));
    }
    ShowStatus(kRefreshing);
    // Reset before any refresh starts, so a restarted refresh is not added onto an older count.
    m_outstanding = 0;
    for (auto& r : m_refresh) {
        if (!r)
            continue;
        r->Percent = 0;
        if (r->Object && !Busy()) {
            m_phase = TBrowserPhase::Refreshing;
            ++m_outstanding;
            r->Object->StartRefresh();
        }
    }
    // Without either refresh object nothing will ever answer: say why instead.
    if ((!m_refresh[0] || !m_refresh[0]->Object) && (!m_refresh[1] || !m_refresh[1]->Object))
        ShowStatus("No device list: " +
                   DescribeCreationFailure(kProgIdOrlanRefresh, REGDB_E_CLASSNOTREG));
    UpdateButtons();
}

// The bar shows the mean of both objects' percents: 40 and 100 give 70. A slot with no entry
// counts as 0.
void TBrowseEngine::OnRefreshProgress(int kind, int percent) {
    if (!m_refresh[kind])
        return;
    m_refresh[kind]->Percent = percent;
    const int other = m_refresh[1 - kind] ? m_refresh[1 - kind]->Percent : 0;
    m_view.SetFileProgress((percent + other) / 2);
}

// The last outstanding refresh to finish ends the refresh phase and re-enables the buttons.
void TBrowseEngine::OnRefreshDone(int kind) {
    if (m_refresh[kind])
        m_refresh[kind]->Percent = 100;
    if (--m_outstanding == 0) {
        m_view.SetFileProgress(0);
        ShowStatus("Refresh complete.\n");
        m_phase = TBrowserPhase::Idle;
        UpdateButtons();
    }
}

// The row is copied before erasing, so its record can still be matched when m_records frees it
// afterwards. m_batchRow moves down only when it lay after the erased row. The status updates only
// if the gone row was selected.
void TBrowseEngine::OnDeviceGone(int kind, int id) {
    const int row = RowOf(kind, id);
    if (row < 0)
        return;
    const TRow gone = m_rows[static_cast<std::size_t>(row)];
    m_rows.erase(m_rows.begin() + row);
    if (m_batchRow > row)
        --m_batchRow; // the batch goes on with the row after the current one
    m_view.RowRemoved(row);
    m_records.remove_if([&gone](const auto& p) { return p.get() == gone.Record; });
    if (gone.Selected)
        RowStateChanged();
}

// A known device has its row refreshed in place. A new one is fetched from its refresh object,
// queried for its kind's info interface and inserted at the top, which shifts every row index by
// one, so m_batchRow follows. The preselected MAC is matched only for VexOS devices, and
// RowStateChanged then drops the preselection.
void TBrowseEngine::OnDeviceSeen(int kind, int id) {
    if (const int row = RowOf(kind, id); row >= 0) {
        UpdateRow(row);
        return;
    }
    TRefreshObject* source = m_refresh[kind].get();
    ComPtr<IDispatch> device;
    if (!source || !source->Object || FAILED(source->Object->GetDevice(id, device.Put())) ||
        !device)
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
    DeviceRecord* r = record.get();
    m_records.push_back(std::move(record));
    ReadDeviceInfo(*r);
    m_rows.insert(m_rows.begin(), TRow{r, false, false});
    if (m_batchRow >= 0)
        ++m_batchRow; // the current row moved down with the others
    m_view.RowInserted(0);
    if (kind == VexOSDevice && m_preselectMac && SameIgnoringCase(*m_preselectMac, r->Mac)) {
        for (TRow& row : m_rows)
            row.Selected = row.Record == r;
        m_view.ShowSelection(0);
        RowStateChanged();
    }
}

// ---------------------------------------------------------------------------
// The operation objects

void TBrowseEngine::StopAll() {
    // Stops the refreshes and any operation, and clears the batch, phase and progress. A connect
    // result that still arrives afterwards is ignored, because OnConnectResult finds Target
    // released.
    for (auto& r : m_refresh)
        if (r && r->Object)
            r->Object->StopRefresh();
    ReleaseOperationObjects(true);
    m_batchStep = TBatchStep::None;
    m_phase = TBrowserPhase::Idle;
    m_operation = TOperation::None;
    m_view.SetFileProgress(0);
    UpdateButtons();
}

// With stop true, each object is asked to halt before it is unadvised; Finish passes false because
// the operation has already ended. Each link is unadvised before its object is released.
void TBrowseEngine::ReleaseOperationObjects(bool stop) {
    TOperationObjects& o = *m_op;
    if (o.Loader) {
        if (stop)
            o.Loader->StopLoad();
        o.LoaderLink.Unadvise();
        o.Loader.Reset();
    }
    if (o.Command) {
        if (stop)
            o.Command->StopCommand();
        o.CommandLink.Unadvise();
        o.Command.Reset();
    }
    if (o.Target) {
        if (stop)
            o.Target->Disconnect();
        o.TargetLink.Unadvise();
        o.Target.Reset();
    }
}

// Any previous operation is stopped and released first. A loader or command object is created and
// advised, then asked for its ICmdTarget, which is advised too. Any failed step releases whatever
// was made without stopping it. A true result means Target is set.
bool TBrowseEngine::CreateOperationObject(const std::string& progId, bool loader) {
    ReleaseOperationObjects(true);
    TOperationObjects& o = *m_op;
    bool ok = false;
    if (loader) {
        ok = SUCCEEDED(m_create(progId, IID_IDeviceLoader, o.Loader.PutVoid())) && o.Loader &&
             o.LoaderLink.Advise(o.Loader.Get(), IID_IDeviceLoaderEvents, o.Sink.Get()) &&
             SUCCEEDED(o.Loader->QueryInterface(IID_ICmdTarget, o.Target.PutVoid()));
    } else {
        ok = SUCCEEDED(m_create(progId, IID_IDeviceCommand, o.Command.PutVoid())) && o.Command &&
             o.CommandLink.Advise(o.Command.Get(), IID_IDeviceCommandEvents, o.Sink.Get()) &&
             SUCCEEDED(o.Command->QueryInterface(IID_ICmdTarget, o.Target.PutVoid()));
    }
    ok = ok && o.Target && o.TargetLink.Advise(o.Target.Get(), IID_ICmdTargetEvents, o.Sink.Get());
    if (!ok)
        ReleaseOperationObjects(false);
    return ok;
}

void TBrowseEngine::Start(TOperation op, const std::string& status) {
    // The connect result event moves Connecting on to Running.
    m_operation = op;
    m_phase = TBrowserPhase::Connecting;
    ShowStatus(status);
}

void TBrowseEngine::ConnectTo(const std::string& target) {
    // The BSTR is freed as soon as SetTarget returns. Connect's HRESULT is not checked here; the
    // outcome comes back as an OnConnectResult event.
    BSTR t = AllocBstr(target);
    m_op->Target->SetTarget(t);
    SysFreeString(t);
    m_op->Target->Connect();
}

void TBrowseEngine::SendCommand(const std::string& text) {
    // Does nothing when the operation uses a loader rather than a command object.
    if (!m_op->Command)
        return;
    BSTR c = AllocBstr(text);
    m_op->Command->SendDeviceCommand(c, 0);
    SysFreeString(c);
}

// ---------------------------------------------------------------------------
// The batch: one selected row after another, in display order

void TBrowseEngine::StartBatch(TBatchStep step) {
    // m_batchRow -1 tells NextBatchStep that no row is done yet, so its first call counts no
    // progress.
    m_batchDone = 0;
    m_batchTotal = SelectedCount();
    m_batchRow = -1;
    m_batchStep = step;
    NextBatchStep();
}

// Counts the row just finished, then runs the next selected row after m_batchRow. When none remain
// it ends the batch and returns false. With 4 selected rows, finishing the second sets the
// progress to 2*100/4 = 50.
bool TBrowseEngine::NextBatchStep() {
    if (m_batchStep == TBatchStep::None)
        return false;
    if (m_batchRow != -1) {
        ++m_batchDone;
        m_view.SetFileProgress(m_batchTotal ? m_batchDone * 100 / m_batchTotal : 0);
    }
    int next = m_batchRow + 1;
    while (next < RowCount() && !IsSelected(next))
        ++next;
    if (next < RowCount()) {
        m_batchRow = next;
        RunStep(m_batchStep, Record(next));
        return true;
    }
    m_batchStep = TBatchStep::None;
    m_view.SetFileProgress(0);
    return false;
}

void TBrowseEngine::RunStep(TBatchStep step, const DeviceRecord& r) {
    switch (step) {
    case TBatchStep::Buzz:
        BuzzStep(r);
        break;
    case TBatchStep::Reboot:
        RebootStep(r);
        break;
    case TBatchStep::NetFirmware:
        NetFirmwareStep(r);
        break;
    case TBatchStep::NetApplication:
        NetApplicationStep(r);
        break;
    case TBatchStep::None:
        break;
    }
}

void TBrowseEngine::BuzzStep(const DeviceRecord& r) {
    // The command "B" is stored and sent by SecondStage once the connection reports success.
    if (!CreateOperationObject(r.CommandProgId, false)) {
        ShowStatus(kNoCmdTarget);
        return;
    }
    m_commandText = "B";
    Start(TOperation::Buzz, "Buzzing the Device at '" + r.DeviceAddress + "'...");
    ConnectTo(r.DeviceAddress);
    UpdateButtons();
}

void TBrowseEngine::RebootStep(const DeviceRecord& r) {
    // VexOS devices are reached by address and get "EC". Servers go through LoginTarget with the
    // remembered password and get "E", which SecondStage sends as a raw command. m_loginAddress is
    // kept for a password retry.
    if (!CreateOperationObject(r.CommandProgId, false)) {
        ShowStatus(kNoCmdTarget);
        return;
    }
    std::string target;
    TOperation op;
    if (r.DeviceKind == VexOSDevice) {
        target = r.DeviceAddress;
        op = TOperation::RebootVexOS;
        m_commandText = "EC";
    } else {
        m_loginAddress = r.DeviceAddress;
        target = LoginTarget(m_state.ServerPassword, m_loginAddress);
        op = TOperation::RebootServer;
        m_commandText = "E";
    }
    Start(op, "Rebooting the Device at '" + r.DeviceAddress + "'...");
    ConnectTo(target);
    UpdateButtons();
}

void TBrowseEngine::NetFirmwareStep(const DeviceRecord& r) {
    // The target is worked out before the objects are made. The firmware path is read only in
    // SecondStage.
    std::string target;
    TOperation op;
    if (r.DeviceKind == VexOSDevice) {
        target = r.DeviceAddress;
        op = TOperation::NetVexOSFirmware;
    } else {
        m_loginAddress = r.DeviceAddress;
        target = LoginTarget(m_state.ServerPassword, m_loginAddress);
        op = TOperation::NetServerFirmware;
    }
    if (!CreateOperationObject(r.CommandProgId, true)) {
        ShowStatus(kNoNetLoader);
        return;
    }
    Start(op, "Uploading firmware into the Device at '" + r.DeviceAddress + "'...");
    ConnectTo(target);
}

void TBrowseEngine::NetApplicationStep(const DeviceRecord& r) {
    // Always uses kProgIdOrlanDevice, in line with UploadMenu offering this only when every
    // selected row is a VexOS device.
    if (!CreateOperationObject(kProgIdOrlanDevice, true)) {
        ShowStatus(kNoNetLoader);
        return;
    }
    Start(TOperation::NetApplication,
          "Uploading application into the Device at '" + r.DeviceAddress + "'...");
    ConnectTo(r.DeviceAddress);
}

// ---------------------------------------------------------------------------
// Buttons and upload commands

void TBrowseEngine::Buzz() {
    // StopAll also ends a running refresh before the batch starts.
    if (SelectedCount() == 0 || Busy())
        return;
    StopAll();
    StartBatch(TBatchStep::Buzz);
}

void TBrowseEngine::Reboot() {
    if (SelectedCount() == 0 || Busy())
        return;
    StopAll();
    StartBatch(TBatchStep::Reboot);
}

void TBrowseEngine::ChangeIp() {
    // The device is addressed by MAC and reached through the broadcast target. The command carries
    // the login address, the password and the new IP. The typed text is kept so a password retry
    // in OnReply can rebuild the command. Cancelling the prompt stops nothing.
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != FixedFirmwareServer || Busy())
        return;
    m_loginAddress = r->Mac;
    const std::string oldIp = r->Ip;
    const std::optional<std::string> typed = m_view.AskText("Change IP", "IP-address:", oldIp);
    if (!typed)
        return;
    StopAll();
    if (!CreateOperationObject(kProgIdVdsDevice, false)) {
        ShowStatus(kNoCmdTarget);
        return;
    }
    m_newIpText = *typed;
    m_commandText = ChangeIpCommand(m_loginAddress, m_state.ServerPassword, m_newIpText);
    Start(TOperation::ChangeIp,
          "Changing the IP address of the Device from '" + oldIp + "' to '" + *typed + "'...");
    ConnectTo(kBroadcastTarget);
    UpdateButtons();
}

void TBrowseEngine::ChangeMac() {
    // Connects to the old MAC and sends "H" followed by the typed text as given. A reply starting
    // with 'A' queues a reboot.
    const DeviceRecord* r = SelectedRecord();
    if (!r || r->DeviceKind != VexOSDevice || Busy())
        return;
    const std::string oldMac = r->Mac;
    const std::optional<std::string> typed = m_view.AskText("Change MAC", "MAC-address:", oldMac);
    if (!typed)
        return;
    StopAll();
    if (!CreateOperationObject(kProgIdOrlanDevice, false)) {
        ShowStatus(kNoCmdTarget);
        return;
    }
    m_commandText = "H" + *typed;
    Start(TOperation::ChangeMac,
          "Changing the MAC address of the Device from '" + oldMac + "' to '" + *typed + "'...");
    ConnectTo(oldMac);
    UpdateButtons();
}

void TBrowseEngine::Upload(TUploadCommand command) {
    switch (command) {
    case TUploadCommand::NetFirmware:
        NetworkUpload(false);
        break;
    case TUploadCommand::NetApplication:
        NetworkUpload(true);
        break;
    case TUploadCommand::SerialFirmware:
        SerialUpload(TOperation::SerialFirmware);
        break;
    case TUploadCommand::SerialApplication:
        SerialUpload(TOperation::SerialApplication);
        break;
    case TUploadCommand::SerialLegacyFirmware:
        SerialUpload(TOperation::SerialLegacyFirmware);
        break;
    }
}

void TBrowseEngine::NetworkUpload(bool application) {
    // The chosen file replaces the remembered path before anything starts, so it is kept even if
    // the upload fails. The batch starts from inside the progress window, passed as a callback,
    // and a Cancelled window stops everything.
    if (SelectedCount() == 0 || Busy())
        return;
    std::string& path = application ? m_state.Paths.ApplicationPath : m_state.Paths.FirmwarePath;
    const auto chosen =
        m_view.ChooseFile(application ? TFileKind::Application : TFileKind::Firmware, path);
    if (!chosen)
        return;
    path = *chosen;
    StopAll();
    const TBatchStep step = application ? TBatchStep::NetApplication : TBatchStep::NetFirmware;
    if (m_view.RunProgressWindow(TProgressKind::Dual, "Network Upload",
                                 "File upload progress:", "Overall progress:", [this, step] {
                                     StartBatch(step);
                                 }) == TDialogResult::Cancelled)
        StopAll();
}

void TBrowseEngine::SerialUpload(TOperation op) {
    // Needs no row selection, since the device is the one on the chosen port. Legacy firmware uses
    // kProgIdVdsSerialLoader and the rest kProgIdOrlanSerial. Connect's HRESULT is checked here,
    // and anything other than S_OK, S_FALSE included, ends the operation.
    if (Busy())
        return;
    const bool application = op == TOperation::SerialApplication;
    std::string& path = application ? m_state.Paths.ApplicationPath : m_state.Paths.FirmwarePath;
    const auto chosen =
        m_view.ChooseFile(application ? TFileKind::Application : TFileKind::Firmware, path);
    if (!chosen)
        return;
    path = *chosen;
    const auto port = m_view.ChooseSerialPort(m_state.SerialPortName);
    if (!port)
        return;
    m_state.SerialPortName = *port;
    StopAll();
    const bool legacy = op == TOperation::SerialLegacyFirmware;
    if (!CreateOperationObject(legacy ? kProgIdVdsSerialLoader : kProgIdOrlanSerial, true)) {
        ShowStatus("Unable to create serial loader");
        return;
    }
    Start(op,
          "Uploading firmware into the Device connected via '" + m_state.SerialPortName + "'...");
    BSTR t = AllocBstr(m_state.SerialPortName);
    m_op->Target->SetTarget(t);
    SysFreeString(t);
    if (m_op->Target->Connect() != S_OK) {
        // Nothing further comes from the loader: say so and go back to idle
        // rather than stay busy until "Abort".
        StopAll();
        ShowStatus("Unable to connect to the Device via '" + m_state.SerialPortName + "'.");
        return;
    }
    // The window runs modally while load events update it, until OnLoadDone or FailOperation ends
    // it.
    if (m_view.RunProgressWindow(TProgressKind::Single, "Serial Upload",
                                 legacy ? "Reboot Device with \"SETUP\" button pressed..."
                                        : "File upload progress:",
                                 std::string(), {}) == TDialogResult::Cancelled)
        StopAll();
}

// ---------------------------------------------------------------------------
// Component events of an operation

void TBrowseEngine::OnStatusText(const std::string& text) {
    // Status text from the component is shown as it comes, cut to the status length.
    ShowStatus(text);
}

void TBrowseEngine::FailOperation() {
    // Ends any progress window as Cancelled, then stops everything, the batch included.
    m_view.EndProgressWindow(TDialogResult::Cancelled);
    StopAll();
}

void TBrowseEngine::OnConnectResult(int code, const std::string& text) {
    // A password prompt is offered only to network operations. The retry reuses the same objects
    // and the m_loginAddress set by the step. Any other code shows the component's text and fails
    // the whole batch.
    if (!m_op->Target)
        return; // the operation was stopped meanwhile
    if (code == kConnectOk) {
        m_phase = TBrowserPhase::Running;
        SecondStage();
        return;
    }
    if (code == kConnectPasswordRequired && !IsSerial(m_operation)) {
        ShowStatus(kPasswordProtected);
        const std::optional<std::string> password = m_view.AskPassword();
        if (!password) {
            FailOperation();
            return;
        }
        m_state.ServerPassword = *password;
        if (!m_op->Target)
            return; // stopped while the prompt was open
        ShowStatus("Retrying with new password...");
        ConnectTo(LoginTarget(m_state.ServerPassword, m_loginAddress));
        return;
    }
    m_view.ShowMessage(TMessageIcon::Stop, "Error", text);
    FailOperation();
}

// After a successful connect: the command or the load of the operation.
void TBrowseEngine::SecondStage() {
    // File operations reach LoadFile with a path and a file kind: firmware by default,
    // application, or server firmware. RebootServer sends its command raw and then finishes at
    // once through OnReply with code 0. A negative HRESULT from LoadFile is reported as an invalid
    // file.
    std::string path;
    std::int32_t kind = kFileFirmware;
    switch (m_operation) {
    case TOperation::SerialLegacyFirmware:
    case TOperation::SerialFirmware:
    case TOperation::NetVexOSFirmware:
        path = m_state.Paths.FirmwarePath;
        break;
    case TOperation::SerialApplication:
    case TOperation::NetApplication:
        path = m_state.Paths.ApplicationPath;
        kind = kFileApplication;
        break;
    case TOperation::NetServerFirmware:
        path = m_state.Paths.FirmwarePath;
        kind = kFileServerFirmware;
        break;
    case TOperation::RebootServer: {
        ComPtr<IDeviceRawCommand> raw;
        if (SUCCEEDED(m_op->Target->QueryInterface(IID_IDeviceRawCommand, raw.PutVoid())) && raw) {
            BSTR c = AllocBstr(m_commandText);
            raw->SendRaw(c, 1);
            SysFreeString(c);
        }
        OnReply(0, std::string(), std::string());
        return;
    }
    case TOperation::Buzz:
    case TOperation::ChangeIp:
    case TOperation::ChangeMac:
    case TOperation::RebootVexOS:
        SendCommand(m_commandText);
        return;
    case TOperation::None:
        return;
    }
    if (!m_op->Loader)
        return;
    BSTR p = AllocBstr(path);
    const HRESULT hr = m_op->Loader->LoadFile(p, kind);
    SysFreeString(p);
    if (hr < 0) {
        m_view.ShowMessage(TMessageIcon::Stop, "Error", "Invalid file format");
        FailOperation();
    }
}

void TBrowseEngine::OnLoadProgress(int percent) {
    // The overall bar adds the current file's share to the rows already done. With 4 rows, 1 done
    // and the file at 60%, it shows (100+60)/4 = 40.
    if (m_phase == TBrowserPhase::Running && m_operation == TOperation::SerialLegacyFirmware)
        m_view.SetProgressLabel("Loading firmware, please wait...");
    m_view.SetFileProgress(percent);
    if (m_batchStep != TBatchStep::None && m_batchTotal > 0)
        m_view.SetOverallProgress((m_batchDone * 100 + percent) / m_batchTotal);
}

// The operation ended: its objects go, the browser is idle again. Answers the
// operation that was running (None when it had not got past connecting).
TOperation TBrowseEngine::Finish() {
    ReleaseOperationObjects(false);
    // Read before the phase is reset below.
    const TOperation finished = m_phase == TBrowserPhase::Running ? m_operation : TOperation::None;
    m_phase = TBrowserPhase::Idle;
    m_operation = TOperation::None;
    UpdateButtons();
    return finished;
}

void TBrowseEngine::OnLoadDone(int code, const std::string& text) {
    // A failed or cancelled load ends the batch. Success moves on to the next selected row; only
    // after the last row does the window close and a follow-up refresh get queued, with its
    // message, which Refresh shows first.
    ShowStatus(text);
    m_view.SetFileProgress(0);
    const TOperation finished = Finish();
    if (code != kLoadOk) {
        m_batchStep = TBatchStep::None; // the batch goes no further
        m_view.EndProgressWindow(TDialogResult::Confirmed);
        if (code != kLoadCancelled)
            m_view.ShowMessage(TMessageIcon::Stop, "Scoutbox", text);
        return;
    }
    if (NextBatchStep())
        return;
    m_view.EndProgressWindow(TDialogResult::Confirmed);
    switch (finished) {
    case TOperation::SerialLegacyFirmware:
        m_pendingMessage = std::string("Firmware upload completed successfully. Please, reboot "
                                       "(power-cycle) the device.\n") +
                           kLaterVisible;
        m_view.Queue(TFollowUp::Refresh);
        break;
    case TOperation::NetServerFirmware:
    case TOperation::NetVexOSFirmware:
        m_pendingMessage =
            std::string("Firmware upload into the selected device(s) completed successfully.\n") +
            kLaterVisible;
        m_view.Queue(TFollowUp::Refresh);
        break;
    case TOperation::NetApplication:
        m_pendingMessage.clear();
        m_view.Queue(TFollowUp::Refresh);
        break;
    default:
        m_pendingMessage.clear();
        break;
    }
}

void TBrowseEngine::OnReply(int code, const std::string& status, const std::string& reply) {
    // For ChangeIp, a reply starting with 'A' queues a refresh, and 'D' asks for a password and
    // resends on the same connection, so the operation keeps running. A declined prompt, or any
    // other reply, finishes it. For ChangeMac, 'A' queues a reboot. A nonzero code, or a reply
    // outside Running, finishes with no follow-up.
    ShowStatus(status);
    if (code == 0 && m_phase == TBrowserPhase::Running) {
        const char c = reply.empty() ? '\0' : reply.front();
        if (m_operation == TOperation::ChangeIp) {
            if (c == 'A') {
                m_view.Queue(TFollowUp::Refresh);
            } else if (c == 'D') {
                ShowStatus(kPasswordProtected);
                if (const auto password = m_view.AskPassword()) {
                    m_state.ServerPassword = *password;
                    if (m_op->Command) {
                        ShowStatus("Changing IP-address...");
                        m_commandText =
                            ChangeIpCommand(m_loginAddress, m_state.ServerPassword, m_newIpText);
                        SendCommand(m_commandText);
                        return; // the operation goes on
                    }
                }
            }
        } else if (m_operation == TOperation::ChangeMac && c == 'A') {
            m_view.Queue(TFollowUp::Reboot);
        }
    }
    FinishCommand();
}

void TBrowseEngine::FinishCommand() {
    // A reboot queues a refresh with the boot note only after the whole batch is done.
    const TOperation finished = Finish();
    if (NextBatchStep())
        return;
    if (finished == TOperation::RebootVexOS || finished == TOperation::RebootServer) {
        m_pendingMessage = kBootNote;
        m_view.Queue(TFollowUp::Refresh);
    }
}

} // namespace rt417
