// The browser engine without a window: a fake view answers its questions and
// records what it shows; fake device-access components record every call and
// let the test deliver their events, through the same event interfaces the
// real components use.
#include <gtest/gtest.h>

#include "browser/browse_engine.h"
#include "browser/com_util.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace rt417;

namespace {

using TLog = std::vector<std::string>;

// A 32-bit integer VARIANT. It owns nothing, so clearing it frees nothing.
VARIANT Int(std::int32_t n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// The BSTR from AllocBstr belongs to the variant. Fire clears every argument variant after
// delivery, and that frees the string.
VARIANT Text(const std::string& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AllocBstr(s);
    return v;
}

// One connection point per event interface; one sink each is enough here.
class TFakeComponent : public IConnectionPointContainer {
  public:
    // Reference counting is forwarded to the owning component. A point handed out through
    // FindConnectionPoint therefore keeps the whole component alive, not just itself.
    class TPoint final : public IConnectionPoint {
      public:
        TPoint(TFakeComponent& owner, const IID& iid) : m_owner(owner), m_iid(iid) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            return AnswerAs<IConnectionPoint>(this, riid, ppv, IID_IConnectionPoint, false);
        }
        ULONG AddRef() override { return m_owner.AddRefBase(); }
        ULONG Release() override { return m_owner.ReleaseBase(); }
        HRESULT GetConnectionInterface(IID* iid) override {
            *iid = m_iid;
            return S_OK;
        }
        // The container is returned with an added reference, because the caller of an out-pointer
        // releases what it receives.
        HRESULT GetConnectionPointContainer(IConnectionPointContainer** c) override {
            *c = &m_owner;
            m_owner.AddRefBase();
            return S_OK;
        }
        // The sink is held as IDispatch because Fire delivers every event through Invoke. The
        // cookie is always 7, and Unadvise accepts only that value and only while a sink is held.
        HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
            if (FAILED(sink->QueryInterface(IID_IDispatch, m_sink.PutVoid())))
                return E_FAIL;
            *cookie = 7;
            return S_OK;
        }
        HRESULT Unadvise(DWORD cookie) override {
            if (cookie != 7 || !m_sink)
                return CONNECT_E_NOCONNECTION;
            m_sink.Reset();
            return S_OK;
        }
        HRESULT EnumConnections(void**) override { return E_NOTIMPL; }

        // An empty pointer means nothing is advised; Fire and Advised read it directly.
        ComPtr<IDispatch> m_sink;

      private:
        TFakeComponent& m_owner;
        IID m_iid;
    };

    // One connection point is made for each event IID passed in, in that order.
    explicit TFakeComponent(TLog& log, std::vector<IID> events) : m_log(log) {
        for (const IID& iid : events)
            m_points.push_back(std::make_unique<TPoint>(*this, iid));
    }
    virtual ~TFakeComponent() = default;

    // Each concrete fake keeps its own count in m_refs and deletes itself when it reaches zero.
    virtual ULONG AddRefBase() = 0;
    virtual ULONG ReleaseBase() = 0;

    HRESULT EnumConnectionPoints(void**) override { return E_NOTIMPL; }
    // Points are matched by their IID. A found point is handed out with an added reference;
    // otherwise the out-pointer is set to null.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
        for (auto& p : m_points) {
            IID iid{};
            p->GetConnectionInterface(&iid);
            if (iid == riid) {
                *cp = p.get();
                p->AddRef();
                return S_OK;
            }
        }
        *cp = nullptr;
        return CONNECT_E_NOCONNECTION;
    }

    // Delivers an event to the sink advised for `iid`, if any.
    void Fire(const IID& iid, DISPID id, std::vector<VARIANT> args) {
        // DISPPARAMS lists arguments last to first, so the arguments are reversed here. The
        // handler then sees the test's first argument as its first parameter: for example, {code,
        // text} becomes rgvarg {text, code}.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        for (auto& p : m_points) {
            IID i{};
            p->GetConnectionInterface(&i);
            if (i == iid && p->m_sink) {
                // The local ComPtr keeps the sink alive for the whole Invoke, even if the engine's
                // handler unadvises it during the event.
                ComPtr<IDispatch> sink = p->m_sink;
                DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
                sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            }
        }
        // The reversed vector is a shallow copy of these same variants. Clearing only the
        // originals frees each BSTR exactly once, after every sink has been called.
        for (auto& v : args)
            VariantClear(&v);
    }
    // Returns false both for an IID this component has no point for and for a point with no sink.
    bool Advised(const IID& iid) const {
        for (auto& p : m_points) {
            IID i{};
            p->GetConnectionInterface(&i);
            if (i == iid)
                return static_cast<bool>(p->m_sink);
        }
        return false;
    }

  protected:
    TLog& m_log;
    // The count starts at 1 for the creator. In Create, AddRef takes it to 2, a successful
    // QueryInterface to 3, and Release back to 2: one reference for the engine and one that
    // TearDown drops.
    ULONG m_refs = 1;

  private:
    std::vector<std::unique_ptr<TPoint>> m_points;
};

// Gives each fake the IDispatch methods with no type information. Name lookup and Invoke on the
// fake itself are refused.
#define FAKE_DISPATCH                                                                              \
    HRESULT GetTypeInfoCount(UINT* n) override {                                                   \
        *n = 0;                                                                                    \
        return S_OK;                                                                               \
    }                                                                                              \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override {                                        \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {                       \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)           \
        override {                                                                                 \
        return E_NOTIMPL;                                                                          \
    }

// A device object: command or loader, its cmdtarget, and for device servers
// the raw command. Every call goes to the log.
class TFakeDevice final : public IDeviceCommand,
                          public IDeviceLoader,
                          public ICmdTarget,
                          public IDeviceRawCommand,
                          public TFakeComponent {
  public:
    // The device offers the command, loader and cmdtarget event points. The ctor's last two
    // results are what LoadFile and Connect will return.
    TFakeDevice(TLog& log, std::string progId, HRESULT loadResult, HRESULT connectResult)
        : TFakeComponent(log,
                         {IID_IDeviceCommandEvents, IID_IDeviceLoaderEvents, IID_ICmdTargetEvents}),
          m_progId(std::move(progId)), m_loadResult(loadResult), m_connectResult(connectResult) {}

    ULONG AddRefBase() override { return ++m_refs; }
    ULONG ReleaseBase() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    ULONG AddRef() override { return AddRefBase(); }
    ULONG Release() override { return ReleaseBase(); }
    // IUnknown and IDispatch both answer as the IDeviceCommand base, so equal requests give equal
    // pointers. IDeviceRawCommand is refused only to the "orlan.udpdevice" prog id.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        void* p = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDeviceCommand || riid == IID_IDispatch)
            p = static_cast<IDeviceCommand*>(this);
        else if (riid == IID_IDeviceLoader)
            p = static_cast<IDeviceLoader*>(this);
        else if (riid == IID_ICmdTarget)
            p = static_cast<ICmdTarget*>(this);
        else if (riid == IID_IDeviceRawCommand && m_progId != "orlan.udpdevice")
            p = static_cast<IDeviceRawCommand*>(this);
        else if (riid == IID_IConnectionPointContainer)
            p = static_cast<IConnectionPointContainer*>(this);
        *ppv = p;
        // The out-pointer has already been set to null before the failure is returned.
        if (!p)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    FAKE_DISPATCH

    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT Unused8() override { return E_NOTIMPL; }
    HRESULT Unused9() override { return E_NOTIMPL; }
    // Only the command text is logged; the second argument is ignored.
    HRESULT SendDeviceCommand(BSTR command, std::int32_t) override {
        m_log.push_back("send " + TextOf(command));
        return S_OK;
    }
    HRESULT StopCommand() override {
        m_log.push_back("stop command");
        return S_OK;
    }
    // The configured loadResult lets a test make LoadFile itself fail, before any load event.
    HRESULT LoadFile(BSTR path, std::int32_t kind) override {
        m_log.push_back("load " + TextOf(path) + " " + std::to_string(kind));
        return m_loadResult;
    }
    HRESULT StopLoad() override {
        m_log.push_back("stop load");
        return S_OK;
    }
    HRESULT SetTarget(BSTR target) override {
        m_log.push_back("target " + TextOf(target));
        return S_OK;
    }
    // Connect only reports whether the attempt started. Its outcome arrives later through the
    // fixture's Connected, which fires OnConnectResult.
    HRESULT Connect() override {
        m_log.push_back("connect");
        return m_connectResult;
    }
    HRESULT Disconnect() override {
        m_log.push_back("disconnect");
        return S_OK;
    }
    HRESULT SendRaw(BSTR command, std::int32_t n) override {
        m_log.push_back("raw " + TextOf(command) + " " + std::to_string(n));
        return S_OK;
    }

  private:
    std::string m_progId;
    HRESULT m_loadResult, m_connectResult;
};

// The field order is the order of the brace lists in SetUp: MAC, IP, version, comment, two server
// texts, application state, and whether the device is reachable by IP.
struct TFakeInfoData {
    std::string Mac, Ip, Version, Comment, Text1, Text2;
    int AppState = 0;
    bool Direct = true;
};

// The info object of a found device, for either kind.
class TFakeInfo final : public IVexOSDeviceInfo, public IServerDeviceInfo {
  public:
    // One class serves both kinds of device; m_server decides which info interface QueryInterface
    // grants.
    explicit TFakeInfo(const TFakeInfoData& d, bool server) : m_d(d), m_server(server) {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // IUnknown and IDispatch answer for either kind, but each specific info interface is granted
    // only to its own kind.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        void* p = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            p = static_cast<IVexOSDeviceInfo*>(this);
        else if (riid == IID_IVexOSDeviceInfo && !m_server)
            p = static_cast<IVexOSDeviceInfo*>(this);
        else if (riid == IID_IServerDeviceInfo && m_server)
            p = static_cast<IServerDeviceInfo*>(this);
        *ppv = p;
        if (!p)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    FAKE_DISPATCH
    HRESULT get_Mac(BSTR* s) override { return Out(m_d.Mac, s); }
    HRESULT get_Ip(BSTR* s) override { return Out(m_d.Ip, s); }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT get_FirmwareVersion(BSTR* s) override { return Out(m_d.Version, s); }
    HRESULT get_CommentText(BSTR* s) override { return Out(m_d.Comment, s); }
    HRESULT Unused12() override { return E_NOTIMPL; }
    HRESULT get_AppState(std::int32_t* state) override {
        *state = m_d.AppState;
        return S_OK;
    }
    HRESULT get_DirectReach(VARIANT_BOOL* direct) override {
        *direct = static_cast<VARIANT_BOOL>(m_d.Direct ? -1 : 0); // true is -1
        return S_OK;
    }
    HRESULT Unused13() override { return E_NOTIMPL; }
    HRESULT get_ServerText1(BSTR* s) override { return Out(m_d.Text1, s); }
    HRESULT get_ServerText2(BSTR* s) override { return Out(m_d.Text2, s); }

  private:
    // Each call allocates a new BSTR, which the caller owns and frees.
    static HRESULT Out(const std::string& text, BSTR* s) {
        *s = AllocBstr(text);
        return S_OK;
    }
    TFakeInfoData m_d;
    bool m_server;
    // GetDevice hands the initial reference straight to its caller, so nothing here holds one.
    ULONG m_refs = 1;
};

// The discovery object for one kind of device. Its devices map is the fixture's own, so a test can
// add an entry and then fire OnDeviceSeen for the new id.
class TFakeRefresh final : public IUdpRefresh, public TFakeComponent {
  public:
    TFakeRefresh(TLog& log, bool server, std::map<int, TFakeInfoData>& devices)
        : TFakeComponent(log, {IID_IUdpRefreshEvents}), m_server(server), m_devices(devices) {}
    ULONG AddRefBase() override { return ++m_refs; }
    ULONG ReleaseBase() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    ULONG AddRef() override { return AddRefBase(); }
    ULONG Release() override { return ReleaseBase(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        void* p = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUdpRefresh)
            p = static_cast<IUdpRefresh*>(this);
        else if (riid == IID_IConnectionPointContainer)
            p = static_cast<IConnectionPointContainer*>(this);
        *ppv = p;
        if (!p)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    FAKE_DISPATCH
    HRESULT StartRefresh() override {
        // The log tells the two kinds apart.
        m_log.push_back(std::string(m_server ? "vds" : "orlan") + " refresh");
        return S_OK;
    }
    HRESULT StopRefresh() override { return S_OK; }
    HRESULT Unused9() override { return E_NOTIMPL; }
    // A new info object is built from the map entry as it is at the time of the call. An unknown
    // id fails with a null pointer, and the engine then adds no row.
    HRESULT GetDevice(std::int32_t id, IDispatch** device) override {
        const auto it = m_devices.find(id);
        *device = nullptr;
        if (it == m_devices.end())
            return E_FAIL;
        *device = static_cast<IVexOSDeviceInfo*>(new TFakeInfo(it->second, m_server));
        return S_OK;
    }

  private:
    bool m_server;
    std::map<int, TFakeInfoData>& m_devices;
};

// What the window would show, and the user's scripted answers.
struct TFakeView final : TBrowseView {
    std::vector<std::string> Statuses;
    TButtonState Buttons;
    std::vector<int> FileProgress, OverallProgress;
    std::vector<std::string> ProgressLabels;
    std::vector<std::string> Asked; // captions of prompts, "Enter Password" included
    // Answers are used front first, one per prompt. A nullopt entry, or running out of answers,
    // acts as a cancelled prompt.
    std::deque<std::optional<std::string>> Answers;
    // Default answers of the file and port choosers. A test sets nullopt to make a chooser cancel.
    std::optional<std::string> File = std::string("/fw/new.bin");
    std::optional<std::string> Port = std::string("COM3");
    std::vector<std::string> Messages; // "caption: text"
    std::deque<TFollowUp> Queued;
    std::vector<std::string> ProgressWindows; // their captions
    // Holds only the first EndProgressWindow result since the window opened; it is reset whenever
    // a new progress window opens.
    std::optional<TDialogResult> ProgressEnd;
    // Runs while the progress window is open; answers how the user left it
    // if the engine did not end it.
    std::function<TDialogResult()> WhileProgress = [] { return TDialogResult::Cancelled; };
    std::optional<TDialogResult> WindowEnd;
    int FocusShown = kKeepFocus;

    void RowInserted(int) override {}
    void RowRemoved(int) override {}
    void RowChanged(int) override {}
    void RowsAboutToBeReordered() override {}
    void RowsReordered(const std::vector<int>&) override {}
    void SortArrowChanged() override {}
    void ShowSelection(int focus) override { FocusShown = focus; }
    void ShowStatus(const std::string& text) override { Statuses.push_back(text); }
    void ShowButtons(const TButtonState& b) override { Buttons = b; }
    void SetFileProgress(int p) override { FileProgress.push_back(p); }
    void SetOverallProgress(int p) override { OverallProgress.push_back(p); }
    void SetProgressLabel(const std::string& t) override { ProgressLabels.push_back(t); }
    // The caption is recorded even when no answer is left, so Asked counts every prompt shown.
    std::optional<std::string> Answer(const std::string& caption) {
        Asked.push_back(caption);
        if (Answers.empty())
            return std::nullopt;
        auto a = Answers.front();
        Answers.pop_front();
        return a;
    }
    std::optional<std::string> AskText(const std::string& caption, const std::string&,
                                       const std::string&) override {
        return Answer(caption);
    }
    std::optional<std::string> AskPassword() override { return Answer("Enter Password"); }
    std::optional<std::string> ChooseFile(TFileKind, const std::string&) override { return File; }
    std::optional<std::string> ChooseSerialPort(const std::string&) override { return Port; }
    void ShowMessage(TMessageIcon, const std::string& caption, const std::string& text) override {
        Messages.push_back(caption + ": " + text);
    }
    // onOpen starts the engine's work, and WhileProgress then fires the component events
    // synchronously. If the engine ended the window during that, its result wins over the one the
    // script returns.
    TDialogResult RunProgressWindow(TProgressKind, const std::string& caption, const std::string&,
                                    const std::string&,
                                    const std::function<void()>& onOpen) override {
        ProgressWindows.push_back(caption);
        ProgressEnd.reset();
        if (onOpen)
            onOpen();
        const TDialogResult user = WhileProgress();
        return ProgressEnd.value_or(user);
    }
    // Only the first end counts, matching a window that has already closed.
    void EndProgressWindow(TDialogResult r) override {
        if (!ProgressEnd)
            ProgressEnd = r;
    }
    // Follow-ups only pile up here. They run when a test calls RunQueued or RunFollowUp.
    void Queue(TFollowUp f) override { Queued.push_back(f); }
    void EndWindow(TDialogResult r) override { WindowEnd = r; }

    bool Shown(const std::string& text) const {
        return std::find(Statuses.begin(), Statuses.end(), text) != Statuses.end();
    }
};

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two VexOS devices with application states 2 and 5. Two servers, the first reachable by
        // IP and the second only by MAC (Direct false).
        vexos = {{1, {"00-50-C2-00-00-01", "127.0.0.11", "2.3", "One", "", "", 2, true}},
                 {2, {"00-50-C2-00-00-02", "127.0.0.12", "2.1", "Two", "", "", 5, true}}};
        servers = {{1, {"00-50-C2-00-01-01", "127.0.0.21", "1.07", "", "RT417", "P1", 0, true}},
                   {2, {"00-50-C2-00-01-02", "127.0.0.22", "1.08", "", "RT417", "P2", 0, false}}};
    }
    // The engine goes first so it drops its references before the test's own are released. Nulling
    // the refresh pointers and clearing devices lets a test call TearDown again before Open, as
    // several of them do.
    void TearDown() override {
        engine.reset();
        for (auto*& r : refresh)
            if (r)
                std::exchange(r, nullptr)->Release();
        for (auto* d : devices)
            d->Release();
        devices.clear();
    }

    // Opens the engine and lets both refresh objects report their devices
    // (in id order, so the highest id ends on top) and finish.
    void Open() {
        // Every object the engine asks for by prog id is built by the fixture's Create, which is
        // how the fakes reach it.
        engine = std::make_unique<TBrowseEngine>(
            state, view, [this](const std::string& progId, REFIID iid, void** ppv) {
                return Create(progId, iid, ppv);
            });
        engine->Open();
        // Kind 0 (VexOS) reports first, then kind 1 (servers), each in id order. The last server
        // seen therefore ends as the top row.
        for (int kind : {0, 1})
            for (const auto& [id, d] : kind ? servers : vexos)
                Refresh(kind)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(id)});
        for (int kind : {0, 1})
            Refresh(kind)->Fire(IID_IUdpRefreshEvents, DISPID_OnRefreshDone, {Int(0), Int(0)});
        // What opening wrote is cleared, so each test checks only what it causes itself.
        log.clear();
        view.Statuses.clear();
        view.FileProgress.clear();
    }

    // Setting failCreate to a prog id makes creation of that one prog id fail with E_FAIL.
    HRESULT Create(const std::string& progId, REFIID iid, void** ppv) {
        *ppv = nullptr;
        if (failCreate == progId)
            return E_FAIL;
        if (progId == kProgIdOrlanRefresh || progId == kProgIdVdsRefresh) {
            const bool server = progId == kProgIdVdsRefresh;
            auto* r = new TFakeRefresh(log, server, server ? servers : vexos);
            refresh[server ? 1 : 0] = r;
            r->AddRef();
            const HRESULT hr = r->QueryInterface(iid, ppv);
            r->Release();
            return hr;
        }
        // The log line says whether the engine asked for the loader interface or a command one.
        log.push_back("create " + progId + (iid == IID_IDeviceLoader ? " loader" : " command"));
        // loadResult and connectResult are read at creation, so a change applies only to devices
        // made afterwards.
        auto* d = new TFakeDevice(log, progId, loadResult, connectResult);
        devices.push_back(d);
        d->AddRef();
        const HRESULT hr = d->QueryInterface(iid, ppv);
        d->Release();
        return hr;
    }

    TFakeRefresh* Refresh(int kind) { return refresh[kind]; }
    // The most recently created device; at least one must exist.
    TFakeDevice& Current() { return *devices.back(); }

    // A code of 0 is success; any other code comes with the component's text.
    void Connected(int code = 0, const std::string& text = "Connected") {
        Current().Fire(IID_ICmdTargetEvents, DISPID_OnConnectResult, {Int(code), Text(text)});
    }
    // A reply of "A" is treated as success and "D" as a refusal, as the tests below use them. The
    // last argument is always 0.
    void Reply(const std::string& reply, const std::string& status = "Done", int code = 0) {
        Current().Fire(IID_IDeviceCommandEvents, DISPID_OnReply,
                       {Int(code), Text(status), Text(reply), Int(0)});
    }
    void LoadProgress(int p) {
        Current().Fire(IID_IDeviceLoaderEvents, DISPID_OnLoadProgress, {Int(p)});
    }
    void LoadDone(int code = 0, const std::string& text = "Upload completed") {
        Current().Fire(IID_IDeviceLoaderEvents, DISPID_OnLoadDone, {Int(code), Text(text)});
    }

    // The row is found by a linear search over the engine's current order. A missing MAC is
    // reported as a test failure.
    int RowOf(const std::string& mac) const {
        for (int i = 0; i < engine->RowCount(); ++i)
            if (engine->Record(i).Mac == mac)
                return i;
        ADD_FAILURE() << "no row " << mac;
        return -1;
    }
    // A flag is built for every row and the whole selection is set in one call, so every row not
    // listed is deselected.
    void Select(const std::vector<std::string>& macs) {
        std::vector<bool> sel(static_cast<std::size_t>(engine->RowCount()), false);
        for (const auto& m : macs)
            sel[static_cast<std::size_t>(RowOf(m))] = true;
        engine->SetSelection(sel);
    }
    std::vector<std::string> Macs() const {
        std::vector<std::string> out;
        for (int i = 0; i < engine->RowCount(); ++i)
            out.push_back(engine->Record(i).Mac);
        return out;
    }
    // Follow-ups run in queue order, including any that running one adds to the queue.
    void RunQueued() {
        while (!view.Queued.empty()) {
            const TFollowUp f = view.Queued.front();
            view.Queued.pop_front();
            engine->RunFollowUp(f);
        }
    }

    TBrowseDlgState state;
    TFakeView view;
    TLog log;
    std::map<int, TFakeInfoData> vexos, servers;
    TFakeRefresh* refresh[2] = {nullptr, nullptr};
    std::vector<TFakeDevice*> devices;
    std::string failCreate;
    HRESULT loadResult = S_OK, connectResult = S_OK;
    std::unique_ptr<TBrowseEngine> engine;
};

TEST_F(Engine, RowsOfBothKindsUnderOneIdNewestOnTopAndGoneRowsLeave) {
    Open();
    // The servers reported last, so they sit above the VexOS devices, and within each kind the
    // higher id is on top.
    EXPECT_EQ(Macs(), (std::vector<std::string>{"00-50-C2-00-01-02", "00-50-C2-00-01-01",
                                                "00-50-C2-00-00-02", "00-50-C2-00-00-01"}));
    // For a server, column 4 joins its two server texts with a slash.
    EXPECT_EQ(engine->CellText(1, 4), "RT417/P1");
    // This server has Direct false, so its commands go through the broadcast device prog id
    // checked next.
    EXPECT_EQ(engine->RowImage(0), riServerHatched) << "reachable only by MAC";
    EXPECT_EQ(engine->Record(0).CommandProgId, kProgIdVdsBcastDevice);
    EXPECT_EQ(engine->Record(1).DeviceAddress, "127.0.0.21") << "reachable by IP: its IP";

    engine->SortBy(1);
    vexos[3] = {"00-50-C2-00-00-00", "127.0.0.13", "2.0", "Three", "", "", 0, true};
    Refresh(0)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(3)});
    EXPECT_EQ(Macs().front(), "00-50-C2-00-00-00") << "on top of a sorted list too";
    EXPECT_EQ(engine->RowCount(), 5);

    Select({"00-50-C2-00-00-02"});
    // Id 2 was the only selected row. Its removal empties the selection, which also disables Buzz.
    Refresh(0)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceGone, {Int(2)});
    EXPECT_EQ(engine->RowCount(), 4);
    EXPECT_EQ(view.Statuses.back(), "No devices selected") << "the selected row went";
    EXPECT_FALSE(view.Buttons.Buzz);

    // A refresh empties the columns but the MAC until the device reports.
    engine->Refresh();
    const int row = RowOf("00-50-C2-00-01-01");
    EXPECT_EQ(engine->CellText(row, 2), "");
    EXPECT_EQ(engine->RowImage(row), kNoRowImage);
    Refresh(1)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(1)});
    EXPECT_EQ(engine->CellText(row, 2), "127.0.0.21");
    // No OnRefreshDone has been fired yet, so the engine stays Refreshing and Abort stays enabled.
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Refreshing);
    EXPECT_TRUE(view.Buttons.Abort);
    // A device whose info object is missing adds no row.
    Refresh(0)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(9)});
    EXPECT_EQ(engine->RowCount(), 4);
}

TEST_F(Engine, SortingByHeaderClicks) {
    servers[1].Ip = "127.0.0.3";
    servers[1].Direct = false;
    servers[2].Direct = true;
    vexos[1].AppState = 5;
    vexos[2].AppState = 2;
    vexos[2].Comment = "alpha";
    vexos[1].Comment = "Beta";
    struct Case {
        std::vector<int> Clicks;
        std::vector<std::string> Macs; // the MACs' last two digits, top down
        bool Ascending;
    };
    const Case cases[] = {
        {{1}, {"00-01", "00-02", "01-01", "01-02"}, true},
        {{1, 1}, {"01-02", "01-01", "00-02", "00-01"}, false},
        // Another column keeps the direction; IPs compare as text.
        {{1, 1, 2}, {"01-01", "01-02", "00-02", "00-01"}, false},
        // Comments ignore case; the servers' "RT417/..." come after them.
        {{4}, {"00-02", "00-01", "01-01", "01-02"}, true},
        // Kind: VexOS devices first, by application state; then servers, the
        // one reachable by IP (true is -1) before the other.
        {{0}, {"00-02", "00-01", "01-02", "01-01"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Clicks));
        // Each case starts from a fresh engine, so the click sequences do not carry direction or
        // column from the case before.
        TearDown();
        Open();
        for (int column : c.Clicks)
            engine->SortBy(column);
        std::vector<std::string> tails;
        for (const auto& m : Macs())
            tails.push_back(m.substr(12));
        EXPECT_EQ(tails, c.Macs);
        EXPECT_EQ(engine->SortColumn(), c.Clicks.back());
        EXPECT_EQ(engine->SortAscending(), c.Ascending);
    }
}

TEST_F(Engine, SelectionTextsButtonsAndUploadMenu) {
    Open();
    struct Case {
        std::vector<std::string> Selected;
        std::string Status;
        bool Buzz, ChangeIp, ChangeMac, Select, NetFirmware, NetApplication;
    };
    const Case cases[] = {
        {{}, "No devices selected", false, false, false, false, false, false},
        {{"00-50-C2-00-00-01"},
         "This is a programmable VexOS Device.",
         true,
         false,
         true,
         true,
         true,
         true},
        {{"00-50-C2-00-01-01"},
         "This is a \"fixed firmware\" Device Server. This Device is not programmable.",
         true,
         true,
         false,
         false,
         true,
         false},
        {{"00-50-C2-00-00-01", "00-50-C2-00-00-02"},
         "2 VexOS Devices selected",
         true,
         false,
         false,
         false,
         true,
         true},
        {{"00-50-C2-00-01-01", "00-50-C2-00-01-02"},
         "2 \"fixed firmware\" Device Servers selected",
         true,
         false,
         false,
         false,
         true,
         false},
        {{"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-02"},
         "3 devices selected (2 VexOS Devices, 1 \"fixed firmware\" Device Servers)",
         true,
         false,
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Status);
        // Selecting all four first makes sure every case really changes the selection.
        Select({"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-01",
                "00-50-C2-00-01-02"}); // so that every case is a change
        Select(c.Selected);
        EXPECT_EQ(view.Statuses.back(), c.Status);
        EXPECT_EQ(view.Buttons.Buzz, c.Buzz);
        // Reboot is expected to be enabled exactly when Buzz is.
        EXPECT_EQ(view.Buttons.Reboot, c.Buzz);
        EXPECT_EQ(view.Buttons.ChangeIp, c.ChangeIp);
        EXPECT_EQ(view.Buttons.ChangeMac, c.ChangeMac);
        EXPECT_EQ(view.Buttons.Select, c.Select);
        // Refresh, Upload and List stay enabled whatever is selected, and Abort stays off while
        // idle.
        EXPECT_TRUE(view.Buttons.Refresh && view.Buttons.Upload && view.Buttons.List);
        EXPECT_FALSE(view.Buttons.Abort);
        EXPECT_EQ(engine->UploadMenu().NetFirmware, c.NetFirmware);
        EXPECT_EQ(engine->UploadMenu().NetApplication, c.NetApplication);
    }
}

TEST_F(Engine, DragSelectsFromTheAnchorToTheTarget) {
    vexos[3] = {"00-50-C2-00-00-03", "127.0.0.13", "2.0", "", "", "", 0, true};
    vexos[4] = {"00-50-C2-00-00-04", "127.0.0.14", "2.0", "", "", "", 0, true};
    // Top down the rows are 01-02, 01-01, 00-04, 00-03, 00-02, 00-01.
    Open(); // six rows
    struct Case {
        int Anchor;
        TDragPoint Point;
        std::vector<int> Rows;
    };
    // The rows from the anchor to the target, both included, are selected in either direction.
    // Above the rows means row 0, and below them means the last row, 5.
    const Case cases[] = {
        {5, {TDragPoint::AboveRows, -1}, {0, 1, 2, 3, 4, 5}},
        {2, {TDragPoint::BelowRows, -1}, {2, 3, 4, 5}},
        {3, {TDragPoint::OnRow, 1}, {1, 2, 3}},
        {3, {TDragPoint::OnRow, 4}, {3, 4}},
        {4, {TDragPoint::OnRow, 4}, {4}},
    };
    for (const Case& c : cases) {
        engine->DragBegin(c.Anchor);
        engine->DragTo(c.Point);
        std::vector<int> rows;
        for (int i = 0; i < engine->RowCount(); ++i)
            if (engine->IsSelected(i))
                rows.push_back(i);
        EXPECT_EQ(rows, c.Rows) << "anchor " << c.Anchor;
        EXPECT_EQ(view.FocusShown, kClearFocus);
        engine->DragEnd();
    }
    // Without an anchor (a press beside the rows) moving selects nothing.
    Select({});
    engine->DragBegin(-1);
    engine->DragTo({TDragPoint::BelowRows, -1});
    EXPECT_EQ(engine->SelectedCount(), 0);
}

TEST_F(Engine, PreselectsTheInputMacIgnoringCaseOnceAndSelectSetsOutput) {
    // The input MAC is in lower case, so preselection must compare without case.
    TVariant::SetText(state.Input, "00-50-c2-00-00-01");
    Open();
    const int row = RowOf("00-50-C2-00-00-01");
    EXPECT_TRUE(engine->IsSelected(row));
    EXPECT_EQ(view.FocusShown, 0) << "focused when it came, on top";
    Select({"00-50-C2-00-00-02"});
    engine->Refresh();
    // The device comes back after the refresh, but its row is not selected again.
    Refresh(0)->Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(1)});
    EXPECT_FALSE(engine->IsSelected(RowOf("00-50-C2-00-00-01"))) << "only once";

    // Select writes the selected row's MAC to state.Output and ends the window as confirmed.
    engine->Select();
    EXPECT_EQ(view.WindowEnd, TDialogResult::Confirmed);
    EXPECT_EQ(TextOf(state.Output.bstrVal), "00-50-C2-00-00-02");

    view.WindowEnd.reset();
    state.Flags = RBDF_STANDALONE_MODE;
    engine->Select();
    EXPECT_FALSE(view.WindowEnd) << "standalone: no choice";
}

TEST_F(Engine, BuzzRunsTheSelectedRowsInTurn) {
    Open();
    // Rows run top down: 01-02 (the server reachable only by MAC, so the broadcast device is
    // used), then 00-02, then 00-01. Each row waits for its connect result and then its reply.
    Select({"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-02"});
    engine->Buzz();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->Phase(), TBrowserPhase::Connecting);
        EXPECT_FALSE(view.Buttons.Buzz || view.Buttons.Refresh || view.Buttons.List);
        EXPECT_TRUE(view.Buttons.Abort);
        Connected();
        EXPECT_EQ(engine->Phase(), TBrowserPhase::Running);
        EXPECT_EQ(engine->Operation(), TOperation::Buzz);
        Reply("A", "Device buzzed");
    }
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
    EXPECT_TRUE(view.Buttons.Buzz);
    // Each row gets a new command object; it targets the MAC, connects, and sends "B" only after
    // Connected.
    EXPECT_EQ(log, (TLog{"create vds.udpbcastdevice command", "target 00-50-C2-00-01-02", "connect",
                         "send B", "create orlan.udpdevice command", "target 00-50-C2-00-00-02",
                         "connect", "send B", "create orlan.udpdevice command",
                         "target 00-50-C2-00-00-01", "connect", "send B"}));
    // Progress starts at 0 and rises after each finished row: 100·1/3 and 100·2/3 cut to 33 and
    // 66, then 100. It drops back to 0 when the batch ends.
    EXPECT_EQ(view.FileProgress, (std::vector<int>{0, 33, 66, 100, 0}));
    EXPECT_TRUE(view.Shown("Buzzing the Device at '00-50-C2-00-01-02'..."));
    EXPECT_TRUE(view.Queued.empty());
}

TEST_F(Engine, ChangeIpAnsweredAOrDThenA) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        TearDown();
        log.clear();
        // A fresh view restarts Asked, Statuses and Queued for each case.
        view = TFakeView();
        // Cleared so the first attempt goes out with an empty password.
        state.ServerPassword.clear();
        Open();
        Select({"00-50-C2-00-01-01"});
        // The first answer is the new IP and the second the password, which is asked only after a
        // refusal.
        view.Answers = {std::string("127.0.0.99"), std::string("secret")};
        engine->ChangeIp();
        EXPECT_TRUE(view.Shown(
            "Changing the IP address of the Device from '127.0.0.21' to '127.0.0.99'..."));
        Connected();
        if (refused) {
            // After "D" the engine asks for the password and resends on the same connection, with
            // no new object and no new connect.
            Reply("D", "Password required");
            EXPECT_EQ(engine->Phase(), TBrowserPhase::Running) << "the operation goes on";
            EXPECT_TRUE(view.Shown("Changing IP-address..."));
            EXPECT_TRUE(view.Queued.empty());
        }
        Reply("A", "IP address changed");
        EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
        EXPECT_EQ(view.Queued, std::deque<TFollowUp>{TFollowUp::Refresh});
        // The command is "A" + MAC + "/" + password + "/" + new IP. The first attempt has nothing
        // between the slashes.
        TLog expected = {"create vds.udpdevice command", "target 255.255.255.255", "connect",
                         "send A00-50-C2-00-01-01//127.0.0.99"};
        if (refused)
            expected.push_back("send A00-50-C2-00-01-01/secret/127.0.0.99"); // no new connect
        EXPECT_EQ(log, expected);
        // The IP prompt always counts, plus the password prompt when the change was refused.
        EXPECT_EQ(view.Asked.size(), refused ? 2u : 1u);
    }
}

TEST_F(Engine, ChangeIpRefusedAndThePasswordCancelledEndsIdle) {
    Open();
    Select({"00-50-C2-00-01-01"});
    // The nullopt answer cancels the password prompt after the refusal.
    view.Answers = {std::string("127.0.0.99"), std::nullopt};
    engine->ChangeIp();
    Connected();
    Reply("D");
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
    EXPECT_TRUE(view.Queued.empty());
    EXPECT_TRUE(view.Messages.empty());
    EXPECT_FALSE(Current().Advised(IID_ICmdTargetEvents)) << "objects released";
}

TEST_F(Engine, ChangeMacThenRebootOfTheSelectedRowAndTheBootNote) {
    Open();
    Select({"00-50-C2-00-00-02"});
    // The new MAC is sent as "H" + MAC. After success the engine queues Reboot, not Refresh.
    view.Answers = {std::string("00-50-C2-00-00-22")};
    engine->ChangeMac();
    Connected();
    Reply("A", "MAC address changed");
    ASSERT_EQ(view.Queued, std::deque<TFollowUp>{TFollowUp::Reboot});
    view.Queued.clear();
    // The reboot makes a new command object for the same row and sends "EC".
    engine->RunFollowUp(TFollowUp::Reboot);
    EXPECT_TRUE(view.Shown("Rebooting the Device at '00-50-C2-00-00-02'..."));
    Connected();
    Reply("A", "Device reboots");
    EXPECT_EQ(log, (TLog{"create orlan.udpdevice command", "target 00-50-C2-00-00-02", "connect",
                         "send H00-50-C2-00-00-22", "create orlan.udpdevice command",
                         "target 00-50-C2-00-00-02", "connect", "send EC"}));
    ASSERT_EQ(view.Queued, std::deque<TFollowUp>{TFollowUp::Refresh});
    EXPECT_TRUE(view.Messages.empty()) << "the note waits for the refresh";
    RunQueued();
    ASSERT_EQ(view.Messages.size(), 1u);
    // rfind from position 0 returning 0 checks that the message begins with this prefix.
    EXPECT_EQ(view.Messages[0].rfind("Scoutbox: Note, that certain devices", 0), 0u);
}

TEST_F(Engine, RebootOfADeviceServerAsksForItsPasswordAndRetries) {
    Open();
    Select({"00-50-C2-00-01-01"});
    // The empty stored password is tried first as "@" + IP. The password-required connect result
    // brings up the prompt, and the answer gives a second target, "secret@" + IP.
    view.Answers = {std::string("secret")};
    engine->Reboot();
    Connected(kConnectPasswordRequired, "Password required");
    EXPECT_TRUE(view.Shown("Retrying with new password..."));
    Connected();
    EXPECT_EQ(log, (TLog{"create vds.udpdevice command", "target @127.0.0.21", "connect",
                         "target secret@127.0.0.21", "connect", "raw E 1"}));
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle) << "no reply is awaited";
    EXPECT_EQ(view.Queued, std::deque<TFollowUp>{TFollowUp::Refresh});
    // The accepted password is kept in the dialog state for later use.
    EXPECT_EQ(state.ServerPassword, "secret");
}

TEST_F(Engine, NetworkFirmwareToADeviceAndAServerEndsWithOneNote) {
    Open();
    Select({"00-50-C2-00-00-01", "00-50-C2-00-01-01"});
    view.WhileProgress = [this] {
        // Both devices connect, report half done and finish, all inside the open progress window.
        // The engine itself closes the window after the last one.
        for (int i = 0; i < 2; ++i) {
            Connected();
            LoadProgress(50);
            LoadDone();
        }
        return TDialogResult::Cancelled; // not reached: the engine ends it
    };
    engine->Upload(TUploadCommand::NetFirmware);
    EXPECT_EQ(view.ProgressWindows, std::vector<std::string>{"Network Upload"});
    EXPECT_EQ(view.ProgressEnd, TDialogResult::Confirmed);
    // The server row (01-01) is above the VexOS row, so it loads first with kind 8; the VexOS
    // device then loads with kind 0.
    EXPECT_EQ(log, (TLog{"create vds.udpdevice loader", "target @127.0.0.21", "connect",
                         "load /fw/new.bin 8", "create orlan.udpdevice loader",
                         "target 00-50-C2-00-00-01", "connect", "load /fw/new.bin 0"}));
    // Overall progress averages the two files: half of the first gives (0+50)/2 = 25, and half of
    // the second gives (100+50)/2 = 75.
    EXPECT_EQ(view.OverallProgress, (std::vector<int>{25, 75}));
    EXPECT_EQ(state.Paths.FirmwarePath, "/fw/new.bin") << "remembered";
    EXPECT_TRUE(view.Messages.empty());
    RunQueued();
    ASSERT_EQ(view.Messages.size(), 1u);
    EXPECT_EQ(view.Messages[0].rfind("Scoutbox: Firmware upload into the selected device(s)", 0),
              0u);
}

TEST_F(Engine, LoadEndings) {
    struct Case {
        const char* Name;
        HRESULT LoadFileResult;
        int DoneCode;
        std::vector<std::string> Messages;
        bool Refreshes;
    };
    // A done code of -1 means no OnLoadDone is fired, because LoadFile already failed. Only a
    // fully successful batch queues a refresh.
    const Case cases[] = {
        {"application loaded", S_OK, 0, {}, true},
        {"cancelled by the device", S_OK, kLoadCancelled, {}, false},
        {"failed", S_OK, 31, {"Scoutbox: rejected"}, false},
        {"file refused", E_FAIL, -1, {"Error: Invalid file format"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        view = TFakeView();
        loadResult = c.LoadFileResult;
        Open();
        Select({"00-50-C2-00-00-01", "00-50-C2-00-00-02"});
        // The lambda captures c by reference. That is fine because Upload runs it within the same
        // loop pass.
        view.WhileProgress = [&] {
            Connected();
            if (c.DoneCode >= 0)
                LoadDone(c.DoneCode, c.DoneCode ? "rejected" : "Upload completed");
            if (c.DoneCode == 0) {
                Connected();
                LoadDone();
            }
            return TDialogResult::Cancelled;
        };
        engine->Upload(TUploadCommand::NetApplication);
        EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
        EXPECT_EQ(view.Messages, c.Messages);
        EXPECT_EQ(view.Queued.size(), c.Refreshes ? 1u : 0u);
        // The second device object is made only after the first load succeeded; any other ending
        // stops the batch at one device.
        EXPECT_EQ(devices.size(), c.DoneCode == 0 ? 2u : 1u) << "a failure ends the batch";
        // Row 00-02 is above 00-01, so it is the first target. Application loads use kind 7.
        EXPECT_EQ(log.at(1), "target 00-50-C2-00-00-02");
        EXPECT_EQ(log.at(3), "load /fw/new.bin 7");
    }
}

TEST_F(Engine, CancellingTheProgressWindowStopsTheLoadAndTheBatch) {
    Open();
    Select({"00-50-C2-00-00-01", "00-50-C2-00-00-02"});
    // Returning Cancelled while the engine has not ended the window counts as the user's Cancel.
    // The engine then stops the load and disconnects.
    view.WhileProgress = [this] {
        Connected();
        LoadProgress(40);
        return TDialogResult::Cancelled; // the user's Cancel
    };
    engine->Upload(TUploadCommand::NetFirmware);
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
    EXPECT_EQ(log.back(), "disconnect");
    EXPECT_NE(std::find(log.begin(), log.end(), "stop load"), log.end());
    LoadDone(); // a late event from the stopped loader is not heard
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_TRUE(view.Messages.empty());
    EXPECT_TRUE(view.Queued.empty());
}

TEST_F(Engine, SerialUploads) {
    struct Case {
        TUploadCommand Command;
        const char* ProgId;
        const char* Load;
        std::vector<std::string> Labels;
        bool Note;
    };
    // Legacy serial firmware uses its own loader with kind 0, a progress label and a closing note.
    // The application load uses the serial device with kind 7 and has neither.
    const Case cases[] = {
        {TUploadCommand::SerialLegacyFirmware,
         "vds.serialloader",
         "load /fw/new.bin 0",
         {"Loading firmware, please wait..."},
         true},
        {TUploadCommand::SerialApplication, "orlan.serialdevice", "load /fw/new.bin 7", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ProgId);
        TearDown();
        view = TFakeView();
        Open(); // no selection needed
        view.WhileProgress = [this] {
            Connected();
            LoadProgress(10);
            LoadDone();
            return TDialogResult::Cancelled;
        };
        engine->Upload(c.Command);
        // The port comes from the view's chooser, whose default is COM3; the engine stores it in
        // the dialog state.
        EXPECT_TRUE(view.Shown("Uploading firmware into the Device connected via 'COM3'..."));
        EXPECT_EQ(log, (TLog{std::string("create ") + c.ProgId + " loader", "target COM3",
                             "connect", c.Load}));
        EXPECT_EQ(view.ProgressLabels, c.Labels);
        EXPECT_EQ(state.SerialPortName, "COM3");
        RunQueued();
        EXPECT_EQ(view.Messages.size(), c.Note ? 1u : 0u);
    }
}

TEST_F(Engine, SerialFailures) {
    // A password request over a serial line is a failure like any other.
    Open();
    view.WhileProgress = [this] {
        Connected(kConnectPasswordRequired, "Password required");
        return TDialogResult::Cancelled;
    };
    engine->Upload(TUploadCommand::SerialFirmware);
    // Over a serial line no password prompt is shown; the component's text becomes an error
    // message instead.
    EXPECT_TRUE(view.Asked.empty());
    EXPECT_EQ(view.Messages, std::vector<std::string>{"Error: Password required"});
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);

    // A Connect that does not start: said so, idle, no progress window.
    connectResult = E_FAIL;
    // The view is reset, but the engine is kept, so the same engine must recover from the previous
    // failure.
    view = TFakeView();
    engine->Upload(TUploadCommand::SerialFirmware);
    EXPECT_EQ(view.Statuses.back(), "Unable to connect to the Device via 'COM3'.");
    EXPECT_TRUE(view.ProgressWindows.empty());
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);

    // No loader to make.
    failCreate = kProgIdOrlanSerial;
    engine->Upload(TUploadCommand::SerialFirmware);
    EXPECT_EQ(view.Statuses.back(), "Unable to create serial loader");
}

TEST_F(Engine, AbortStopsTheBatchAndLateEventsAreNotHeard) {
    Open();
    Select({"00-50-C2-00-00-01", "00-50-C2-00-00-02"});
    engine->Buzz();
    // StopAll comes before any connect result: the running command is stopped, then disconnected.
    engine->StopAll();
    EXPECT_EQ(log, (TLog{"create orlan.udpdevice command", "target 00-50-C2-00-00-02", "connect",
                         "stop command", "disconnect"}));
    Connected();
    Reply("A");
    // Only one device object exists, so the second row was never started.
    EXPECT_EQ(devices.size(), 1u) << "the batch goes no further";
    EXPECT_EQ(engine->Phase(), TBrowserPhase::Idle);
    EXPECT_TRUE(view.Buttons.Buzz);

    // A connect failure shows the component's text and stops.
    log.clear();
    engine->Buzz();
    // The connect failure shows the component's text as an error and stops the batch. The second
    // Buzz makes one new object, bringing the total to two.
    Connected(10060, "No device answers");
    EXPECT_EQ(view.Messages, std::vector<std::string>{"Error: No device answers"});
    EXPECT_EQ(devices.size(), 2u);
}

TEST_F(Engine, StatusTextsAreCutTo260Characters) {
    Open();
    Select({"00-50-C2-00-00-01"});
    engine->Buzz();
    Current().Fire(IID_ICmdTargetEvents, DISPID_OnStatusText,
                   {Int(0), Text(std::string(300, 'x') + "\xE2\x82\xAC")});
    EXPECT_EQ(view.Statuses.back(), std::string(260, 'x'));
    Current().Fire(IID_ICmdTargetEvents, DISPID_OnStatusText,
                   {Int(0), Text(std::string(259, 'x') + "\xE2\x82\xAC" + "y")});
    EXPECT_EQ(view.Statuses.back(), std::string(259, 'x') + "\xE2\x82\xAC") << "whole characters";
}

} // namespace
