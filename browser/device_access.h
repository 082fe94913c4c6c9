// The interfaces of the outside device-access components the browser drives:
// two refresh objects that find devices, the info objects of the devices they
// find, and the device objects that connect to one device and send commands
// or load files. Every interface is dual (after the seven IUnknown and
// IDispatch slots) except IDeviceRawCommand; slots this plug-in never calls
// are held by Unused* members so that the used ones keep their places.
// Events reach the plug-in's sink through IDispatch::Invoke with the DISPIDs
// below, on the thread of the browser window.
#pragma once

#include "browser/com_abi.h"

// The type library of the components' events.
// The target a connection object takes for "every device on the segment": the
// components send the command as a broadcast (Change IP, Change MAC).
inline constexpr const char* kBroadcastTarget = "255.255.255.255";

inline constexpr GUID LIBID_DeviceAccess = GuidOf("{EDD4E586-0DBA-4A9D-A87B-0B699395964F}");

inline constexpr IID IID_IUdpRefresh = GuidOf("{34BA7B52-4C96-49AE-9627-3ECD539B335B}");
inline constexpr IID IID_IUdpRefreshEvents = GuidOf("{954C4341-FD5B-4C32-BA64-0395B4F22C3A}");
inline constexpr IID IID_IVexOSDeviceInfo = GuidOf("{73D695B4-4838-4655-9D3D-8F5D539FF7A6}");
inline constexpr IID IID_IServerDeviceInfo = GuidOf("{82CE6173-DC04-42C7-A31C-581297AD99A6}");
inline constexpr IID IID_IDeviceCommand = GuidOf("{7CDDCF21-356E-4F94-9C21-519154E42E53}");
inline constexpr IID IID_IDeviceCommandEvents = GuidOf("{3D08A6CB-DB87-43FE-9A27-734515C46B1C}");
inline constexpr IID IID_IDeviceLoader = GuidOf("{4168252F-EB19-42E0-92C0-9D80EE55B9C1}");
inline constexpr IID IID_IDeviceLoaderEvents = GuidOf("{1FD8F394-5F03-4F46-AF7D-671565FBB00A}");
inline constexpr IID IID_ICmdTarget = GuidOf("{2A598238-DB4D-4DE9-BC69-DBE47CAC52DA}");
inline constexpr IID IID_ICmdTargetEvents = GuidOf("{1E29818D-5D00-4F49-A0C7-498D27B43F78}");
inline constexpr IID IID_IDeviceRawCommand = GuidOf("{537EB82F-583E-48E7-B5E2-254DBF3C1992}");

// ProgIDs of the components.
inline constexpr const char* kProgIdOrlanRefresh = "orlan.udprefresh";
inline constexpr const char* kProgIdVdsRefresh = "vds.udprefresh";
inline constexpr const char* kProgIdOrlanDevice = "orlan.udpdevice";
inline constexpr const char* kProgIdVdsDevice = "vds.udpdevice";
inline constexpr const char* kProgIdVdsBcastDevice = "vds.udpbcastdevice";
inline constexpr const char* kProgIdOrlanSerial = "orlan.serialdevice";
inline constexpr const char* kProgIdVdsSerialLoader = "vds.serialloader";

// Event DISPIDs.
inline constexpr DISPID DISPID_OnRefreshProgress = 215;
inline constexpr DISPID DISPID_OnRefreshDone = 216;
inline constexpr DISPID DISPID_OnDeviceGone = 218;
inline constexpr DISPID DISPID_OnDeviceSeen = 219;
inline constexpr DISPID DISPID_OnConnectResult = 155;
inline constexpr DISPID DISPID_OnStatusText = 156;
inline constexpr DISPID DISPID_OnLoadProgress = 193;
inline constexpr DISPID DISPID_OnLoadDone = 194;
inline constexpr DISPID DISPID_OnReply = 172;

// Result codes the events carry.
inline constexpr std::int32_t kConnectOk = 0;
inline constexpr std::int32_t kConnectPasswordRequired = 5;
inline constexpr std::int32_t kLoadOk = 0;
inline constexpr std::int32_t kLoadCancelled = 1223;

// File kinds of LoadFile.
inline constexpr std::int32_t kFileFirmware = 0;       // VexOS device or legacy serial loader
inline constexpr std::int32_t kFileApplication = 7;    // VexOS application
inline constexpr std::int32_t kFileServerFirmware = 8; // device-server firmware over the network

struct IUdpRefresh : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE StartRefresh() = 0;                                 // 7
    virtual HRESULT STDMETHODCALLTYPE StopRefresh() = 0;                                  // 8
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;                                      // 9
    virtual HRESULT STDMETHODCALLTYPE GetDevice(std::int32_t id, IDispatch** device) = 0; // 10
};

struct IVexOSDeviceInfo : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Mac(BSTR* mac) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE get_Ip(BSTR* ip) = 0;                   // 8
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;                          // 9
    virtual HRESULT STDMETHODCALLTYPE get_FirmwareVersion(BSTR* version) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE get_CommentText(BSTR* comment) = 0;     // 11
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;                         // 12
    virtual HRESULT STDMETHODCALLTYPE get_AppState(std::int32_t* state) = 0;  // 13
};

struct IServerDeviceInfo : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Mac(BSTR* mac) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE get_Ip(BSTR* ip) = 0;                      // 8
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;                             // 9
    virtual HRESULT STDMETHODCALLTYPE get_FirmwareVersion(BSTR* version) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE get_DirectReach(VARIANT_BOOL* direct) = 0; // 11
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;                            // 12
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;                            // 13
    virtual HRESULT STDMETHODCALLTYPE get_ServerText1(BSTR* text) = 0;           // 14
    virtual HRESULT STDMETHODCALLTYPE get_ServerText2(BSTR* text) = 0;           // 15
};

struct ICmdTarget : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SetTarget(BSTR target) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;              // 8
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;              // 9
    virtual HRESULT STDMETHODCALLTYPE Connect() = 0;              // 10
    virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;           // 11
};

struct IDeviceLoader : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE LoadFile(BSTR path, std::int32_t kind) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE StopLoad() = 0;                             // 8
};

struct IDeviceCommand : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;                                       // 7
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;                                       // 8
    virtual HRESULT STDMETHODCALLTYPE SendDeviceCommand(BSTR command, std::int32_t n) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE StopCommand() = 0;                                   // 10
};

struct IDeviceRawCommand : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SendRaw(BSTR command, std::int32_t n) = 0; // 3
};
