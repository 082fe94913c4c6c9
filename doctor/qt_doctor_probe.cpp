/*
 * Gathers the doctor's facts from this machine: IPv4 interfaces from Qt, and serial devices from
 * the COM map checked through sysfs, stat, the group database and a trial open. Probe starts the
 * filter tools, sends discovery per target, a request to each known address and a read on each
 * free serial device. It then waits in a local event loop for the plan's window while readyRead
 * handlers fill the results. Afterwards the ports close, tools still running are killed, and the
 * output of tools that exited with code 0 is appended to m_rules.
 */
#include "doctor/qt_doctor_probe.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTimer>
#include <QUdpSocket>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/serial_access.h"

namespace klv {

namespace {

namespace fs = std::filesystem;

// A datagram of exactly this length is taken as a discovery answer; its characters 1 to 23 are the
// MAC text, as in "002.075.076.000.000.001".
constexpr std::size_t kDiscoveryAnswerLength = 26;

// Returns an empty string when the file is missing or empty; callers compare against that.
std::string ReadFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

// Falls back to the number as text, e.g. "1001", when the group database has no entry for it.
std::string GroupName(unsigned gid) {
    if (const group* gr = ::getgrgid(gid))
        return gr->gr_name;
    return std::to_string(gid);
}

// Driver, USB ids and whether an on-board port has a UART, from sysfs.
void SysfsFacts(const std::string& sysTtyDir, const std::string& name, TSerialDevice& d) {
    std::error_code ec;
    const fs::path tty = fs::path(sysTtyDir) / name;
    // Without a sysfs tty entry, the driver and USB ids stay empty and the access stays unchanged.
    if (!fs::exists(tty, ec))
        return;
    // The serial core puts port and controller devices of its own between
    // the tty and the hardware's driver (serial8250): look past them.
    for (fs::path dev = fs::canonical(tty / "device", ec);
         !ec && !dev.empty() && dev != dev.root_path(); dev = dev.parent_path()) {
        std::error_code linkEc;
        const std::string driver = fs::read_symlink(dev / "driver", linkEc).filename().string();
        if (linkEc)
            break;
        // Each step records the driver, so the last one read wins. The walk stops at the first
        // driver other than port or ctrl, or where no driver link exists.
        d.Driver = driver;
        if (driver != "port" && driver != "ctrl")
            break;
    }
    // Starts again from the tty's device. A USB adapter's vendor and product ids sit on an
    // ancestor, searched at most six levels up, giving e.g. "0403:6001"; an error from exists ends
    // the search.
    fs::path dev = fs::canonical(tty / "device", ec);
    for (int up = 0; !ec && up < 6 && !dev.empty() && dev != dev.root_path();
         ++up, dev = dev.parent_path()) {
        if (fs::exists(dev / "idVendor", ec)) {
            d.UsbIds = ReadFirstLine(dev / "idVendor") + ":" + ReadFirstLine(dev / "idProduct");
            break;
        }
    }
    // The serial core's port type: 0 is a port without a known UART.
    if (d.Onboard && ReadFirstLine(tty / "type") == "0")
        d.Access = TSerialAccess::NoUart;
}

// Whether the device is one of the kernel's active consoles.
bool IsConsole(const std::string& sysTtyDir, const std::string& name) {
    // The file lists device names separated by whitespace; a missing file reads as no words, and
    // so as no console.
    std::ifstream in(fs::path(sysTtyDir) / "console" / "active");
    std::string word;
    while (in >> word)
        if (word == name)
            return true;
    return false;
}

// Appends each non-blank line of standard output, trimmed, after what out already holds.
void ReadLines(QProcess& p, std::vector<std::string>& out) {
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            out.push_back(l.trimmed().toStdString());
}

} // namespace

// When stat fails, the mode, owner and group fields stay at their defaults, while the user and
// group facts are still filled.
TDeviceAccessFacts DeviceAccessFacts(const std::string& device) {
    TDeviceAccessFacts f;
    struct stat st {};
    if (::stat(device.c_str(), &st) == 0) {
        // Keeps the permission bits including setuid, setgid and sticky, and drops the file type.
        f.Mode = st.st_mode & 07777;
        f.OwnerUid = st.st_uid;
        f.Gid = st.st_gid;
        f.GroupName = GroupName(st.st_gid);
    }
    f.Uid = ::geteuid();
    const passwd* pw = ::getpwuid(f.Uid);
    f.UserName = pw ? pw->pw_name : std::to_string(f.Uid);
    // The effective group is put first because getgroups need not include it.
    f.SessionGroups.push_back(::getegid());
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(n));
        const int got = ::getgroups(n, groups.data());
        for (int k = 0; k < got; ++k)
            f.SessionGroups.push_back(groups[static_cast<std::size_t>(k)]);
    }
    if (pw) {
        int count = 64;
        std::vector<gid_t> listed(static_cast<std::size_t>(count));
        // When 64 entries are too few, getgrouplist returns -1 and sets count to the size it
        // needs; the buffer is then enlarged and the call repeated.
        if (::getgrouplist(pw->pw_name, pw->pw_gid, listed.data(), &count) < 0 && count > 64) {
            listed.resize(static_cast<std::size_t>(count));
            ::getgrouplist(pw->pw_name, pw->pw_gid, listed.data(), &count);
        }
        // Copies no more than the buffer holds, whatever count says.
        for (int k = 0; k < count && k < static_cast<int>(listed.size()); ++k)
            f.ListedGroups.push_back(listed[static_cast<std::size_t>(k)]);
    }
    return f;
}

QtDoctorProbe::QtDoctorProbe(ComPortMap map, std::string ownDevice, std::string sysTtyDir,
                             std::string procDir)
    : m_map(std::move(map)), m_ownDevice(std::move(ownDevice)), m_sysTtyDir(std::move(sysTtyDir)),
      m_procDir(std::move(procDir)) {}

// Yields one entry per IPv4 address, so an interface with two addresses appears twice. Up requires
// both the up and running flags.
std::vector<TNetInterface> QtDoctorProbe::Interfaces() {
    std::vector<TNetInterface> out;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        const auto flags = ni.flags();
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            TNetInterface i;
            i.Name = ni.name().toStdString();
            i.Address = e.ip().toString().toStdString();
            i.PrefixLength = e.prefixLength();
            if (!e.broadcast().isNull())
                i.Broadcast = e.broadcast().toString().toStdString();
            i.Loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
            i.Up = flags.testFlag(QNetworkInterface::IsUp) &&
                   flags.testFlag(QNetworkInterface::IsRunning);
            out.push_back(std::move(i));
        }
    }
    return out;
}

std::vector<TSerialDevice> QtDoctorProbe::SerialDevices() {
    std::vector<TSerialDevice> out;
    // Each COM map entry yields exactly one device. The checks run in order, and the first one
    // that decides ends the handling of that entry.
    for (const auto& [n, device] : m_map.Entries()) {
        TSerialDevice d;
        d.Device = device;
        d.ComNumber = n;
        std::error_code ec;
        const fs::path real = fs::canonical(device, ec);
        // A path that no longer resolves is Gone, with no facts and no sysfs data.
        if (ec) {
            d.Access = TSerialAccess::Gone;
            out.push_back(std::move(d));
            continue;
        }
        const std::string name = real.filename().string();
        // Judged by the resolved name, so a symlink that resolves to a ttyS device counts as
        // on-board.
        d.Onboard = name.rfind("ttyS", 0) == 0;
        d.Facts = DeviceAccessFacts(device);
        SysfsFacts(m_sysTtyDir, name, d);
        // Console overrides NoUart; in both cases the device is recorded without being opened.
        if (IsConsole(m_sysTtyDir, name))
            d.Access = TSerialAccess::Console;
        if (d.Access == TSerialAccess::NoUart || d.Access == TSerialAccess::Console) {
            out.push_back(std::move(d));
            continue;
        }
        // The configurator's own open link is reported as held by us and is not opened again.
        if (!m_ownDevice.empty() && device == m_ownDevice) {
            d.Access = TSerialAccess::InUse;
            d.HeldByUs = true;
            out.push_back(std::move(d));
            continue;
        }
        // Opening is the truth; the facts say why it failed.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            // A denial is explained by the mode bits and group facts, for instance GroupInactive
            // when the user is listed in the device's group but this session lacks it.
            if (err == EACCES || err == EPERM) {
                const TSerialAccess why = JudgeDeviceAccess(d.Facts);
                // Denied although the mode bits allow it: an access list or
                // a security module; no group would help.
                d.Access = why == TSerialAccess::Free ? TSerialAccess::NoGroup : why;
            } else if (err == EBUSY) {
                d.Access = TSerialAccess::InUse;
                d.Holder = FindDeviceHolder(device, m_procDir);
            } else {
                // Any other error, such as the device vanishing between resolving and opening,
                // counts as Gone.
                d.Access = TSerialAccess::Gone;
            }
        } else {
            // An open that succeeds can still meet another program's exclusive flock: a
            // non-blocking attempt that would block marks the device InUse. A lock that was gained
            // is released by the close.
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            if (locked) {
                d.Access = TSerialAccess::InUse;
                d.Holder = FindDeviceHolder(device, m_procDir);
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

// All probes are started before the loop runs. The handlers write into results, plan and received
// on this stack frame, which works because loop.exec returns before any of them goes out of scope.
TDoctorResults QtDoctorProbe::Probe(const TDoctorPlan& plan) {
    TDoctorResults results;
    QEventLoop loop;

    // The filter tools, read while the probes wait.
    std::vector<std::unique_ptr<QProcess>> tools;
    // Only commands whose program is found on the PATH are started; their output is read after the
    // window.
    for (const QStringList& cmd : FilterCommands) {
        if (cmd.isEmpty() || QStandardPaths::findExecutable(cmd.front()).isEmpty())
            continue;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(cmd.front(), cmd.mid(1));
        tools.push_back(std::move(p));
    }

    // Discovery: one socket per target, so that an answer tells through
    // which interface it came.
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (const TDiscoveryTarget& t : plan.Targets) {
        auto s = std::make_unique<QUdpSocket>();
        // Binds to any local port; a failed bind skips the target and records its error.
        if (!s->bind(QHostAddress::AnyIPv4, 0)) {
            results.SendErrors.push_back(t.Broadcast + ": " + s->errorString().toStdString());
            continue;
        }
        // SO_BROADCAST is set on the native descriptor so that the socket may send to broadcast
        // addresses.
        const int on = 1;
        ::setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on,
                     sizeof on);
        bool onDevice = false;
        if (!t.Interface.empty()) {
            // Out by this interface only (allowed without privileges on
            // current kernels; where refused, the routing table decides).
            const std::string dev = t.Interface;
            // onDevice records whether binding to the interface succeeded, which decides below
            // whether the limited broadcast is sent as well.
            onDevice =
                ::setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_BINDTODEVICE,
                             dev.c_str(), static_cast<socklen_t>(dev.size())) == 0;
        }
        QUdpSocket* raw = s.get();
        // With the product's broadcast address, a module whose address lies in
        // another subnet ignores the interface's own broadcast address but
        // takes the limited one, as the configurator sends it; bound to the
        // interface, that one leaves by this interface alone.
        const bool limitedToo = onDevice && plan.Net.BroadcastAddress == "255.255.255.255" &&
                                t.Broadcast != plan.Net.BroadcastAddress;
        const QHostAddress directed(QString::fromStdString(t.Broadcast));
        const QHostAddress broadcast =
            limitedToo ? QHostAddress(QString::fromStdString(plan.Net.BroadcastAddress)) : directed;
        QObject::connect(
            raw, &QUdpSocket::readyRead, &loop, [raw, t, directed, broadcast, &plan, &results] {
                while (raw->hasPendingDatagrams()) {
                    QByteArray data(static_cast<qsizetype>(raw->pendingDatagramSize()), '\0');
                    QHostAddress from;
                    raw->readDatagram(data.data(), data.size(), &from);
                    const std::string text = data.toStdString();
                    // The sender is rewritten as plain dotted IPv4 so it compares with the plan's
                    // strings.
                    const std::string fromText =
                        QHostAddress(from.toIPv4Address()).toString().toStdString();
                    if (text.size() == kDiscoveryAnswerLength) {
                        const std::string mac = text.substr(1, 23);
                        // A module heard twice on one target, e.g. via both the directed and the
                        // limited broadcast, is recorded once; on another target it gets an answer
                        // of its own.
                        bool known = false;
                        for (const auto& a : results.Answers)
                            known = known || (a.MacText == mac && a.Broadcast == t.Broadcast);
                        if (known)
                            continue;
                        results.Answers.push_back(
                            {mac, fromText, t.Interface, t.Broadcast, {}, {}});
                        // Its own address settings, over the MAC link.
                        // To both broadcast addresses the discovery went to:
                        // each module takes at least one of them.
                        const std::string query = MacTextToPrefix(mac) + "C";
                        raw->writeDatagram(query.data(), static_cast<qint64>(query.size()),
                                           directed, plan.Net.MacPort);
                        if (broadcast != directed)
                            raw->writeDatagram(query.data(), static_cast<qint64>(query.size()),
                                               broadcast, plan.Net.MacPort);
                        continue;
                    }
                    // Anything no longer than the MAC prefix carries no payload. The rest after
                    // the prefix must parse as a settings reply, or the datagram is ignored.
                    if (text.size() <= kMacPrefixLength)
                        continue;
                    const std::string prefix = text.substr(0, kMacPrefixLength);
                    const auto c =
                        ParseSettingsReply(std::string_view(text).substr(kMacPrefixLength));
                    if (!c)
                        continue;
                    // The reply fills every answer of this target whose MAC gives the same prefix;
                    // a reply with no matching answer changes nothing.
                    for (auto& a : results.Answers)
                        if (a.Broadcast == t.Broadcast && MacTextToPrefix(a.MacText) == prefix) {
                            a.Ip = c->Ip;
                            a.NetMask = c->NetMask;
                            a.Dhcp = c->Dhcp;
                        }
                }
            });
        static const QByteArray kDiscover("_?");
        // Only the directed discovery's send error goes into SendErrors.
        if (raw->writeDatagram(kDiscover, directed, plan.Net.DiscoveryPort) < 0)
            results.SendErrors.push_back(t.Broadcast + ": " + raw->errorString().toStdString());
        if (limitedToo)
            raw->writeDatagram(kDiscover, broadcast, plan.Net.DiscoveryPort);
        sockets.push_back(std::move(s));
    }

    // The known addresses: F on the IP link; any answer from the address
    // counts.
    QUdpSocket ipSocket;
    // One socket serves all known addresses; with none to try, or with a failed bind, no request
    // is sent and no address can be counted as answered.
    if (!plan.KnownIpsToTry.empty() && ipSocket.bind(QHostAddress::AnyIPv4, 0)) {
        QObject::connect(&ipSocket, &QUdpSocket::readyRead, &loop, [&ipSocket, &plan, &results] {
            while (ipSocket.hasPendingDatagrams()) {
                QHostAddress from;
                QByteArray data(static_cast<qsizetype>(ipSocket.pendingDatagramSize()), '\0');
                ipSocket.readDatagram(data.data(), data.size(), &from);
                const std::string fromText =
                    QHostAddress(from.toIPv4Address()).toString().toStdString();
                // Any datagram from a tried address marks it answered, once, whatever the datagram
                // contains.
                for (const std::string& ip : plan.KnownIpsToTry) {
                    auto& seen = results.KnownIpsAnswered;
                    if (ip == fromText && std::find(seen.begin(), seen.end(), ip) == seen.end())
                        seen.push_back(ip);
                }
            }
        });
        for (const std::string& ip : plan.KnownIpsToTry)
            ipSocket.writeDatagram("F\r", 2, QHostAddress(QString::fromStdString(ip)),
                                   plan.Net.IpPort);
    }

    // Each free serial device: a read at the module's line settings.
    std::vector<std::unique_ptr<QSerialPort>> ports;
    std::map<std::string, QByteArray> received;
    for (const std::string& device : plan.SerialToProbe) {
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(QString::fromStdString(device));
        // A device that fails to open is skipped and so gets no answer.
        if (!port->open(QIODevice::ReadWrite))
            continue;
        port->setBaudRate(QSerialPort::Baud9600);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        QSerialPort* raw = port.get();
        QObject::connect(raw, &QSerialPort::readyRead, &loop, [raw, device, &received, &results] {
            // Bytes gather per device until a carriage return arrives. The text before the first
            // one, with newlines removed, becomes the device's only answer, and later lines are
            // ignored.
            QByteArray& buf = received[device];
            buf += raw->readAll();
            const auto cr = buf.indexOf('\r');
            if (cr < 0)
                return;
            for (const auto& s : results.SerialAnswers)
                if (s.Device == device)
                    return;
            results.SerialAnswers.push_back({device, buf.left(cr).replace("\n", "").toStdString()});
        });
        raw->write("Q\r", 2);
        ports.push_back(std::move(port));
    }

    // The whole window, not the coarse timer's 5 % less.
    QTimer::singleShot(plan.WindowMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Blocks here while Qt keeps processing events, so the handlers above run and the window stays
    // responsive.
    loop.exec();

    // The sockets and ports go away with their vectors when the method returns, which ends their
    // handlers.
    for (auto& p : ports)
        p->close();
    for (auto& p : tools) {
        if (p->state() != QProcess::NotRunning) {
            // A tool that is still busy after the window is not waited for.
            p->kill();
            p->waitForFinished(200);
            continue;
        }
        // Only a tool that finished normally with exit code 0 contributes. Its lines are appended
        // to m_rules, which this probe keeps after the call.
        if (p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0)
            ReadLines(*p, m_rules);
    }
    return results;
}

} // namespace klv
