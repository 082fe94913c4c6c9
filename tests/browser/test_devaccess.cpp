// The stand-in device-access components: the fleet file and its scripted
// outcomes, then the components created by ProgID through the registry, their
// events delivered by the event loop to an advised sink.
#include <gtest/gtest.h>

#include "browser/activation.h"
#include "browser/com_util.h"
#include "browser/device_access.h"
#include "fleet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace devaccess;
using namespace rt417;
namespace fs = std::filesystem;

namespace {

// One device per line: a kind, then key=value pairs, with double quotes around values that hold
// spaces. The line starting with # is skipped, so Parse finds five devices here. Later tests rely
// on these keys: until and from limit a device to refresh passes, password and connect=fail shape
// ConnectTo, and refuse and load shape the loaders.
constexpr const char* kFleet = R"(# two VexOS devices, two device servers, one serial port
vexos  mac=00-50-C2-00-00-01 ip=127.0.0.11 version="VexOS 2.3" comment="Bench one" appstate=2
vexos  mac=00-50-C2-00-00-02 ip=127.0.0.12 version=2.4 until=1 load=1223 progress=10,60
server mac=00-50-C2-00-01-01 ip=127.0.0.21 version=1.07 text1=RT417 text2="Port 1" password=secret
server mac=00-50-C2-00-01-02 ip=127.0.0.22 version=1.08 direct=0 from=2 connect=fail
serial port=COM3 refuse=vpc load=fail
)";

// Find numbers devices from 1 within each kind, in file order, so Server 2 is the fifth line and
// Serial 1 the sixth.
TEST(Fleet, ReadsDevicesOfAllKindsWithIdsPerKind) {
    std::string error;
    const TFleet fleet = TFleet::Parse(kFleet, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(fleet.Devices.size(), 5u);
    const auto& v = *fleet.Find(TKind::VexOS, 1);
    EXPECT_EQ(v.Version, "VexOS 2.3");
    EXPECT_EQ(v.Comment, "Bench one");
    EXPECT_EQ(v.AppState, 2);
    const auto& s = *fleet.Find(TKind::Server, 2);
    EXPECT_EQ(s.Mac, "00-50-C2-00-01-02");
    EXPECT_FALSE(s.Direct);
    // from=2 keeps this server out of pass 1, and until=1 on the second VexOS device keeps that
    // device out of pass 2.
    EXPECT_FALSE(s.PresentInPass(1));
    EXPECT_TRUE(s.PresentInPass(2));
    EXPECT_FALSE(fleet.Find(TKind::VexOS, 2)->PresentInPass(2));
    EXPECT_EQ(fleet.Find(TKind::Serial, 1)->Port, "COM3");
}

TEST(Fleet, TheDemoFleetReads) {
    std::ifstream in(DEMO_FLEET_PATH);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Parse's second argument receives the error text, which stays empty on success.
    EXPECT_EQ(TFleet::Parse(text.str(), &error).Devices.size(), 8u);
    EXPECT_EQ(error, "");
}

TEST(Fleet, RefusesMalformedLinesByNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"printer mac=1", "line 1: unknown device kind \"printer\""},
        {"vexos\nvexos mac", "line 2: \"mac\" is not key=value"},
        {"vexos appstate=two", "line 1: unknown key or bad value \"appstate=two\""},
        {"vexos comment=\"open", "line 1: unterminated quote"},
        {"vexos progress=10,200", "line 1: progress \"10,200\" is not a list of percents"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_TRUE(TFleet::Parse(text, &error).Devices.empty()) << text;
        EXPECT_EQ(error, expected);
    }
}

TEST(Fleet, ScriptedConnectsAndReplies) {
    TFleet fleet = TFleet::Parse(kFleet);
    // MACs match in any letter case. A leading "@" supplies a password, empty here, so the server
    // that has one answers password required until the right one comes. The server marked
    // connect=fail refuses, and an address no device has gives no device.
    const std::pair<std::string, int> connects[] = {
        {"00-50-c2-00-00-01", kConnectOk},
        {"@127.0.0.21", kConnectPasswordRequired},
        {"wrong@127.0.0.21", kConnectPasswordRequired},
        {"secret@127.0.0.21", kConnectOk},
        {"@00-50-C2-00-01-02", kConnectRefused},
        {"127.0.0.99", kConnectNoDevice},
        {kBroadcastTarget, kConnectOk},
    };
    for (const auto& [target, code] : connects)
        EXPECT_EQ(fleet.ConnectTo(target, false).Code, code) << target;
    // The second argument selects a serial port name, matched here regardless of case.
    EXPECT_EQ(fleet.ConnectTo("com3", true).Code, kConnectOk);

    // Change IP: "D" without the password, "A" with it, and the address moves.
    EXPECT_EQ(fleet.Command(nullptr, "A00-50-C2-00-01-01//127.0.0.31").Reply, "D");
    // The refused change leaves the address where it was; only the change carrying the fleet's
    // password moves it.
    EXPECT_EQ(fleet.Find(TKind::Server, 1)->Ip, "127.0.0.21");
    EXPECT_EQ(fleet.Command(nullptr, "A00-50-C2-00-01-01/secret/127.0.0.31").Reply, "A");
    EXPECT_EQ(fleet.Find(TKind::Server, 1)->Ip, "127.0.0.31");
    // Change MAC: the device answers at its old MAC until the reboot that
    // follows, which reaches it there; afterwards it has the new one.
    const auto vexos = fleet.Find(TKind::VexOS, 1);
    const std::string oldMac = vexos->Mac;
    // The H command only records the new MAC. Connecting and ByTarget still find the device at the
    // old MAC until the EC command applies the change.
    EXPECT_EQ(fleet.Command(vexos, "H00-50-C2-00-00-09").Reply, "A");
    EXPECT_EQ(fleet.ConnectTo(oldMac, false).Code, kConnectOk);
    EXPECT_EQ(fleet.ByTarget(oldMac, false), vexos);
    EXPECT_EQ(fleet.Command(vexos, "EC").Reply, "A");
    EXPECT_EQ(vexos->Mac, "00-50-C2-00-00-09");
    EXPECT_EQ(fleet.ConnectTo(oldMac, false).Code, kConnectNoDevice);
    EXPECT_NE(fleet.Command(nullptr, "B").Code, 0) << "no device connected";
}

// A sink that records the events it is given.
struct Sink final : IDispatch {
    // args holds the event's arguments in their declared order.
    struct Event {
        DISPID id;
        std::vector<std::string> args; // texts and numbers as text
    };
    std::vector<Event> events;
    // Starts at 1 for the test's stack reference; Release never deletes, so after Unadvise the
    // count shows whether the component still holds a reference.
    ULONG refs = 1;
    // Answers only IUnknown and IDispatch, and takes a reference on success as QueryInterface
    // requires.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Only Invoke records anything; the other dispatch methods refuse with E_NOTIMPL.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        Event e{id, {}};
        // DISPPARAMS holds arguments last first, so walking rgvarg from the end restores the
        // declared order. Anything that is not a BSTR is read from lVal as a whole number.
        for (UINT i = p->cArgs; i-- > 0;) {
            const VARIANT& v = p->rgvarg[i];
            e.args.push_back(v.vt == VT_BSTR ? TextOf(v.bstrVal) : std::to_string(v.lVal));
        }
        events.push_back(std::move(e));
        return S_OK;
    }
    bool Has(DISPID id) const {
        for (const auto& e : events)
            if (e.id == id)
                return true;
        return false;
    }
    // Searches from the end, so among several events with one id it returns the newest; it returns
    // null when none came.
    const Event* Last(DISPID id) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
};

// Runs the event loop until `sink` has an event `id` (no upper bound on time:
// the test's own timeout ends a hang).
void WaitFor(const Sink& sink, DISPID id) {
    // WaitForMoreEvents blocks until an event arrives instead of spinning. Events already recorded
    // satisfy the wait at once, which is why tests clear events before a second round.
    while (!sink.Has(id))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Goes through the container to the connection point for one event interface. EXPECT keeps the
// function able to return a value, so a failure is reported and the cookie stays 0.
DWORD Advise(IUnknown* object, const IID& events, Sink& sink) {
    ComPtr<IConnectionPointContainer> cpc;
    EXPECT_EQ(object->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(cpc->FindConnectionPoint(events, cp.Put()), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(cp->Advise(&sink, &cookie), S_OK);
    return cookie;
}

void Unadvise(IUnknown* object, const IID& events, DWORD cookie) {
    ComPtr<IConnectionPointContainer> cpc;
    object->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid());
    ComPtr<IConnectionPoint> cp;
    cpc->FindConnectionPoint(events, cp.Put());
    EXPECT_EQ(cp->Unadvise(cookie), S_OK);
    // A second Unadvise with the same cookie must report no connection, so a cookie is spent by
    // its first use.
    EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

class Components : public ::testing::Test {
  protected:
    // Runs once for the whole suite. It writes the fleet and the two load files, points the
    // variables at them and registers the device-access library into the suite's registry file, so
    // every CreateByProgId in these tests resolves through it.
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("rt417devaccess-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "fleet.txt") << kFleet;
        std::ofstream(dir / "fw.bin") << "firmware";
        std::ofstream(dir / "app.vpc") << "application";
        ::setenv("RT417_FLEET", (dir / "fleet.txt").c_str(), 1);
        ::setenv("RT417_FLEET_STEP_MS", "1", 1);
        ::setenv(kRegistryEnv, (dir / "registry.reg").c_str(), 1);
        // ASSERT in this static void function stops the suite's setup at a failed registration.
        ASSERT_EQ(CallLibraryExport(KLVDEVACCESS_PATH, "DllRegisterServer"), S_OK);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static fs::path dir;
};
// The static member needs this one definition outside the class.
fs::path Components::dir;

TEST_F(Components, RefreshReportsDevicesAppearingAndVanishing) {
    ComPtr<IUdpRefresh> orlan, vds;
    ASSERT_EQ(CreateByProgId(kProgIdOrlanRefresh, IID_IUdpRefresh, orlan.PutVoid()), S_OK);
    ASSERT_EQ(CreateByProgId(kProgIdVdsRefresh, IID_IUdpRefresh, vds.PutVoid()), S_OK);
    Sink vexosEvents, serverEvents;
    const DWORD c1 = Advise(orlan.Get(), IID_IUdpRefreshEvents, vexosEvents);
    const DWORD c2 = Advise(vds.Get(), IID_IUdpRefreshEvents, serverEvents);

    auto ids = [](const Sink& s, DISPID id) {
        std::vector<std::string> out;
        for (const auto& e : s.events)
            if (e.id == id)
                out.push_back(e.args[0]);
        return out;
    };
    ASSERT_EQ(orlan->StartRefresh(), S_OK);
    ASSERT_EQ(vds->StartRefresh(), S_OK);
    WaitFor(vexosEvents, DISPID_OnRefreshDone);
    WaitFor(serverEvents, DISPID_OnRefreshDone);
    // Pass 1 sees both VexOS devices and only the first server, since the second server has
    // from=2. The two components report separately, each to its own sink.
    EXPECT_EQ(ids(vexosEvents, DISPID_OnDeviceSeen), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ids(serverEvents, DISPID_OnDeviceSeen), (std::vector<std::string>{"1"}));
    // Progress events end at 100, and OnRefreshDone carries two arguments.
    EXPECT_EQ(ids(vexosEvents, DISPID_OnRefreshProgress).back(), "100");
    EXPECT_EQ(vexosEvents.Last(DISPID_OnRefreshDone)->args.size(), 2u);

    ComPtr<IDispatch> device;
    ASSERT_EQ(orlan->GetDevice(1, device.Put()), S_OK);
    ComPtr<IVexOSDeviceInfo> info;
    ASSERT_EQ(device->QueryInterface(IID_IVexOSDeviceInfo, info.PutVoid()), S_OK);
    BSTR mac = nullptr;
    ASSERT_EQ(info->get_Mac(&mac), S_OK);
    EXPECT_EQ(TakeText(mac), "00-50-C2-00-00-01");
    std::int32_t state = 0;
    info->get_AppState(&state);
    // appstate=2 from the first fleet line comes back through get_AppState.
    EXPECT_EQ(state, 2);
    void* wrong = nullptr;
    // A VexOS device object refuses the server info interface.
    EXPECT_EQ(device->QueryInterface(IID_IServerDeviceInfo, &wrong), E_NOINTERFACE);
    // An id with no device fails and clears the out pointer.
    EXPECT_LT(orlan->GetDevice(7, device.Put()), 0);
    EXPECT_EQ(device.Get(), nullptr);

    // Second pass: one VexOS device vanished, one server appeared.
    vexosEvents.events.clear();
    serverEvents.events.clear();
    orlan->StartRefresh();
    vds->StartRefresh();
    WaitFor(vexosEvents, DISPID_OnRefreshDone);
    WaitFor(serverEvents, DISPID_OnRefreshDone);
    // The second VexOS device has until=1 and is reported gone. The first server is reported seen
    // again, alongside the newly present second one.
    EXPECT_EQ(ids(vexosEvents, DISPID_OnDeviceGone), (std::vector<std::string>{"2"}));
    EXPECT_EQ(ids(serverEvents, DISPID_OnDeviceSeen), (std::vector<std::string>{"1", "2"}));
    ComPtr<IDispatch> server;
    ASSERT_EQ(vds->GetDevice(2, server.Put()), S_OK);
    ComPtr<IServerDeviceInfo> sinfo;
    ASSERT_EQ(server->QueryInterface(IID_IServerDeviceInfo, sinfo.PutVoid()), S_OK);
    VARIANT_BOOL direct = -1;
    sinfo->get_DirectReach(&direct);
    // direct=0 on the second server reads back as a VARIANT_BOOL of 0.
    EXPECT_EQ(direct, 0);

    Unadvise(orlan.Get(), IID_IUdpRefreshEvents, c1);
    Unadvise(vds.Get(), IID_IUdpRefreshEvents, c2);
    // A count back at 1 means the component released every reference it took on the sink.
    EXPECT_EQ(vexosEvents.refs, 1u) << "the component let go of the sink";
}

TEST_F(Components, DeviceServerAsksForThePasswordThenAnswersTheCommand) {
    ComPtr<IDeviceCommand> command;
    ASSERT_EQ(CreateByProgId(kProgIdVdsDevice, IID_IDeviceCommand, command.PutVoid()), S_OK);
    ComPtr<ICmdTarget> target;
    ASSERT_EQ(command->QueryInterface(IID_ICmdTarget, target.PutVoid()), S_OK);
    ComPtr<IDeviceRawCommand> raw;
    EXPECT_EQ(command->QueryInterface(IID_IDeviceRawCommand, raw.PutVoid()), S_OK);
    Sink events;
    // One sink is advised on two event interfaces of the same object, so connect and reply events
    // land in one list.
    const DWORD c1 = Advise(command.Get(), IID_IDeviceCommandEvents, events);
    const DWORD c2 = Advise(target.Get(), IID_ICmdTargetEvents, events);

    BSTR t = AllocBstr("@127.0.0.21");
    target->SetTarget(t);
    SysFreeString(t);
    ASSERT_EQ(target->Connect(), S_OK);
    WaitFor(events, DISPID_OnConnectResult);
    // An empty password before "@" gets result 5, the password-required code, with a status text
    // event alongside it.
    EXPECT_EQ(events.Last(DISPID_OnConnectResult)->args[0], "5");
    EXPECT_TRUE(events.Has(DISPID_OnStatusText));

    // Cleared so the next WaitFor needs a new connect result.
    events.events.clear();
    t = AllocBstr("secret@127.0.0.21");
    target->SetTarget(t);
    SysFreeString(t);
    target->Connect();
    WaitFor(events, DISPID_OnConnectResult);
    // With the fleet's password, the connect succeeds with 0.
    EXPECT_EQ(events.Last(DISPID_OnConnectResult)->args[0], "0");
    BSTR c = AllocBstr("B");
    ASSERT_EQ(command->SendDeviceCommand(c, 0), S_OK);
    SysFreeString(c);
    WaitFor(events, DISPID_OnReply);
    const auto* reply = events.Last(DISPID_OnReply);
    // The reply event carries four arguments: the first is 0, and the third holds the device's
    // answer, A.
    ASSERT_EQ(reply->args.size(), 4u);
    EXPECT_EQ(reply->args[0], "0");
    EXPECT_EQ(reply->args[2], "A");

    command->StopCommand();
    target->Disconnect();
    Unadvise(command.Get(), IID_IDeviceCommandEvents, c1);
    Unadvise(target.Get(), IID_ICmdTargetEvents, c2);
}

TEST_F(Components, LoadersRefuseFilesAndReportProgressAndResult) {
    struct Case {
        const char* progId;
        const char* target;
        const char* file;
        std::int32_t kind;
        bool accepted;
        const char* result;
    };
    // The expected results follow the fleet. load=1223 on the second VexOS device gives 1223, a
    // missing file is refused by LoadFile itself, and the serial port with refuse=vpc refuses the
    // .vpc file. The other accepted loads finish with the listed value.
    const Case cases[] = {
        {kProgIdOrlanDevice, "00-50-C2-00-00-02", "fw.bin", kFileFirmware, true, "1223"},
        {kProgIdOrlanDevice, "00-50-C2-00-00-01", "missing.bin", kFileFirmware, false, ""},
        {kProgIdOrlanDevice, "00-50-C2-00-00-01", "app.vpc", kFileApplication, true, "0"},
        {kProgIdOrlanSerial, "COM3", "app.vpc", kFileApplication, false, ""},
        {kProgIdVdsSerialLoader, "COM3", "fw.bin", kFileFirmware, true, "31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + c.file);
        ComPtr<IDeviceLoader> loader;
        // Each case gets a fresh loader and sink, so one case's events never satisfy the next
        // case's wait.
        ASSERT_EQ(CreateByProgId(c.progId, IID_IDeviceLoader, loader.PutVoid()), S_OK);
        ComPtr<ICmdTarget> target;
        ASSERT_EQ(loader->QueryInterface(IID_ICmdTarget, target.PutVoid()), S_OK);
        Sink events;
        const DWORD c1 = Advise(loader.Get(), IID_IDeviceLoaderEvents, events);
        const DWORD c2 = Advise(target.Get(), IID_ICmdTargetEvents, events);
        BSTR t = AllocBstr(c.target);
        target->SetTarget(t);
        SysFreeString(t);
        ASSERT_EQ(target->Connect(), S_OK);
        WaitFor(events, DISPID_OnConnectResult);
        // Loading is tried only after the connection reports 0.
        ASSERT_EQ(events.Last(DISPID_OnConnectResult)->args[0], "0");
        BSTR path = AllocBstr((dir / c.file).string());
        const HRESULT hr = loader->LoadFile(path, c.kind);
        SysFreeString(path);
        // A refused file fails LoadFile at once, so no done event is waited for; SUCCEEDED counts
        // any non-negative HRESULT as accepted.
        EXPECT_EQ(SUCCEEDED(hr), c.accepted);
        if (c.accepted) {
            WaitFor(events, DISPID_OnLoadDone);
            EXPECT_EQ(events.Last(DISPID_OnLoadDone)->args[0], c.result);
            EXPECT_TRUE(events.Has(DISPID_OnLoadProgress));
        }
        // StopLoad and Disconnect also run for refused cases, so every case ends in the same state
        // before unadvising.
        loader->StopLoad();
        target->Disconnect();
        Unadvise(loader.Get(), IID_IDeviceLoaderEvents, c1);
        Unadvise(target.Get(), IID_ICmdTargetEvents, c2);
    }
    // A serial port the fleet does not have: Connect fails, no event follows.
    ComPtr<ICmdTarget> serial;
    ASSERT_EQ(CreateByProgId(kProgIdOrlanSerial, IID_ICmdTarget, serial.PutVoid()), S_OK);
    BSTR t = AllocBstr("COM9");
    serial->SetTarget(t);
    SysFreeString(t);
    // Connect itself returns the failure, so there is no event to wait for.
    EXPECT_NE(serial->Connect(), S_OK);
}

} // namespace

int main(int argc, char** argv) {
    // The application object exists before any test and lasts until RUN_ALL_TESTS returns, which
    // the processEvents calls in WaitFor need.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
