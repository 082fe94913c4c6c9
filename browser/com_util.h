// Helpers around the component ABI for our own code: UTF-8 <-> system string,
// an owning interface pointer, GUID text and the QueryInterface of an object
// with one interface. Header-only, so that the plug-in,
// the host and the device-access components share them without a library.
#pragma once

#include "browser/com_abi.h"
#include "core/text.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// UTF-16 of a UTF-8 text; a malformed byte becomes U+FFFD.
inline std::u16string Utf16Of(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
            n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            char32_t v = c & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
            bool ok = i + n <= s.size();
            for (std::size_t k = 1; ok && k < n; ++k) {
                const auto d = static_cast<unsigned char>(s[i + k]);
                ok = (d & 0xC0) == 0x80;
                v = (v << 6) | (d & 0x3Fu);
            }
            if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                n = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
inline std::string Utf8Of(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        klv::AppendUtf8(out, cp);
    }
    return out;
}

// A new system string holding a UTF-8 text (null when out of memory).
inline BSTR AllocBstr(std::string_view utf8) {
    const std::u16string w = Utf16Of(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// The text of a system string; the string stays the caller's.
inline std::string TextOf(BSTR s) {
    return s ? Utf8Of(std::u16string_view(s, SysStringLen(s))) : std::string();
}

// Takes an out string: its text, and the string freed.
inline std::string TakeText(BSTR s) {
    std::string text = TextOf(s);
    SysFreeString(s);
    return text;
}

// "{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}"
inline std::string GuidText(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

// The GUID of a registry text in braces, any letter case; nullopt otherwise.
inline std::optional<GUID> ParseGuid(std::string_view s) {
    if (s.size() != 38 || s[0] != '{' || s[37] != '}')
        return std::nullopt;
    for (int i : {9, 14, 19, 24})
        if (s[static_cast<std::size_t>(i)] != '-')
            return std::nullopt;
    auto hex = [&](int at, int n, std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < n; ++i) {
            const int d = com_detail::HexDigit(s[static_cast<std::size_t>(at + i)]);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    };
    GUID g{};
    std::uint32_t v = 0;
    if (!hex(1, 8, g.Data1))
        return std::nullopt;
    if (!hex(10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!hex(15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(at[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// An owning interface pointer: releases what it holds.
template <class T> class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr& o) : m_p(o.m_p) {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Takes over a reference the caller holds.
    static ComPtr Attach(T* p) {
        ComPtr c;
        c.m_p = p;
        return c;
    }
    void Reset() {
        if (auto* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out parameter: releases what is held, then hands out the slot.
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  private:
    T* m_p = nullptr;
};

// A VARIANT that clears itself.
struct TVariant : VARIANT {
    TVariant() { VariantInit(this); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;
    ~TVariant() { VariantClear(this); }

    static void SetText(VARIANT& v, std::string_view utf8) {
        VariantClear(&v);
        v.bstrVal = AllocBstr(utf8);
        v.vt = VT_BSTR;
    }
    static void SetInt(VARIANT& v, std::int32_t n) {
        VariantClear(&v);
        v.vt = VT_I4;
        v.lVal = n;
    }
};

// QueryInterface of an object with one interface (and IUnknown, and
// IDispatch where the interface is a dispatch one).
template <class I, class T>
HRESULT AnswerAs(T* self, REFIID riid, void** ppv, const IID& iid, bool dispatch) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == iid || (dispatch && riid == IID_IDispatch)) {
        *ppv = static_cast<I*>(self);
        self->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
