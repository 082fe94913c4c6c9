/*
 * Describes the IVexDialog interface from the kVexDialogMembers table and supplies the
 * registration records of the class and its type library. A single static TVexDialogTypeInfo
 * answers ITypeInfo queries: function descriptors, name-to-id lookups through VexDialogDispId,
 * names and documentation, each found by index or MEMBERID in that table. Rt417UiTypeLib and
 * Rt417BrowseDlgClass return the data that the register and unregister exports write and remove.
 */
#include "browser/type_library.h"

#include "browser/com_util.h"
#include "browser/vex_dialog.h"

namespace rt417 {

namespace {

// Compares code unit by code unit, folding only ASCII letters; each byte of b stands for one unit,
// so names must have the same length in units to match.
bool SameName(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(a[i]) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

const TMemberDesc* MemberById(MEMBERID id) {
    for (const auto& m : kVexDialogMembers)
        if (m.Id == id)
            return &m;
    return nullptr;
}

class TVexDialogTypeInfo final : public ITypeInfo {
  public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The object is one static instance, so the counts are fixed and Release never frees it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetFuncCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<UINT>(std::size(kVexDialogMembers));
        return S_OK;
    }
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
        if (!desc)
            return E_POINTER;
        *desc = nullptr;
        if (index >= std::size(kVexDialogMembers))
            return TYPE_E_ELEMENTNOTFOUND;
        const TMemberDesc& m = kVexDialogMembers[index];
        // Allocated on each call; the caller hands each descriptor back to ReleaseFuncDesc, which
        // deletes it.
        auto* d = new (std::nothrow) FUNCDESC;
        if (!d)
            return E_OUTOFMEMORY;
        // Member slots count from 1 after seven earlier table entries, and the offset is in bytes:
        // on a 64-bit build slot 1 gives (7 + 1 - 1) * 8 = 56 and slot 2 gives 64.
        constexpr short kFirstSlot = 7;
        *d = {m.Id, m.Kind, m.Params,
              static_cast<short>((kFirstSlot + m.Slot - 1) * static_cast<int>(sizeof(void*)))};
        *desc = d;
        return S_OK;
    }
    void ReleaseFuncDesc(FUNCDESC* desc) override { delete desc; }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (!names || !ids)
            return E_POINTER;
        HRESULT hr = S_OK;
        // A failing name gets DISPID_UNKNOWN and the loop goes on, so every element of ids is
        // filled.
        for (UINT i = 0; i < count; ++i) {
            // Only the member itself has an id here; argument names have none.
            if (i > 0 || FAILED(VexDialogDispId(names[i] ? names[i] : u"", &ids[i]))) {
                ids[i] = DISPID_UNKNOWN;
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
        if (!names || !count)
            return E_POINTER;
        *count = 0;
        const TMemberDesc* m = MemberById(id);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        // With no room for names the member still counts as found, and count stays 0.
        if (max == 0)
            return S_OK;
        names[0] = AllocBstr(m->Name);
        // count stays 0 when the allocation fails.
        if (!names[0])
            return E_OUTOFMEMORY;
        *count = 1;
        return S_OK;
    }
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        // The interface itself answers for MEMBERID -1.
        const TMemberDesc* m = id == DISPID_UNKNOWN ? nullptr : MemberById(id);
        if (id != DISPID_UNKNOWN && !m)
            return TYPE_E_ELEMENTNOTFOUND;
        if (name)
            *name = AllocBstr(m ? m->Name : "IVexDialog");
        // A null out-pointer skips that part; a member has no doc string, while the interface gets
        // its help text.
        if (doc)
            *doc = m ? nullptr : AllocBstr("IVexDialog Interface");
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }
};

} // namespace

// Matching ignores ASCII case; an unknown name sets *id to DISPID_UNKNOWN as well as returning
// DISP_E_UNKNOWNNAME.
HRESULT VexDialogDispId(std::u16string_view name, DISPID* id) {
    if (!id)
        return E_POINTER;
    for (const auto& m : kVexDialogMembers)
        if (SameName(name, m.Name)) {
            *id = m.Id;
            return S_OK;
        }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

ITypeInfo* VexDialogTypeInfo() {
    // A function-local static is built on the first call and shared by every caller for the life
    // of the library.
    static TVexDialogTypeInfo info;
    return &info;
}

TTypeLibEntry Rt417UiTypeLib() {
    return {
        LIBID_RT417UILib, kTypeLibVersion, kTypeLibHelpString, {{IID_IVexDialog, "IVexDialog"}}};
}

TClassEntry Rt417BrowseDlgClass() {
    return {CLSID_Rt417BrowseDlg,
            "Rt417BrowseDlg Class",
            "Rt417ui.BrowseDlg.1",
            "Rt417ui.BrowseDlg",
            "Apartment",
            GuidText(LIBID_RT417UILib),
            true};
}

} // namespace rt417
