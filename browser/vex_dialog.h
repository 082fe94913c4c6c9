// The plug-in's published identity: the class Rt417BrowseDlg, its dual
// interface IVexDialog and the type library RT417UILib that describes both.
#pragma once

#include "browser/com_abi.h"

inline constexpr CLSID CLSID_Rt417BrowseDlg = GuidOf("{44679E5D-ABE5-49AB-9F98-DE0FE160EBDF}");
inline constexpr IID IID_IVexDialog = GuidOf("{4A5FC17D-7ADC-4DD3-8173-2815888EDCED}");
inline constexpr GUID LIBID_RT417UILib = GuidOf("{1AA4122A-0EB2-4F64-AAF3-F8D7816CAD31}");
inline constexpr GUID GUID_RT417_BROWSE_DLG_FLAGS =
    GuidOf("{C02C51FD-BA7C-4042-82BE-0D1DE00872B3}");

// RT417_BROWSE_DLG_FLAGS
inline constexpr std::int32_t RBDF_STANDALONE_MODE = 1;

// Dispatch ids of the members of IVexDialog.
inline constexpr DISPID DISPID_Flags = 120;
inline constexpr DISPID DISPID_DoModal = 121;
inline constexpr DISPID DISPID_Input = 122;
inline constexpr DISPID DISPID_Output = 123;

// Modal results of DoModal.
inline constexpr std::int32_t kModalSelected = 1;
inline constexpr std::int32_t kModalClosed = 2;
inline constexpr std::int32_t kModalNoWindow = -1;

// The dual interface: its members follow the seven slots of IUnknown and
// IDispatch in this order.
struct IVexDialog : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Flags(std::int32_t* pnFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Flags(std::int32_t nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Input(VARIANT* pInput) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Input(VARIANT input) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Output(VARIANT* pOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoModal(std::int32_t* pnModalResult) = 0;
};
