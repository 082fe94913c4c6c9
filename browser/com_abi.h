// The component ABI shared by the plug-in, its hosts and the device-access
// components: status codes, GUIDs, the reference-counted interfaces, system
// strings and a small VARIANT. It is shaped like the Windows component model
// (same names, same codes, same slot order of every interface), so that a
// Windows build takes the system's headers instead of this one.
//
// Rules every side keeps:
//  - every interface call returns an HRESULT, and no exception leaves a call;
//  - an interface pointer handed out carries one reference for the receiver;
//  - system strings (BSTR) are length-prefixed UTF-16; an out string is
//    allocated by the callee and freed by the receiver with SysFreeString,
//    an in string stays the caller's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Scalars and status codes

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using MEMBERID = DISPID;
using BOOL = std::int32_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;

constexpr HRESULT MakeHresult(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008u);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000Bu);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000Eu);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHresult(0x8002802Bu);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHresult(0x80040200u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHresult(0x80040202u);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

#define STDMETHODCALLTYPE

// ---------------------------------------------------------------------------
// GUIDs

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace com_detail {
constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
// n hex digits at s[at], or a compile error in a constant expression.
constexpr std::uint32_t HexAt(const char* s, int at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = HexDigit(s[at + i]);
        if (d < 0)
            throw "not a hexadecimal digit"; // rejects a malformed constant at compile time
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}
} // namespace com_detail

// A GUID from its registry form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
consteval GUID GuidOf(const char (&s)[39]) {
    using com_detail::HexAt;
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "not a GUID in braces";
    GUID g{HexAt(s, 1, 8),
           static_cast<std::uint16_t>(HexAt(s, 10, 4)),
           static_cast<std::uint16_t>(HexAt(s, 15, 4)),
           {}};
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<std::uint8_t>(HexAt(s, at[i], 2));
    return g;
}

inline constexpr IID IID_IUnknown = GuidOf("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = GuidOf("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = GuidOf("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeInfo = GuidOf("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_NULL = GuidOf("{00000000-0000-0000-0000-000000000000}");
inline constexpr IID IID_IConnectionPointContainer =
    GuidOf("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = GuidOf("{B196B286-BAB4-101A-B69C-00AA00341D07}");

// ---------------------------------------------------------------------------
// System strings: a 32-bit byte count, the UTF-16 characters, a terminating
// zero. The BSTR points at the first character; a null BSTR is an empty text.

inline BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
    if (bytes > 0x7FFFFFF0u)
        return nullptr;
    auto* block =
        static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto count = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &count, sizeof count);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

inline BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

inline void SysFreeString(BSTR s) {
    if (s)
        std::free(reinterpret_cast<unsigned char*>(s) - sizeof(std::uint32_t));
}

inline UINT SysStringByteLen(BSTR s) {
    if (!s)
        return 0;
    std::uint32_t count;
    std::memcpy(&count, reinterpret_cast<unsigned char*>(s) - sizeof(std::uint32_t), sizeof count);
    return count;
}

inline UINT SysStringLen(BSTR s) {
    return static_cast<UINT>(SysStringByteLen(s) / sizeof(OLECHAR));
}

// ---------------------------------------------------------------------------
// VARIANT: the kinds the components exchange.

using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        std::int32_t lVal;
        BSTR bstrVal;
        SCODE scode;
        VARIANT_BOOL boolVal;
        std::int64_t llPad; // the size of the union does not depend on the kinds used
    };
};
using VARIANTARG = VARIANT;

inline void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof *v);
}

inline HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

// Frees what dest held, then makes it an independent copy of src. A kind this
// ABI does not know leaves dest empty.
inline HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_POINTER;
    if (dest == src)
        return S_OK;
    switch (src->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_ERROR:
    case VT_BOOL:
        VariantClear(dest);
        *dest = *src;
        return S_OK;
    case VT_BSTR: {
        BSTR copy = nullptr;
        if (src->bstrVal) {
            copy = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        VariantClear(dest);
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
        return S_OK;
    }
    default:
        VariantClear(dest);
        return DISP_E_BADVARTYPE;
    }
}

// ---------------------------------------------------------------------------
// Interfaces. Pure virtual classes without data or destructor: their tables
// hold the methods in declaration order, after those of the base.

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_UNKNOWN = -1;

// Arguments of an automation call, the last argument first.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};

// One member of a type description.
enum INVOKEKIND { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4 };
struct FUNCDESC {
    MEMBERID memid;
    INVOKEKIND invkind;
    short cParams; // parameters, the return value included
    short oVft;    // byte offset of the member in the interface's table
};

// The type description a dispatch interface hands out: the members of its
// interface with their names and dispatch ids. A reduced table of the
// system's type information interface: the members a host of this plug-in
// asks for.
struct ITypeInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFuncCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc,
                                                       DWORD* helpContext, BSTR* helpFile) = 0;
    virtual void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* desc) = 0;
};

struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                    LCID lcid, DISPID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                             DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                             UINT* argErr) = 0;
};

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumConnections(void** enumerator) = 0;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(void** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** cp) = 0;
};

// The exports of an in-process component library, looked up by name.
using PfnDllGetClassObject = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using PfnDllCanUnloadNow = HRESULT (*)();
using PfnDllRegisterServer = HRESULT (*)();
using PfnDllUnregisterServer = HRESULT (*)();
