/*
 * Implements the dialog component as an object with two faces. Its own IUnknown (TInner) holds the
 * reference count and answers interface queries, while the IVexDialog face forwards all three
 * IUnknown calls to the controlling unknown, which is the outer object when aggregated. Property
 * accessors and DoModal work on a TBrowseDlgState that is filled with remembered paths on
 * construction and saved on destruction. Invoke maps dispatch calls onto those accessors. A single
 * factory, made on the first BrowseDlgClassObject call, creates the objects; both live objects and
 * LockServer calls move the library lock count that LibraryCanUnloadNow reads.
 */
#include "browser/browse_dlg.h"

#include "browser/com_util.h"
#include "browser/type_library.h"
#include "browser/vex_dialog.h"

#include <new>

namespace rt417 {

// A function-local static, so the counter exists before any object or factory touches it, whatever
// the order of static initialisation.
std::atomic<long>& LibraryLocks() {
    static std::atomic<long> locks{0};
    return locks;
}

// S_FALSE while any object lives or any LockServer(TRUE) is still unmatched.
HRESULT LibraryCanUnloadNow() {
    return LibraryLocks().load() == 0 ? S_OK : S_FALSE;
}

namespace {

class TBrowseDlg final : public IVexDialog {
  public:
    // m_outer points at m_inner when there is no aggregation, so every forwarded call reaches the
    // object's own count. m_refs starts at zero; the factory's AddRef brings it to one. Each new
    // object starts from the paths last saved.
    TBrowseDlg(IUnknown* outer, TWindowRunner runner)
        : m_outer(outer ? outer : &m_inner), m_run(std::move(runner)) {
        // TInner reaches the object only through Self, which is set here before any call can reach
        // it.
        m_inner.Self = this;
        ++LibraryLocks();
        m_state.Paths = LoadRememberedPaths(TRegistryStore::DefaultPath());
    }
    TBrowseDlg(const TBrowseDlg&) = delete;
    TBrowseDlg& operator=(const TBrowseDlg&) = delete;
    // Runs from the last Release of the inner unknown. It saves the paths even when no window was
    // shown, then drops the library lock taken in the constructor.
    ~TBrowseDlg() {
        SaveRememberedPaths(TRegistryStore::DefaultPath(), m_state.Paths);
        --LibraryLocks();
    }

    // The non-delegating unknown: the factory works through it, and an aggregating outer object
    // holds it.
    IUnknown* Inner() { return &m_inner; }

    // IUnknown: delegates to the controlling unknown (the outer object when
    // aggregated, else the object's own).
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Forwarding through m_outer means an aggregated object answers queries for the outer
        // object's interfaces too.
        return m_outer->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_outer->AddRef(); }
    ULONG Release() override { return m_outer->Release(); }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override {
        // Exactly one type description, which GetTypeInfo serves at index 0.
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    // Hands out the shared type description with one added reference that the caller releases.
    // Only index 0 exists.
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        *info = VexDialogTypeInfo();
        (*info)->AddRef();
        return S_OK;
    }
    // The type description resolves names, so the DISPIDs it gives are the ones Invoke switches
    // on.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return VexDialogTypeInfo()->GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT* argErr) override;

    // IVexDialog
    HRESULT get_Flags(std::int32_t* pnFlags) override {
        if (!pnFlags)
            return E_POINTER;
        *pnFlags = m_state.Flags;
        return S_OK;
    }
    // Any value is accepted and stored. The engine reads bits from it, such as
    // RBDF_STANDALONE_MODE.
    HRESULT put_Flags(std::int32_t nFlags) override {
        m_state.Flags = nFlags;
        return S_OK;
    }
    HRESULT get_Input(VARIANT* pInput) override { return CopyOut(m_state.Input, pInput); }
    // VariantCopy frees the old Input before copying, so the object keeps its own copy and the
    // caller still owns `input`.
    HRESULT put_Input(VARIANT input) override { return VariantCopy(&m_state.Input, &input); }
    HRESULT get_Output(VARIANT* pOutput) override { return CopyOut(m_state.Output, pOutput); }
    // Answers S_OK whenever pnModalResult is given. The outcome is in *pnModalResult:
    // kModalNoWindow for a refused, missing or throwing window, otherwise the runner's end code.
    HRESULT DoModal(std::int32_t* pnModalResult) override {
        if (!pnModalResult)
            return E_POINTER;
        // A second window of the same object while one is open would share
        // its state; the host gets "no window" instead.
        if (m_inModal || !m_run) {
            *pnModalResult = kModalNoWindow;
            return S_OK;
        }
        // The host may release its last reference from an event handled
        // inside the window's loop: the object outlives the window.
        AddRef();
        // Set before the runner starts, so a DoModal re-entered from inside the window's loop
        // takes the early return.
        m_inModal = true;
        int result = kModalNoWindow;
        try {
            result = m_run(m_state);
        } catch (...) {
            result = kModalNoWindow;
        }
        m_inModal = false;
        *pnModalResult = result;
        // This may be the last reference and destroy the object, so nothing after it touches a
        // member.
        Release();
        return S_OK;
    }

  private:
    // The object's own IUnknown: the one that counts and answers for all.
    struct TInner final : IUnknown {
        // Set by the owning object's constructor; TInner has no state of its own.
        TBrowseDlg* Self = nullptr;
        // The only place interface identity is decided. IDispatch and IVexDialog both map to the
        // same vtable.
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv)
                return E_POINTER;
            if (riid == IID_IUnknown) {
                // Aggregated, the outer object holds this one; alone, the
                // object has one identity on all three interfaces.
                *ppv = Self->m_outer == this
                           ? static_cast<IUnknown*>(static_cast<IVexDialog*>(Self))
                           : static_cast<IUnknown*>(this);
            } else if (riid == IID_IDispatch || riid == IID_IVexDialog) {
                *ppv = static_cast<IVexDialog*>(Self);
            } else {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            // AddRef through the answered pointer. For IVexDialog this goes via m_outer, so a
            // query on an aggregated object raises the outer object's count.
            static_cast<IUnknown*>(*ppv)->AddRef();
            return S_OK;
        }
        // The count lives in TBrowseDlg, so the inner unknown and the forwarding face change one
        // number. Release deletes the whole object at zero.
        ULONG AddRef() override { return ++Self->m_refs; }
        ULONG Release() override {
            const ULONG n = --Self->m_refs;
            if (n == 0)
                delete Self;
            return n;
        }
    };

    // A failed copy still answers S_OK and carries the failure as a VT_ERROR value with that
    // HRESULT in scode, so a script caller gets a value rather than an error.
    static HRESULT CopyOut(const VARIANT& field, VARIANT* out) {
        if (!out)
            return E_POINTER;
        VariantInit(out);
        const HRESULT hr = VariantCopy(out, &field);
        if (FAILED(hr)) {
            out->vt = VT_ERROR;
            out->scode = hr;
        }
        return S_OK;
    }

    // Declared first among the data members; Self is set in the constructor body.
    TInner m_inner;
    // Never null: it is either the aggregating object or m_inner.
    IUnknown* m_outer;
    std::atomic<ULONG> m_refs{0};
    TWindowRunner m_run;
    TBrowseDlgState m_state;
    bool m_inModal = false;
};

// The one argument of a property put, by position or named DISPID_PROPERTYPUT.
const VARIANT* PutArgument(const DISPPARAMS* params) {
    // Anything other than exactly one argument is refused. Named-argument entries are not
    // examined.
    if (!params || params->cArgs != 1 || !params->rgvarg)
        return nullptr;
    return &params->rgvarg[0];
}

// PROPERTYPUT wins when it is set together with GET or METHOD. A call with neither flag gets
// DISP_E_MEMBERNOTFOUND without arguments and DISP_E_BADPARAMCOUNT with them. A null result is
// allowed: getters still succeed without writing one.
HRESULT TBrowseDlg::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT* argErr) {
    const bool get = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    const UINT args = params ? params->cArgs : 0;
    // Cleared first, so every early return leaves a valid empty VARIANT.
    if (result)
        VariantInit(result);
    switch (id) {
    case DISPID_Flags:
        if (put) {
            const VARIANT* v = PutArgument(params);
            if (!v)
                return DISP_E_BADPARAMCOUNT;
            // Only VT_I4 is taken, with no conversion; argErr 0 points at the single argument.
            if (v->vt != VT_I4) {
                if (argErr)
                    *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            return put_Flags(v->lVal);
        }
        if (get && args == 0) {
            std::int32_t f = 0;
            get_Flags(&f);
            if (result) {
                result->vt = VT_I4;
                result->lVal = f;
            }
            return S_OK;
        }
        // A get with arguments, or a call with neither flag, ends here.
        return args ? DISP_E_BADPARAMCOUNT : DISP_E_MEMBERNOTFOUND;
    case DISPID_Input:
        if (put) {
            const VARIANT* v = PutArgument(params);
            // Any VARIANT type is accepted for Input and copied as is.
            return v ? put_Input(*v) : DISP_E_BADPARAMCOUNT;
        }
        if (get && args == 0)
            return result ? get_Input(result) : S_OK;
        return args ? DISP_E_BADPARAMCOUNT : DISP_E_MEMBERNOTFOUND;
    case DISPID_Output:
        if (put)
            return DISP_E_MEMBERNOTFOUND; // Output has no put accessor
        if (get && args == 0)
            return result ? get_Output(result) : S_OK;
        return args ? DISP_E_BADPARAMCOUNT : DISP_E_MEMBERNOTFOUND;
    // Callable as a method or as a property get, without arguments. The modal end code comes back
    // as VT_I4 even when the window was refused.
    case DISPID_DoModal:
        if (put || !get)
            return DISP_E_MEMBERNOTFOUND;
        if (args != 0)
            return DISP_E_BADPARAMCOUNT;
        {
            std::int32_t r = 0;
            const HRESULT hr = DoModal(&r);
            if (SUCCEEDED(hr) && result) {
                result->vt = VT_I4;
                result->lVal = r;
            }
            return hr;
        }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

class TBrowseDlgFactory final : public IClassFactory {
  public:
    // Keeps the runner given to the first BrowseDlgClassObject call; every object gets its own
    // copy of it.
    explicit TBrowseDlgFactory(TWindowRunner runner) : m_run(std::move(runner)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerAs<IClassFactory>(this, riid, ppv, IID_IClassFactory, false);
    }
    // Kept for the library's life: references do not end it.
    ULONG AddRef() override { return 2; }
    // Together with AddRef returning constant counts, this makes the factory's lifetime
    // independent of how callers count it.
    ULONG Release() override { return 1; }

    // Aggregation is allowed only when the inner IUnknown is asked for. The temporary AddRef takes
    // the new object from zero to one. The query adds the caller's reference, and the balancing
    // Release destroys the object if the query failed.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        TBrowseDlg* object = nullptr;
        try {
            object = new TBrowseDlg(outer, m_run);
        } catch (...) {
            return E_OUTOFMEMORY; // nothing crosses the component boundary
        }
        IUnknown* inner = object->Inner();
        inner->AddRef();
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        inner->Release(); // a failed query ends the half-built object here
        return hr;
    }
    // Each LockServer(TRUE) has to be matched by a LockServer(FALSE) before LibraryCanUnloadNow
    // can answer S_OK.
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ++LibraryLocks();
        else
            --LibraryLocks();
        return S_OK;
    }

  private:
    TWindowRunner m_run;
};

} // namespace

// A wrong CLSID is refused before the factory is built, so the runner that sticks is the one from
// the first call with the right CLSID.
HRESULT BrowseDlgClassObject(REFCLSID clsid, REFIID riid, void** ppv, const TWindowRunner& runner) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_Rt417BrowseDlg))
        return CLASS_E_CLASSNOTAVAILABLE;
    static TBrowseDlgFactory factory(runner);
    return factory.QueryInterface(riid, ppv);
}

} // namespace rt417
