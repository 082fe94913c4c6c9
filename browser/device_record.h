// One listed device of the browser and the plain rules around it: reading a
// record from its info object, the kind order of the image column, the
// selection summary and the texts the operations send.
#pragma once

#include "browser/com_util.h"
#include "browser/device_access.h"

#include <string>

namespace rt417 {

enum TDeviceKind { VexOSDevice = 0, FixedFirmwareServer = 1 };

// Row images, in the order of the image list.
enum TRowImage {
    riServer = 0,    // device server reachable by IP
    riServerHatched, // device server reachable only by MAC
    riVexOS,         // VexOS device
    riVexOSRunning,  // application state 2
    riVexOSStopped,  // application state 4
    riVexOSPaused,   // application state 5
    kRowImageCount
};

struct DeviceRecord {
    int DeviceKind = VexOSDevice;
    int RefreshId = 0;
    VARIANT_BOOL DirectReach = 0;
    ComPtr<IDispatch> Info; // IVexOSDeviceInfo or IServerDeviceInfo by kind
    std::string CommandProgId;
    std::string DeviceAddress;
    int AppState = 0;
    std::string FirmwareVersion, Mac, Ip;
    std::string Comment; // the text of the comment column
    int Image = riVexOS;
};

// Reads the record's fields from its info object and derives the command
// object, the device address, the comment and the row image.
void ReadDeviceInfo(DeviceRecord& r);

// Order of the image column: VexOS devices before servers; servers by
// DirectReach (as a signed number), VexOS devices by application state.
int CompareByKind(const DeviceRecord& a, const DeviceRecord& b);

// The status text for a selection of `vexos` VexOS devices and `servers`
// device servers.
std::string SelectionSummary(int vexos, int servers);

// "A<mac>/<password>/<new ip>"
std::string ChangeIpCommand(const std::string& loginAddress, const std::string& password,
                            const std::string& newIp);
// "<password>@<address>" (the password may be empty)
std::string LoginTarget(const std::string& password, const std::string& address);

} // namespace rt417
