// librt417ui loaded as a host loads it (dlopen, the four exports): the class
// object, the library lock count, QueryInterface, aggregation, the properties,
// the dispatch side and DoModal on the offscreen window system.
#include <gtest/gtest.h>

#include "browser/activation.h"
#include "browser/com_util.h"
#include "browser/remembered_paths.h"
#include "browser/vex_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <filesystem>
#include <functional>

using namespace rt417;
namespace fs = std::filesystem;

namespace {

// Resolves the library and its four exports once. RTLD_NOW makes unresolved symbols fail the
// dlopen itself rather than a later call, and RTLD_LOCAL keeps the library's symbols out of the
// global namespace. When dlopen fails, the handle and every pointer stay null, which SetUp turns
// into a failure with the dlerror text.
struct Library {
    Library() {
        handle = ::dlopen(RT417UI_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        getClassObject =
            reinterpret_cast<PfnDllGetClassObject>(::dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<PfnDllCanUnloadNow>(::dlsym(handle, "DllCanUnloadNow"));
        registerServer =
            reinterpret_cast<PfnDllRegisterServer>(::dlsym(handle, "DllRegisterServer"));
        unregisterServer =
            reinterpret_cast<PfnDllUnregisterServer>(::dlsym(handle, "DllUnregisterServer"));
    }
    void* handle = nullptr;
    PfnDllGetClassObject getClassObject = nullptr;
    PfnDllCanUnloadNow canUnloadNow = nullptr;
    PfnDllRegisterServer registerServer = nullptr;
    PfnDllUnregisterServer unregisterServer = nullptr;
};

// The static is built on the first call, so the load happens in the first test's SetUp and is
// never retried or closed; a failed load therefore fails every test in SetUp.
Library& Lib() {
    static Library lib; // kept loaded, as a host keeps an in-process server
    return lib;
}

class Plugin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Lib().handle, nullptr) << ::dlerror();
        ASSERT_TRUE(Lib().getClassObject && Lib().canUnloadNow && Lib().registerServer &&
                    Lib().unregisterServer);
        // The directory name joins the process id and the test name, so each test, and each
        // concurrent run of the binary, gets its own registry file.
        m_dir = fs::temp_directory_path() /
                ("rt417ui-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // The registry variable is set before the class object is fetched, so whatever the library
        // reads or writes in its registry during this test goes to the test's own file.
        m_registry = m_dir / "registry.reg";
        ::setenv(kRegistryEnv, m_registry.c_str(), 1);
        ASSERT_EQ(
            Lib().getClassObject(CLSID_Rt417BrowseDlg, IID_IClassFactory, m_factory.PutVoid()),
            S_OK);
        // This check runs while m_factory is held, so a held class object alone must not keep the
        // library from unloading; only live objects and LockServer count.
        ASSERT_EQ(Lib().canUnloadNow(), S_OK) << "an earlier test left an object or a lock";
    }
    void TearDown() override {
        // The factory goes first so the unload check sees only what the test itself left behind.
        m_factory.Reset();
        EXPECT_EQ(Lib().canUnloadNow(), S_OK) << "every object ended";
        ::unsetenv(kRegistryEnv);
        fs::remove_all(m_dir);
    }
    // Asks for a plain, unaggregated object. EXPECT is used rather than ASSERT because gtest's
    // fatal assertions need a void function, so on failure the test goes on with a null pointer.
    ComPtr<IVexDialog> Create() {
        ComPtr<IVexDialog> dlg;
        EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_IVexDialog, dlg.PutVoid()), S_OK);
        return dlg;
    }

    fs::path m_dir, m_registry;
    ComPtr<IClassFactory> m_factory;
};

// An outer object that aggregates the dialog: counts its own references and
// the queries that reach it.
struct Outer final : IUnknown {
    // Starts at 1 for the test's own stack reference; Release never deletes, so the counts can be
    // read after the inner object lets go.
    ULONG refs = 1;
    int queries = 0;
    // Refuses every interface and clears the out pointer, so the test can count how many queries
    // the aggregated dialog forwards here.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        ++queries;
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

// Runs `act` on the modal window once it is shown, then returns.
void WhenModal(std::function<void(QWidget&)> act) {
    // A zero-delay timer fires only once an event loop runs, here the modal loop inside DoModal.
    // When no modal widget is active yet, the callback queues itself again, polling once per loop
    // turn. act is captured by value so it outlives the caller's frame.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            WhenModal(act); // not shown yet
            return;
        }
        act(*w);
    });
}

} // namespace

TEST_F(Plugin, ClassObjectIsOneForItsClassOnly) {
    ComPtr<IClassFactory> again;
    ASSERT_EQ(Lib().getClassObject(CLSID_Rt417BrowseDlg, IID_IClassFactory, again.PutVoid()), S_OK);
    EXPECT_EQ(again.Get(), m_factory.Get()) << "made once, kept for the library's life";
    // The out pointer is preset to a non-null value so the test can see that the refusal clears
    // it. The class id passed is an interface id, for which the library serves no class.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(Lib().getClassObject(IID_IVexDialog, IID_IClassFactory, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(Plugin, CanUnloadNowFollowsObjectsAndLocks) {
    // Two objects keep the library busy until the last of them ends; an AddRef and Release pair on
    // b must not end it early.
    ComPtr<IVexDialog> a = Create(), b = Create();
    EXPECT_EQ(Lib().canUnloadNow(), S_FALSE);
    a.Reset();
    EXPECT_EQ(Lib().canUnloadNow(), S_FALSE) << "one object still alive";
    b->AddRef();
    b->Release();
    b.Reset();
    EXPECT_EQ(Lib().canUnloadNow(), S_OK) << "after the last Release";
    // A lock holds the library with no object alive, and unlocking with zero releases it again.
    m_factory->LockServer(1);
    EXPECT_EQ(Lib().canUnloadNow(), S_FALSE);
    m_factory->LockServer(0);
    EXPECT_EQ(Lib().canUnloadNow(), S_OK);
}

TEST_F(Plugin, QueryInterfaceAnswersItsThreeInterfacesOnOnePointer) {
    ComPtr<IVexDialog> dlg = Create();
    ComPtr<IUnknown> unk;
    ComPtr<IDispatch> disp;
    ComPtr<IVexDialog> vex;
    ASSERT_EQ(dlg->QueryInterface(IID_IUnknown, unk.PutVoid()), S_OK);
    ASSERT_EQ(dlg->QueryInterface(IID_IDispatch, disp.PutVoid()), S_OK);
    ASSERT_EQ(unk->QueryInterface(IID_IVexDialog, vex.PutVoid()), S_OK);
    // All three interfaces come back at one address, so IVexDialog's table must begin with
    // IDispatch's and IUnknown's slots, with no separate table per interface.
    EXPECT_EQ(static_cast<void*>(unk.Get()), static_cast<void*>(dlg.Get()));
    EXPECT_EQ(static_cast<void*>(disp.Get()), static_cast<void*>(dlg.Get()));
    EXPECT_EQ(vex.Get(), dlg.Get());
    // The refused list mixes interfaces with a type-library id, which is not an interface at all;
    // each must leave the out pointer null.
    for (const IID& refused :
         {IID_IClassFactory, IID_IConnectionPointContainer, IID_ITypeInfo, LIBID_RT417UILib}) {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(dlg->QueryInterface(refused, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(dlg->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(Plugin, AggregationHandsOutTheInnerUnknownOnly) {
    Outer outer;
    void* p = reinterpret_cast<void*>(1);
    // An outer object may ask only for IUnknown. Any other interface is refused with nothing
    // created, which the unload check right after confirms.
    EXPECT_EQ(m_factory->CreateInstance(&outer, IID_IVexDialog, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Lib().canUnloadNow(), S_OK) << "nothing left of the refused object";

    ComPtr<IUnknown> inner;
    ASSERT_EQ(m_factory->CreateInstance(&outer, IID_IUnknown, inner.PutVoid()), S_OK);
    EXPECT_EQ(Lib().canUnloadNow(), S_FALSE) << "an aggregated object holds the library too";
    IVexDialog* dlg = nullptr;
    // The inner unknown answers the query itself but takes the reference on the outer object,
    // raising refs from 1 to 2.
    ASSERT_EQ(inner->QueryInterface(IID_IVexDialog, reinterpret_cast<void**>(&dlg)), S_OK);
    EXPECT_EQ(outer.refs, 2u) << "the interface's reference is the outer object's";
    // Queries on the interface go to the outer object, as they must.
    void* q = nullptr;
    // The result is ignored: the outer object refuses everything, so only the count of forwarded
    // queries matters.
    dlg->QueryInterface(IID_IDispatch, &q);
    EXPECT_EQ(outer.queries, 1);
    EXPECT_EQ(dlg->put_Flags(5), S_OK);
    // Releasing through the interface drops the outer count from 2 back to 1; the inner object
    // lives on until inner is reset.
    dlg->Release();
    EXPECT_EQ(outer.refs, 1u);
    inner.Reset();
    EXPECT_EQ(Lib().canUnloadNow(), S_OK);
}

TEST_F(Plugin, PropertiesKeepWhatIsSetAndOutputStartsEmpty) {
    ComPtr<IVexDialog> dlg = Create();
    std::int32_t flags = -1;
    EXPECT_EQ(dlg->get_Flags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
    // A value with high bits set shows that put_Flags keeps all 32 bits and checks nothing.
    EXPECT_EQ(dlg->put_Flags(0x7FFF0001), S_OK) << "stored without a test";
    dlg->get_Flags(&flags);
    EXPECT_EQ(flags, 0x7FFF0001);

    TVariant v;
    EXPECT_EQ(dlg->get_Input(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    {
        TVariant in;
        TVariant::SetText(in, "00-50-c2-00-00-01");
        EXPECT_EQ(dlg->put_Input(in), S_OK);
    } // the caller's VARIANT ends; the object holds its own copy
    // v is cleared before reuse because get_Input writes a fresh VARIANT into it.
    VariantClear(&v);
    EXPECT_EQ(dlg->get_Input(&v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(TextOf(v.bstrVal), "00-50-c2-00-00-01");
    VariantClear(&v);
    TVariant number;
    TVariant::SetInt(number, 42);
    // A number stays a number: the stored Input keeps VT_I4 and is not turned into text. v was
    // cleared just before, so the earlier text value is freed first.
    EXPECT_EQ(dlg->put_Input(number), S_OK);
    EXPECT_EQ(dlg->get_Input(&v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);

    TVariant out;
    EXPECT_EQ(dlg->get_Output(&out), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY);
    // Null out pointers are refused with E_POINTER rather than written through.
    EXPECT_EQ(dlg->get_Input(nullptr), E_POINTER);
    EXPECT_EQ(dlg->get_Output(nullptr), E_POINTER);
}

TEST_F(Plugin, InterfaceSlotsAreInTheirPublishedOrder) {
    ComPtr<IVexDialog> dlg = Create();
    // The host calls through the table: slot 7 get Flags, 8 put Flags, 11 get Output.
    void** table = *reinterpret_cast<void***>(dlg.Get());
    auto getFlags = reinterpret_cast<HRESULT (*)(IVexDialog*, std::int32_t*)>(table[7]);
    auto putFlags = reinterpret_cast<HRESULT (*)(IVexDialog*, std::int32_t)>(table[8]);
    auto getOutput = reinterpret_cast<HRESULT (*)(IVexDialog*, VARIANT*)>(table[11]);
    // The object is passed as the explicit first argument, the calling form the casts assume for a
    // member call through the table.
    EXPECT_EQ(putFlags(dlg.Get(), 1), S_OK);
    std::int32_t f = 0;
    EXPECT_EQ(getFlags(dlg.Get(), &f), S_OK);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(getOutput(dlg.Get(), nullptr), E_POINTER);
}

TEST_F(Plugin, DispatchAnswersFromTheTypeDescription) {
    ComPtr<IVexDialog> dlg = Create();
    UINT count = 0;
    EXPECT_EQ(dlg->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    const std::pair<const char16_t*, DISPID> names[] = {
        {u"Flags", 120}, {u"DoModal", 121}, {u"input", 122}, {u"OUTPUT", 123}};
    for (const auto& [name, id] : names) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID got = 0;
        EXPECT_EQ(dlg->GetIDsOfNames(IID_NULL, &n, 1, 0, &got), S_OK);
        EXPECT_EQ(got, id);
    }
    // A name the interface does not have is refused with DISP_E_UNKNOWNNAME.
    LPOLESTR unknown = const_cast<LPOLESTR>(u"Select");
    DISPID got = 0;
    EXPECT_EQ(dlg->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &got), DISP_E_UNKNOWNNAME);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dlg->GetTypeInfo(0, 0, info.Put()), S_OK);
    UINT funcs = 0;
    info->GetFuncCount(&funcs);
    ASSERT_EQ(funcs, 6u);
    // Listed in table order. Each member's oVft is its slot times the pointer size: entry 0 is
    // slot 7, at 56 bytes on a 64-bit build, and entry 5, DoModal, is slot 12, at 96.
    const std::pair<MEMBERID, INVOKEKIND> members[] = {
        {120, INVOKE_PROPERTYGET}, {120, INVOKE_PROPERTYPUT}, {122, INVOKE_PROPERTYGET},
        {122, INVOKE_PROPERTYPUT}, {123, INVOKE_PROPERTYGET}, {121, INVOKE_FUNC}};
    for (UINT i = 0; i < funcs; ++i) {
        FUNCDESC* d = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &d), S_OK);
        EXPECT_EQ(d->memid, members[i].first) << i;
        EXPECT_EQ(d->invkind, members[i].second) << i;
        EXPECT_EQ(d->oVft, static_cast<short>((7 + i) * sizeof(void*))) << i;
        info->ReleaseFuncDesc(d);
    }
    // Only index 0 exists, as GetTypeInfoCount reported one.
    EXPECT_EQ(dlg->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);

    // Late-bound put and get of Flags; Output has no put.
    TVariant arg;
    TVariant::SetInt(arg, 1);
    // A property put must name its single argument DISPID_PROPERTYPUT. The initializer fills
    // rgvarg, rgdispidNamedArgs, cArgs and cNamedArgs in that order.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&arg, &named, 1, 1};
    EXPECT_EQ(dlg->Invoke(120, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
              S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    TVariant result;
    EXPECT_EQ(dlg->Invoke(120, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1);
    // Output has no put entry, so a put on 123 fails as an unknown member, just like id 999, which
    // matches nothing.
    EXPECT_EQ(dlg->Invoke(123, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dlg->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(Plugin, DoModalEndsWithTwoAndLeavesOutputAlone) {
    struct Case {
        const char* name;
        std::int32_t flags;
        bool selectShown;
        std::function<void(QWidget&)> end;
    };
    const Case cases[] = {
        {"close box", 0, true, [](QWidget& w) { w.close(); }},
        {"Esc in standalone mode", RBDF_STANDALONE_MODE, false,
         [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Close button", 0, true,
         [](QWidget& w) { w.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); }},
    };
    // One object serves all three cases, so DoModal must work again after an earlier modal run has
    // ended.
    ComPtr<IVexDialog> dlg = Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->put_Flags(c.flags);
        QString caption;
        bool selectShown = false;
        // The timer is single-shot, so each case arms it again before DoModal. The lambda reads
        // the window while it is still shown and then ends it by the case's own route.
        WhenModal([&](QWidget& w) {
            caption = w.windowTitle();
            // The Select button is hidden only with the standalone flag; the other cases pass
            // flags 0 and expect it shown.
            selectShown = !w.findChild<QPushButton*>(QStringLiteral("btnSelect"))->isHidden();
            c.end(w);
        });
        std::int32_t result = 0;
        ASSERT_EQ(dlg->DoModal(&result), S_OK);
        // Every way of ending without a selection returns 2 and leaves Output empty.
        EXPECT_EQ(result, 2);
        EXPECT_EQ(caption, QStringLiteral("Scoutbox"));
        EXPECT_EQ(selectShown, c.selectShown);
        TVariant out;
        dlg->get_Output(&out);
        EXPECT_EQ(out.vt, VT_EMPTY);
    }
}

TEST_F(Plugin, ObjectSavesTheRememberedPathsItLoaded) {
    // The registry file is written before any object exists, so the object created next loads
    // these two paths.
    SaveRememberedPaths(m_registry, {"/fw/first.bin", ""});
    // Releasing the only reference at once ends the object, and its saved paths must then be in
    // the file when the store reads it.
    Create().Reset();
    TRegistryStore store;
    ASSERT_EQ(store.Load(m_registry), TRegistryOutcome::Ok);
    EXPECT_EQ(store.Value(kRememberedPathsKey, kFirmwarePathValue), "/fw/first.bin");
    EXPECT_EQ(store.Value(kRememberedPathsKey, kApplicationPathValue), "")
        << "an empty path is written as an empty value";
}

TEST_F(Plugin, RegistrationWritesTheLibrarysOwnPath) {
    // A second registration must succeed and still leave a single class key, so its writes replace
    // rather than add.
    ASSERT_EQ(Lib().registerServer(), S_OK);
    ASSERT_EQ(Lib().registerServer(), S_OK);
    TRegistryStore store;
    ASSERT_EQ(store.Load(m_registry), TRegistryOutcome::Ok);
    EXPECT_EQ(store.SubKeys("HKEY_CLASSES_ROOT\\CLSID").size(), 1u);
    // The server path is compared with the canonical path of the loaded library, so the test holds
    // even when RT417UI_PATH is relative or goes through a link.
    EXPECT_EQ(store.Value("HKEY_CLASSES_ROOT\\CLSID\\{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}"
                          "\\InprocServer32"),
              fs::canonical(RT417UI_PATH).string());
    EXPECT_EQ(
        store.Value("HKEY_CLASSES_ROOT\\TypeLib\\{1AA4122A-0EB2-4F64-AAF3-F8D7816CAD31}\\1.0"),
        "Vexo RT417 User Interface 1.0");

    // Created by ProgID, the road a host takes.
    ComPtr<IVexDialog> dlg;
    // CreateByProgId goes from the ProgID through the class key to the library path just written.
    EXPECT_EQ(CreateByProgId("Rt417ui.BrowseDlg", IID_IVexDialog, dlg.PutVoid()), S_OK);
    // Released before unregistering so TearDown's unload check finds no object left.
    dlg.Reset();

    // Unregistering removes this class's keys, its ProgID and its type library, but keeps the
    // shared CLSID key itself, now empty.
    ASSERT_EQ(Lib().unregisterServer(), S_OK);
    ASSERT_EQ(store.Load(m_registry), TRegistryOutcome::Ok);
    EXPECT_TRUE(store.KeyExists("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_TRUE(store.SubKeys("HKEY_CLASSES_ROOT\\CLSID").empty());
    EXPECT_FALSE(store.KeyExists("HKEY_CLASSES_ROOT\\Rt417ui.BrowseDlg"));
    EXPECT_FALSE(
        store.KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\{1AA4122A-0EB2-4F64-AAF3-F8D7816CAD31}"));
}
