/*
 * Fills a DeviceRecord from the component info object it holds, orders records, and builds display
 * and command texts. ReadDeviceInfo asks r.Info for the VexOS or the server info interface by
 * DeviceKind, reads each property through Get, then derives the address, command ProgID and image
 * from what it read. The other functions only combine their arguments.
 */
#include "browser/device_record.h"

namespace rt417 {

namespace {

// Calls the getter through a member pointer; a failed call gives an empty text, and TakeText frees
// the out string.
template <class I, class Getter> std::string Get(I* info, Getter g) {
    BSTR s = nullptr;
    if (FAILED((info->*g)(&s)))
        return {};
    return TakeText(s);
}

} // namespace

void ReadDeviceInfo(DeviceRecord& r) {
    if (r.DeviceKind == VexOSDevice) {
        ComPtr<IVexOSDeviceInfo> info;
        // A null Info or a failed QueryInterface leaves the record unchanged.
        if (!r.Info || FAILED(r.Info->QueryInterface(IID_IVexOSDeviceInfo, info.PutVoid())))
            return;
        std::int32_t state = 0;
        // When the getter fails, AppState keeps its previous value, which still picks the image
        // below.
        if (SUCCEEDED(info->get_AppState(&state)))
            r.AppState = state;
        r.Mac = Get(info.Get(), &IVexOSDeviceInfo::get_Mac);
        r.Ip = Get(info.Get(), &IVexOSDeviceInfo::get_Ip);
        r.FirmwareVersion = Get(info.Get(), &IVexOSDeviceInfo::get_FirmwareVersion);
        r.Comment = Get(info.Get(), &IVexOSDeviceInfo::get_CommentText);
        // VexOS devices are addressed by MAC, e.g. AppState 4 gives riVexOSStopped.
        r.DeviceAddress = r.Mac;
        r.CommandProgId = kProgIdOrlanDevice;
        r.Image = r.AppState == 2   ? riVexOSRunning
                  : r.AppState == 4 ? riVexOSStopped
                  : r.AppState == 5 ? riVexOSPaused
                                    : riVexOS;
        return;
    }
    ComPtr<IServerDeviceInfo> info;
    if (!r.Info || FAILED(r.Info->QueryInterface(IID_IServerDeviceInfo, info.PutVoid())))
        return;
    r.Mac = Get(info.Get(), &IServerDeviceInfo::get_Mac);
    r.Ip = Get(info.Get(), &IServerDeviceInfo::get_Ip);
    VARIANT_BOOL direct = 0;
    if (SUCCEEDED(info->get_DirectReach(&direct)))
        r.DirectReach = direct;
    r.FirmwareVersion = Get(info.Get(), &IServerDeviceInfo::get_FirmwareVersion);
    // Both texts empty still gives "/".
    r.Comment = Get(info.Get(), &IServerDeviceInfo::get_ServerText1) + "/" +
                Get(info.Get(), &IServerDeviceInfo::get_ServerText2);
    // A directly reachable server is addressed by IP through the unicast ProgID; otherwise by MAC
    // through the broadcast ProgID.
    if (r.DirectReach) {
        r.CommandProgId = kProgIdVdsDevice;
        r.DeviceAddress = r.Ip;
        r.Image = riServer;
    } else {
        r.CommandProgId = kProgIdVdsBcastDevice;
        r.DeviceAddress = r.Mac;
        r.Image = riServerHatched;
    }
}

int CompareByKind(const DeviceRecord& a, const DeviceRecord& b) {
    if (a.DeviceKind != b.DeviceKind)
        return a.DeviceKind < b.DeviceKind ? -1 : 1;
    // Within one kind, servers order by DirectReach and the rest by AppState, e.g. AppState 2
    // before 4.
    const int ka = a.DeviceKind == FixedFirmwareServer ? a.DirectReach : a.AppState;
    const int kb = b.DeviceKind == FixedFirmwareServer ? b.DirectReach : b.AppState;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

std::string SelectionSummary(int vexos, int servers) {
    const int total = vexos + servers;
    if (total == 0)
        return "No devices selected";
    if (total == 1)
        return vexos ? "This is a programmable VexOS Device."
                     : "This is a \"fixed firmware\" Device Server. This Device is not "
                       "programmable.";
    if (vexos == 0)
        return std::to_string(servers) + " \"fixed firmware\" Device Servers selected";
    if (servers == 0)
        return std::to_string(vexos) + " VexOS Devices selected";
    // E.g. 2 and 3 gives "5 devices selected (2 VexOS Devices, 3 ...)".
    return std::to_string(total) + " devices selected (" + std::to_string(vexos) +
           " VexOS Devices, " + std::to_string(servers) + " \"fixed firmware\" Device Servers)";
}

std::string ChangeIpCommand(const std::string& loginAddress, const std::string& password,
                            const std::string& newIp) {
    return "A" + loginAddress + "/" + password + "/" + newIp;
}

std::string LoginTarget(const std::string& password, const std::string& address) {
    return password + "@" + address;
}

} // namespace rt417
