// The stand-in device-access components: two refresh objects, the info
// objects of the devices they find, and the device objects for network and
// serial work, all answering from the simulated fleet (fleet.h). Their events
// are posted to the Qt event loop of the calling thread, so they arrive on the
// host's thread between its other work, as the outside components' events do.
#include "fleet.h"

#include "browser/activation.h"
#include "browser/com_util.h"
#include "browser/device_access.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Gives the exported entry points C linkage and default visibility, so a loader finds them by
// their plain names even when the rest of the library is built with hidden symbols.
#define DEVACCESS_EXPORT extern "C" __attribute__((visibility("default")))

using namespace devaccess;
using namespace rt417;

namespace {

// Counts every live component, every live info object and every LockServer lock. DllCanUnloadNow
// answers S_OK only while the count is zero.
std::atomic<long> g_locks{0};

// Milliseconds between two events of one component.
int StepMs() {
    // Read once, on the first call. An unset or empty variable gives 40 ms, and a negative value
    // is clamped to 0. For example, with RT417_FLEET_STEP_MS=10, Post(3, ...) runs after 30 ms.
    static const int step = [] {
        const char* s = std::getenv("RT417_FLEET_STEP_MS");
        return s && *s ? std::max(0, std::atoi(s)) : 40;
    }();
    return step;
}

// One event interface of a component: the sinks advised to it.
class TConnectionPoint final : public IConnectionPoint {
  public:
    // Keeps a plain reference to its owner and holds no count of its own. The owner owns the point
    // through m_points, so the point never outlives it.
    TConnectionPoint(IConnectionPointContainer& owner, const IID& iid)
        : m_owner(owner), m_iid(iid) {}
    TConnectionPoint(const TConnectionPoint&) = delete;
    TConnectionPoint& operator=(const TConnectionPoint&) = delete;
    // Releases the sink references taken in Advise that were never given back through Unadvise.
    ~TConnectionPoint() {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
    }

    const IID& Iid() const { return m_iid; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerAs<IConnectionPoint>(this, riid, ppv, IID_IConnectionPoint, false);
    }
    // Lives as long as its component.
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }

    HRESULT GetConnectionInterface(IID* iid) override {
        if (!iid)
            return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** c) override {
        if (!c)
            return E_POINTER;
        *c = &m_owner;
        // The caller gets a counted reference to the container and must release it.
        m_owner.AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie)
            return E_POINTER;
        // Tries the point's own event interface first, then IDispatch. Whichever succeeds leaves
        // one reference in `d`, and m_sinks owns that reference until Unadvise or destruction.
        IDispatch* d = nullptr;
        if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&d))) &&
            FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = m_next++;
        // Cookies start at 1 and only grow, so 0 is never handed out and a cookie is not reused
        // within one point.
        m_sinks[*cookie] = d;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override {
        const auto it = m_sinks.find(cookie);
        if (it == m_sinks.end())
            return CONNECT_E_NOCONNECTION;
        // The entry is erased before the Release, so the map no longer holds the pointer by the
        // time its last reference may go.
        IDispatch* d = it->second;
        m_sinks.erase(it);
        d->Release();
        return S_OK;
    }
    HRESULT EnumConnections(void** e) override {
        if (e)
            *e = nullptr;
        return E_NOTIMPL;
    }

    // Calls every sink; arguments in their natural order. A sink may unadvise
    // or release the component from inside its handler.
    void Fire(DISPID id, std::vector<VARIANT> args) {
        // IDispatch::Invoke expects rgvarg in reverse order. For example, Fire(id, {Int(code),
        // Text(text)}) passes rgvarg[0]=text and rgvarg[1]=code. The copy is shallow, so the BSTRs
        // are shared with `args`, and only `args` is cleared below; each string is freed exactly
        // once.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // Sinks are snapshotted with a reference each, so a handler that unadvises cannot disturb
        // the loop over the map or free a sink that is still to be called.
        std::vector<IDispatch*> sinks;
        for (auto& [cookie, sink] : m_sinks) {
            sink->AddRef();
            sinks.push_back(sink);
        }
        // Keeps the component, and with it this point, alive while handlers run, even if one
        // releases the last outside reference. After the matching Release at the end, `this` may
        // already be gone, so nothing may follow it.
        m_owner.AddRef();
        for (IDispatch* sink : sinks) {
            // One argument block is built per sink from the same reversed array. It has no named
            // arguments.
            DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
            // The result and any failure of a sink's Invoke are ignored, and the remaining sinks
            // are still called.
            sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            sink->Release();
        }
        for (auto& v : args)
            VariantClear(&v);
        m_owner.Release();
    }

  private:
    IConnectionPointContainer& m_owner;
    IID m_iid;
    std::map<DWORD, IDispatch*> m_sinks;
    DWORD m_next = 1;
};

// Helpers that build the event arguments. The BSTR made by Text is owned by the argument vector
// handed to Fire, which clears it after delivery.
VARIANT Int(std::int32_t n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT Text(const std::string& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AllocBstr(s);
    return v;
}

// The caller owns the returned string. A null result from AllocBstr is reported as E_OUTOFMEMORY.
HRESULT OutText(const std::string& s, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = AllocBstr(s);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// What every component shares: reference count, library lock, an empty
// dispatch side (the plug-in calls through the tables), its connection
// points, and the events it has posted but not yet delivered.
class TComponentBase : public IConnectionPointContainer {
  public:
    // m_context is only the context object of posted timers, and replacing it is how posted work
    // is cancelled. Each component also counts as one library lock until it is destroyed.
    TComponentBase() : m_context(std::make_unique<QObject>()) { ++g_locks; }
    TComponentBase(const TComponentBase&) = delete;
    TComponentBase& operator=(const TComponentBase&) = delete;
    virtual ~TComponentBase() { --g_locks; }

    HRESULT EnumConnectionPoints(void** e) override {
        if (e)
            *e = nullptr;
        return E_NOTIMPL;
    }
    // The point found is handed out with a reference. Because the point's AddRef forwards to the
    // component, that reference keeps the whole component alive.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
        if (!cp)
            return E_POINTER;
        for (auto& p : m_points)
            if (p->Iid() == riid) {
                *cp = p.get();
                p->AddRef();
                return S_OK;
            }
        *cp = nullptr;
        return CONNECT_E_NOCONNECTION;
    }

  protected:
    // Called only from the derived constructors, before any Advise or Fire can look the point up.
    void AddPoint(const IID& iid) {
        m_points.push_back(std::make_unique<TConnectionPoint>(*this, iid));
    }
    TConnectionPoint* Point(const IID& iid) {
        for (auto& p : m_points)
            if (p->Iid() == iid)
                return p.get();
        return nullptr;
    }
    // Runs `fn` on this thread's event loop after `steps` event steps, unless
    // the component stops or ends first.
    void Post(int steps, std::function<void()> fn) {
        // The timer is tied to m_context. If that object is destroyed, by CancelPosted or together
        // with the component, the pending functor is dropped uncalled. For example, Post(3, fn) at
        // the default 40 ms runs fn after 120 ms.
        QTimer::singleShot(steps * StepMs(), m_context.get(), [this, fn = std::move(fn)] {
            // The extra reference keeps the component alive while fn runs, even if an event
            // handler releases the last outside reference.
            AddRef();
            fn();
            Release();
        });
    }
    // Destroying the old context takes back every event posted so far by any method of this
    // component, not just those of one operation. Later Posts attach to the new context.
    void CancelPosted() { m_context = std::make_unique<QObject>(); }
    // With no point for `iid`, the arguments are cleared so their BSTRs are freed. This happens to
    // command events on the serial device objects, which have no command point.
    void Fire(const IID& iid, DISPID id, std::vector<VARIANT> args) {
        if (auto* p = Point(iid))
            p->Fire(id, std::move(args));
        else
            for (auto& v : args)
                VariantClear(&v);
    }

    // Starts at 1 for the creator. TFactory::CreateInstance gives that reference back once the
    // caller has its own.
    std::atomic<ULONG> m_refs{1};

  private:
    std::vector<std::unique_ptr<TConnectionPoint>> m_points;
    std::unique_ptr<QObject> m_context;
};

// The reference counting and the empty dispatch side shared by the concrete classes. It expects a
// member named m_refs and deletes the object when the count reaches zero. Type info is reported as
// absent, and Invoke always fails.
#define DEVACCESS_UNKNOWN_AND_DISPATCH                                                             \
    ULONG AddRef() override {                                                                      \
        return ++m_refs;                                                                           \
    }                                                                                              \
    ULONG Release() override {                                                                     \
        const ULONG n = --m_refs;                                                                  \
        if (n == 0)                                                                                \
            delete this;                                                                           \
        return n;                                                                                  \
    }                                                                                              \
    HRESULT GetTypeInfoCount(UINT* n) override {                                                   \
        if (!n)                                                                                    \
            return E_POINTER;                                                                      \
        *n = 0;                                                                                    \
        return S_OK;                                                                               \
    }                                                                                              \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** t) override {                                      \
        if (t)                                                                                     \
            *t = nullptr;                                                                          \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {                       \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)           \
        override {                                                                                 \
        return E_NOTIMPL;                                                                          \
    }

// Reads through a shared pointer to the fleet device, so every getter returns the device's current
// values, including changes made later by Command. While alive it counts as a library lock.
class TVexOSInfo final : public IVexOSDeviceInfo {
  public:
    explicit TVexOSInfo(std::shared_ptr<TDevice> d) : m_device(std::move(d)) { ++g_locks; }
    ~TVexOSInfo() { --g_locks; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerAs<IVexOSDeviceInfo>(this, riid, ppv, IID_IVexOSDeviceInfo, true);
    }
    DEVACCESS_UNKNOWN_AND_DISPATCH
    HRESULT get_Mac(BSTR* s) override { return OutText(m_device->Mac, s); }
    HRESULT get_Ip(BSTR* s) override { return OutText(m_device->Ip, s); }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT get_FirmwareVersion(BSTR* s) override { return OutText(m_device->Version, s); }
    HRESULT get_CommentText(BSTR* s) override { return OutText(m_device->Comment, s); }
    HRESULT Unused12() override { return E_NOTIMPL; }
    HRESULT get_AppState(std::int32_t* n) override {
        if (!n)
            return E_POINTER;
        *n = m_device->AppState;
        return S_OK;
    }

  private:
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<TDevice> m_device;
};

class TServerInfo final : public IServerDeviceInfo {
  public:
    explicit TServerInfo(std::shared_ptr<TDevice> d) : m_device(std::move(d)) { ++g_locks; }
    ~TServerInfo() { --g_locks; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerAs<IServerDeviceInfo>(this, riid, ppv, IID_IServerDeviceInfo, true);
    }
    DEVACCESS_UNKNOWN_AND_DISPATCH
    HRESULT get_Mac(BSTR* s) override { return OutText(m_device->Mac, s); }
    HRESULT get_Ip(BSTR* s) override { return OutText(m_device->Ip, s); }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT get_FirmwareVersion(BSTR* s) override { return OutText(m_device->Version, s); }
    HRESULT get_DirectReach(VARIANT_BOOL* b) override {
        if (!b)
            return E_POINTER;
        *b = m_device->Direct ? VARIANT_BOOL(-1) : VARIANT_BOOL(0);
        return S_OK;
    }
    HRESULT Unused12() override { return E_NOTIMPL; }
    HRESULT Unused13() override { return E_NOTIMPL; }
    HRESULT get_ServerText1(BSTR* s) override { return OutText(m_device->Text1, s); }
    HRESULT get_ServerText2(BSTR* s) override { return OutText(m_device->Text2, s); }

  private:
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<TDevice> m_device;
};

class TUdpRefresh final : public IUdpRefresh, public TComponentBase {
  public:
    explicit TUdpRefresh(TKind kind) : m_kind(kind) { AddPoint(IID_IUdpRefreshEvents); }

    // IUnknown and IDispatch are answered with the same IUdpRefresh pointer, so identity
    // comparisons of the object hold.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUdpRefresh)
            *ppv = static_cast<IUdpRefresh*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    DEVACCESS_UNKNOWN_AND_DISPATCH

    // One pass: progress, then the devices present in it, then the ones that
    // were seen before and are gone now, then done.
    HRESULT StartRefresh() override {
        // A new pass first takes back the events still pending from the previous one. m_seen is
        // kept, so gone events still compare against what was delivered earlier.
        CancelPosted();
        // Passes are counted per object from 1, which matches the default `from` of 1.
        const int pass = ++m_pass;
        // Progress 0, 25, 50, 75 and 100 goes out at steps 1 to 5, then one step per device of
        // this kind in file order, then done. With two VexOS devices, done comes at step 8, which
        // is 320 ms at the default.
        int step = 1;
        for (int p = 0; p <= 100; p += 25)
            Post(step++,
                 [this, p] { Fire(IID_IUdpRefreshEvents, DISPID_OnRefreshProgress, {Int(p)}); });
        for (const auto& d : TFleet::Shared().Devices) {
            if (d->Kind != m_kind)
                continue;
            const int id = d->Id;
            // Presence is decided when the pass starts, but m_seen changes only when the event is
            // delivered. A present device fires a seen event in every pass, not just the first.
            if (d->PresentInPass(pass))
                Post(step++, [this, id] {
                    m_seen.insert(id);
                    Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceSeen, {Int(id)});
                });
            else
                Post(step++, [this, id] {
                    // Gone fires only for an id that was seen before. With until=2, passes 1 and 2
                    // report seen, pass 3 reports gone, and pass 4 reports nothing.
                    if (m_seen.erase(id))
                        Fire(IID_IUdpRefreshEvents, DISPID_OnDeviceGone, {Int(id)});
                });
        }
        // The done event always carries two zeros.
        Post(step, [this] { Fire(IID_IUdpRefreshEvents, DISPID_OnRefreshDone, {Int(0), Int(0)}); });
        return S_OK;
    }
    HRESULT StopRefresh() override {
        CancelPosted();
        return S_OK;
    }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT GetDevice(std::int32_t id, IDispatch** device) override {
        if (!device)
            return E_POINTER;
        *device = nullptr;
        // Only ids delivered as seen, and not since gone, can be fetched. Each call returns a
        // fresh info object whose first reference belongs to the caller.
        const auto d = TFleet::Shared().Find(m_kind, id);
        if (!d || !m_seen.count(id))
            return E_INVALIDARG;
        if (m_kind == TKind::VexOS)
            *device = new TVexOSInfo(d);
        else
            *device = new TServerInfo(d);
        return S_OK;
    }

  private:
    TKind m_kind;
    int m_pass = 0;
    std::set<int> m_seen;
};

// The serial modes have no command interface and no command events. Raw commands exist only in the
// two device-server network modes.
enum class TDeviceMode { OrlanUdp, VdsUdp, VdsBcast, OrlanSerial, VdsSerial };

class TDeviceObject final : public IDeviceCommand,
                            public IDeviceLoader,
                            public ICmdTarget,
                            public IDeviceRawCommand,
                            public TComponentBase {
  public:
    // The load and target points exist in every mode, and the command point only in the network
    // modes.
    explicit TDeviceObject(TDeviceMode mode) : m_mode(mode) {
        AddPoint(IID_ICmdTargetEvents);
        AddPoint(IID_IDeviceLoaderEvents);
        if (!Serial())
            AddPoint(IID_IDeviceCommandEvents);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        // IUnknown and IDispatch are answered through ICmdTarget, as the class table's factories
        // also return it.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ICmdTarget)
            *ppv = static_cast<ICmdTarget*>(this);
        else if (riid == IID_IDeviceLoader)
            *ppv = static_cast<IDeviceLoader*>(this);
        else if (riid == IID_IDeviceCommand && !Serial())
            *ppv = static_cast<IDeviceCommand*>(this);
        else if (riid == IID_IDeviceRawCommand &&
                 (m_mode == TDeviceMode::VdsUdp || m_mode == TDeviceMode::VdsBcast))
            *ppv = static_cast<IDeviceRawCommand*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    DEVACCESS_UNKNOWN_AND_DISPATCH

    // ICmdTarget
    HRESULT SetTarget(BSTR target) override {
        // The target is read again when the connect result is delivered, so a SetTarget between
        // Connect and that event changes which device is connected.
        m_target = TextOf(target);
        return S_OK;
    }
    HRESULT Unused7() override { return E_NOTIMPL; }
    HRESULT Unused8() override { return E_NOTIMPL; }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT Connect() override {
        TFleet& fleet = TFleet::Shared();
        // A serial port not in the fleet fails at once, with no events. An unknown network target
        // goes through the events with the failure code from ConnectTo.
        if (Serial() && !fleet.ByTarget(m_target, true))
            return E_FAIL; // no such port: nothing follows
        // The status text goes out at step 1, and the connect result at step 2.
        Post(1, [this] {
            Fire(IID_ICmdTargetEvents, DISPID_OnStatusText,
                 {Int(0), Text("Connecting to '" + m_target + "'...")});
        });
        Post(2, [this] {
            TFleet& f = TFleet::Shared();
            const TOutcome o = f.ConnectTo(m_target, Serial());
            // Only kConnectOk stores a device and marks the object connected. Any other code
            // leaves both cleared, even when a connection existed before.
            m_device = o.Code == kConnectOk ? f.ByTarget(m_target, Serial()) : nullptr;
            m_connected = o.Code == kConnectOk;
            Fire(IID_ICmdTargetEvents, DISPID_OnConnectResult, {Int(o.Code), Text(o.Text)});
        });
        return S_OK;
    }
    HRESULT Disconnect() override {
        // Also drops a pending connect result, any load steps and any command replies not yet
        // delivered.
        CancelPosted();
        m_connected = false;
        m_device.reset();
        return S_OK;
    }

    // IDeviceLoader
    HRESULT LoadFile(BSTR path, std::int32_t kind) override {
        // Needs a delivered successful connect. Before the step-2 result has arrived, LoadFile
        // fails at once.
        if (!m_connected || !m_device || !TFleet::Accepts(*m_device, TextOf(path), kind))
            return E_FAIL;
        PostLoadStep(0);
        return S_OK;
    }
    HRESULT StopLoad() override {
        CancelPosted();
        return S_OK;
    }
    // One progress step, then the next one a step later, then the end: each
    // event in an event-loop round of its own, as a loader's events arrive,
    // so that a Cancel in between is heard before the load ends. The next
    // step is posted before this one fires, so that a StopLoad from inside
    // the event takes it back.
    void PostLoadStep(std::size_t i) {
        // Each step is posted from inside the previous one, so consecutive load events are one
        // step apart. With progress=0,50,100 the events are 0, 50, 100 and then done, four events
        // about 40 ms apart. An empty progress list sends done at the first step.
        Post(1, [this, i] {
            if (i < m_device->Progress.size()) {
                PostLoadStep(i + 1);
                Fire(IID_IDeviceLoaderEvents, DISPID_OnLoadProgress, {Int(m_device->Progress[i])});
                return;
            }
            // The code and text come from the device's `load` key through the fleet.
            const TOutcome o = TFleet::LoadResult(*m_device);
            Fire(IID_IDeviceLoaderEvents, DISPID_OnLoadDone, {Int(o.Code), Text(o.Text)});
        });
    }

    // IDeviceCommand
    HRESULT SendDeviceCommand(BSTR command, std::int32_t) override {
        if (!m_connected)
            return E_FAIL;
        const std::string text = TextOf(command);
        // The text is copied because the BSTR belongs to the caller. The command runs at delivery
        // against the device held at that moment, and it may change that device.
        Post(1, [this, text] {
            const TReply r = TFleet::Shared().Command(m_device, text);
            Fire(IID_IDeviceCommandEvents, DISPID_OnReply,
                 {Int(r.Code), Text(r.Status), Text(r.Reply), Int(0)});
        });
        return S_OK;
    }
    HRESULT StopCommand() override {
        CancelPosted();
        return S_OK;
    }

    // IDeviceRawCommand: sent, no answer awaited.
    HRESULT SendRaw(BSTR command, std::int32_t) override {
        if (!m_connected)
            return E_FAIL;
        // Runs at once, and the reply is discarded. Any change the command makes to the device
        // still happens, and no event is fired.
        TFleet::Shared().Command(m_device, TextOf(command));
        return S_OK;
    }

  private:
    bool Serial() const {
        return m_mode == TDeviceMode::OrlanSerial || m_mode == TDeviceMode::VdsSerial;
    }

    TDeviceMode m_mode;
    std::string m_target;
    bool m_connected = false;
    std::shared_ptr<TDevice> m_device;
};

struct TClassInfo {
    TClassEntry Entry;
    std::function<IUnknown*()> Make;
};

// Parses the class id from the literal, and the literal must be a valid GUID. The versioned ProgID
// is the plain one plus ".1". Every class is registered as apartment-threaded under the
// device-access type library.
TClassEntry Entry(const char* clsid, const char* progId, const char* description) {
    return {*ParseGuid(clsid),
            description,
            std::string(progId) + ".1",
            progId,
            "Apartment",
            GuidText(LIBID_DeviceAccess),
            true};
}

const std::vector<TClassInfo>& Classes() {
    // Built once per process. The order matters, because DllGetClassObject pairs factories with
    // classes by index.
    static const std::vector<TClassInfo> classes = {
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000001}", kProgIdOrlanRefresh,
               "VexOS refresh (stand-in)"),
         [] { return static_cast<IUdpRefresh*>(new TUdpRefresh(TKind::VexOS)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000002}", kProgIdVdsRefresh,
               "Device server refresh (stand-in)"),
         [] { return static_cast<IUdpRefresh*>(new TUdpRefresh(TKind::Server)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000003}", kProgIdOrlanDevice,
               "VexOS device (stand-in)"),
         [] { return static_cast<ICmdTarget*>(new TDeviceObject(TDeviceMode::OrlanUdp)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000004}", kProgIdVdsDevice,
               "Device server by IP (stand-in)"),
         [] { return static_cast<ICmdTarget*>(new TDeviceObject(TDeviceMode::VdsUdp)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000005}", kProgIdVdsBcastDevice,
               "Device server by MAC (stand-in)"),
         [] { return static_cast<ICmdTarget*>(new TDeviceObject(TDeviceMode::VdsBcast)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000006}", kProgIdOrlanSerial,
               "VexOS serial loader (stand-in)"),
         [] { return static_cast<ICmdTarget*>(new TDeviceObject(TDeviceMode::OrlanSerial)); }},
        {Entry("{6E2C1A10-7B3D-4C55-9A61-0D5E00000007}", kProgIdVdsSerialLoader,
               "Legacy X-Modem loader (stand-in)"),
         [] { return static_cast<ICmdTarget*>(new TDeviceObject(TDeviceMode::VdsSerial)); }},
    };
    return classes;
}

// Factories live in a static vector for the whole process, so their reference counts are constants
// and Release never deletes one.
class TFactory final : public IClassFactory {
  public:
    explicit TFactory(const TClassInfo& info) : m_info(info) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerAs<IClassFactory>(this, riid, ppv, IID_IClassFactory, false);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* object = nullptr;
        try {
            // A throwing `new` inside Make is reported as E_OUTOFMEMORY.
            object = m_info.Make();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // The object starts at 1. A successful QueryInterface raises it to 2, and this Release
        // leaves the caller's 1. If QueryInterface fails, this Release drops it to 0 and the
        // object is deleted.
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        // Uses the same counter as live objects, so a locked server also reports that it cannot
        // unload.
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }

  private:
    // A reference into the static class table, which lives as long as the process.
    const TClassInfo& m_info;
};

std::string OwnPath() {
    // Passes the address of an object that lives inside this library to LibraryPathOf.
    static const int anchor = 0;
    return LibraryPathOf(&anchor);
}

} // namespace

DEVACCESS_EXPORT HRESULT DllCanUnloadNow() {
    // Reports S_FALSE while any component, info object or server lock is still live.
    return g_locks.load() == 0 ? S_OK : S_FALSE;
}

DEVACCESS_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Made once, in the order of Classes(), so index i of the two vectors names the same class.
    static std::vector<std::unique_ptr<TFactory>> factories = [] {
        std::vector<std::unique_ptr<TFactory>> f;
        for (const auto& c : Classes())
            f.push_back(std::make_unique<TFactory>(c));
        return f;
    }();
    // A linear search by class id. An unknown id leaves *ppv null and returns
    // CLASS_E_CLASSNOTAVAILABLE.
    for (std::size_t i = 0; i < Classes().size(); ++i)
        if (Classes()[i].Entry.Clsid == clsid)
            return factories[i]->QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

DEVACCESS_EXPORT HRESULT DllRegisterServer() {
    try {
        // This library's own path is written as the server of every class in the table.
        const std::string path = OwnPath();
        return RegistryResult(ModifyRegistry(TRegistryStore::DefaultPath(), [&](auto& store) {
            for (const auto& c : Classes())
                WriteClassEntries(store, c.Entry, path);
            return true;
        }));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

DEVACCESS_EXPORT HRESULT DllUnregisterServer() {
    try {
        // Removes the entries of every class in the table in one registry change.
        return RegistryResult(ModifyRegistry(TRegistryStore::DefaultPath(), [](auto& store) {
            for (const auto& c : Classes())
                RemoveClassEntries(store, c.Entry);
            return true;
        }));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
