/*
 * Finds the serial devices of a /dev folder and turns them into COM-named entries for the port
 * chooser. ScanSerialDevices collects ttyUSB, ttyACM and ttyS nodes, sorts them, and drops
 * on-board ports whose UART type the kernel reports as unknown. It then hands both lists to
 * klv::ComPortMap with the user's entries added. PortEntriesOf labels each mapped device, and
 * ComPortsOnly filters the entries and cuts their texts. EnumerateSerialPorts runs this chain on
 * /dev and KLV_COM_MAP, and PreselectedPort picks the row shown first.
 */
#include "browser/serial_ports.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rt417 {

namespace {

// Folds only ASCII letters, so "com3" matches "COM3".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// An on-board port whose UART the kernel does not know is a placeholder; a
// port that cannot be opened is kept (it may be busy).
bool IsPhantomSerial(const std::filesystem::path& device) {
    // O_NONBLOCK keeps open from waiting on modem lines, and O_NOCTTY stops the port from becoming
    // the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    // A failing ioctl also counts as not phantom, so the port is kept.
    const bool phantom = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    ::close(fd);
    return phantom;
}

std::string Cut(std::string s) {
    // Leaves room for the terminating zero: a text of 300 characters becomes 259, and so does a
    // text of 260.
    if (s.size() >= kMaxPortText)
        s.resize(kMaxPortText - 1);
    return s;
}

} // namespace

klv::ComPortMap ScanSerialDevices(const std::filesystem::path& devDir,
                                  std::string_view userEntries) {
    struct Found {
        std::string prefix;
        int number;
        std::filesystem::path path;
    };
    std::vector<Found> usb, onboard;
    std::error_code ec;
    // The error_code overload makes a folder that cannot be read yield no devices instead of
    // throwing.
    for (const auto& e : std::filesystem::directory_iterator(devDir, ec)) {
        const std::string name = e.path().filename().string();
        for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
            const std::string_view p(prefix);
            // A name qualifies only as a prefix followed by one or more digits, so "ttyUSB" alone
            // and "ttyUSB0.lock" are skipped.
            if (name.compare(0, p.size(), p) != 0 || name.size() == p.size() ||
                name.find_first_not_of("0123456789", p.size()) != std::string::npos)
                continue;
            Found f{std::string(p), std::atoi(name.c_str() + p.size()), e.path()};
            (p == "ttyS" ? onboard : usb).push_back(std::move(f));
        }
    }
    // ttyUSB2 before ttyUSB10: by prefix, then by number.
    auto order = [](const Found& a, const Found& b) {
        return std::tie(a.prefix, a.number) < std::tie(b.prefix, b.number);
    };
    std::sort(usb.begin(), usb.end(), order);
    std::sort(onboard.begin(), onboard.end(), order);
    std::vector<std::string> usbPaths, onboardPaths;
    for (const auto& f : usb)
        usbPaths.push_back(f.path.string());
    for (const auto& f : onboard)
        if (!IsPhantomSerial(f.path))
            onboardPaths.push_back(f.path.string());
    klv::ComPortMap map = klv::ComPortMap::FromDevices(usbPaths, onboardPaths);
    map.AddUserEntries(userEntries); // an entry it cannot read is skipped
    return map;
}

std::vector<SerialPortEntry> PortEntriesOf(const klv::ComPortMap& map) {
    std::vector<SerialPortEntry> out;
    for (const auto& [n, device] : map.Entries()) {
        // The port name uses the map's number, not the digits in the device name.
        const std::string port = "COM" + std::to_string(n);
        const std::string file = std::filesystem::path(device).filename().string();
        // rfind(prefix, 0) tests only for the prefix at the start. For example, /dev/ttyACM0
        // mapped to 5 gives "USB serial adapter ttyACM0 (COM5)".
        const bool usbAdapter = file.rfind("ttyUSB", 0) == 0 || file.rfind("ttyACM", 0) == 0;
        const bool onboard = file.rfind("ttyS", 0) == 0;
        std::string description = usbAdapter ? "USB serial adapter"
                                  : onboard  ? "Communications Port"
                                             : "Serial device";
        out.push_back({port, description + " " + file + " (" + port + ")", description});
    }
    return out;
}

std::vector<SerialPortEntry> ComPortsOnly(const std::vector<SerialPortEntry>& found) {
    std::vector<SerialPortEntry> out;
    for (const auto& e : found) {
        // Names shorter than three characters cannot start with COM, and they are skipped before
        // substr is called.
        if (e.PortName.size() < 3 ||
            !SameIgnoringCase(std::string_view(e.PortName).substr(0, 3), "COM"))
            continue;
        out.push_back({Cut(e.PortName), Cut(e.FriendlyName), Cut(e.Description)});
    }
    return out;
}

std::vector<SerialPortEntry> EnumerateSerialPorts() {
    const char* user = std::getenv("KLV_COM_MAP");
    // An unset KLV_COM_MAP is read as no user entries.
    return ComPortsOnly(PortEntriesOf(ScanSerialDevices("/dev", user ? user : "")));
}

int PreselectedPort(const std::vector<SerialPortEntry>& entries, std::string_view preselected) {
    if (preselected.empty())
        return entries.empty() ? -1 : 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameIgnoringCase(entries[i].PortName, preselected))
            return static_cast<int>(i);
    return -1;
}

} // namespace rt417
