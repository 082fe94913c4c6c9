#include "link/qt_channels.h"

#include "core/trace_secrets.h"

#include <QDir>
#include <QSerialPortInfo>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(klvSerial, "klv.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(klvUdp, "klv.udp", QtWarningMsg)

namespace klv {

namespace {

// A full transmit queue raises an error, as the port's driver would.
constexpr qint64 kTransmitQueueLimit = 64 * 1024;

QByteArray ToQBytes(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsOnboardName(const QString& name) {
    return name.startsWith(QLatin1String("ttyS"));
}

// An on-board port whose UART the kernel does not know is a placeholder.
bool IsPhantomSerial(int fd) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    return info.type == PORT_UNKNOWN;
}

} // namespace

ComPortMap ScanComPortDevices() {
    std::vector<std::string> usb, onboard;
    const QStringList names =
        QDir(QStringLiteral("/dev")).entryList({"ttyUSB*", "ttyACM*", "ttyS*"}, QDir::System);
    QStringList sorted = names;
    // ttyUSB2 before ttyUSB10: order by prefix, then by number.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        auto split = [](const QString& s) {
            int i = static_cast<int>(s.size());
            while (i > 0 && s[i - 1].isDigit())
                --i;
            return std::make_pair(s.left(i), s.mid(i).toInt());
        };
        return split(a) < split(b);
    });
    for (const QString& n : sorted) {
        const std::string path = ("/dev/" + n).toStdString();
        (IsOnboardName(n) ? onboard : usb).push_back(path);
    }
    return ComPortMap::FromDevices(usb, onboard);
}

QtSerialChannel::QtSerialChannel(ComPortMap map, const TRunFlags& flags, TLineAssembler& lines,
                                 QObject* parent)
    : QObject(parent), m_map(std::move(map)), m_flags(flags), m_lines(lines) {
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialChannel::onReadyRead);
}

bool QtSerialChannel::ComPortExists(const std::string& deviceName) {
    const auto n = ComPortMap::NumberOf(deviceName);
    if (!n)
        return false;
    const auto device = m_map.Device(*n);
    if (!device)
        return false;
    if (m_port.isOpen() && m_openDevice == *device)
        return false; // the configurator holds it itself
    // Non-blocking, so that a device that waits for a carrier never hangs the
    // probe; no controlling terminal.
    const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    if (IsOnboardName(QString::fromStdString(*device).section('/', -1)) && IsPhantomSerial(fd))
        ok = false;
    // Another program holding the device exclusively counts as "not there".
    if (ok && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

bool QtSerialChannel::Open(int n, std::string& error) {
    Close();
    const auto device = m_map.Device(n);
    if (!device) {
        error = "COM" + std::to_string(n) + " is not mapped to a device";
        return false;
    }
    m_port.setPortName(QString::fromStdString(*device));
    m_port.setReadBufferSize(0);
    if (!m_port.open(QIODevice::ReadWrite)) {
        error = m_port.errorString().toStdString();
        return false;
    }
    const bool settings =
        m_port.setBaudRate(QSerialPort::Baud9600) && m_port.setDataBits(QSerialPort::Data8) &&
        m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop) &&
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!settings) {
        error = m_port.errorString().toStdString();
        m_port.close();
        return false;
    }
    // DTR and RTS are not driven by the driver.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    m_openDevice = *device;
    qCDebug(klvSerial) << "opened" << m_port.portName() << "as COM" << n;
    return true;
}

void QtSerialChannel::Close() {
    if (m_port.isOpen())
        m_port.close();
    m_openDevice.clear();
}

void QtSerialChannel::Discard() {
    if (m_port.isOpen())
        m_port.clear(QSerialPort::AllDirections);
    m_lines.TakeBuffer();
}

bool QtSerialChannel::Write(std::string_view bytes) {
    if (!m_port.isOpen())
        return true;
    if (m_port.bytesToWrite() + static_cast<qint64>(bytes.size()) > kTransmitQueueLimit)
        return false;
    qCDebug(klvSerial) << "send" << ToQBytes(RedactSecrets(bytes)).toHex(' ');
    if (m_port.write(ToQBytes(bytes)) != static_cast<qint64>(bytes.size()))
        return false;
    // On its way now, not at the next turn of the event loop: a sequence's
    // pause after a command must reach the module whole, even when the
    // window thread is held for a moment right after the send.
    m_port.flush();
    return true;
}

void QtSerialChannel::onReadyRead() {
    const QByteArray data = m_port.readAll();
    qCDebug(klvSerial) << "recv" << data.toHex(' ');
    if (!m_lines.BytesArrived(
            std::string_view(data.constData(), static_cast<std::size_t>(data.size()))))
        return;
    m_lines.LineEvent(m_flags.LinkOpen, m_flags.LoaderActive, [this](std::string_view line) {
        if (OnLine)
            OnLine(line);
    });
}

QtUdpChannel::QtUdpChannel(const TNetConfig& net, QObject* parent) : QObject(parent), m_net(net) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &QtUdpChannel::onReadyRead);
    connect(&m_socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) {
                if (!OnStatus)
                    return;
                const TSocketStatus status =
                    s == QAbstractSocket::BoundState         ? TSocketStatus::Connected
                    : s == QAbstractSocket::UnconnectedState ? TSocketStatus::Disconnected
                                                             : TSocketStatus::Other;
                OnStatus(QVariant::fromValue(s).toString().toStdString(), status);
            });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) {
                // "No datagram available": a read that found the socket
                // empty, nothing gone wrong.
                if (e == QAbstractSocket::TemporaryError)
                    return;
                if (OnError)
                    OnError(m_socket.errorString().toStdString());
            });
}

QtUdpChannel::~QtUdpChannel() {
    // The socket's last state change must not reach a receiver that is gone.
    m_socket.disconnect(this);
}

void QtUdpChannel::ApplyBroadcast() {
    SetBroadcastOption(m_allowBroadcast);
}

void QtUdpChannel::SetBroadcastOption(bool allow) {
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    if (fd < 0)
        return;
    const int on = allow ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

bool QtUdpChannel::Activate() {
    if (IsActive())
        return true;
    // One socket on a port the system chooses, on all interfaces: answers
    // come back to the port the request left from.
    if (!m_socket.bind(QHostAddress::AnyIPv4, 0)) {
        qCWarning(klvUdp) << "bind failed:" << m_socket.errorString();
        return false;
    }
    ApplyBroadcast();
    return true;
}

int QtUdpChannel::SetReceiveBufferSize(int bytes) {
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    if (fd < 0)
        return 0;
    // Beyond the system's limit for users where the process may (as root);
    // otherwise up to that limit.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    return granted;
}

void QtUdpChannel::Deactivate() {
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.close();
}

void QtUdpChannel::AllowBroadcast(bool allow) {
    m_allowBroadcast = allow;
    ApplyBroadcast();
}

bool QtUdpChannel::Broadcast(std::string_view bytes, std::uint16_t port) {
    if (!Activate())
        return false;
    qCDebug(klvUdp) << "broadcast to" << m_net.BroadcastAddress.c_str() << port
                    << ToQBytes(RedactSecrets(bytes)).toHex(' ');
    // A broadcast is allowed for its own send, whatever the socket was last
    // told: a MAC command after a failed MAC connection (which forbids
    // broadcasts) must still leave. The socket's setting holds again for the
    // sends that follow; a UDP send is complete when writeDatagram returns.
    SetBroadcastOption(true);
    const qint64 sent = m_socket.writeDatagram(
        ToQBytes(bytes), QHostAddress(QString::fromStdString(m_net.BroadcastAddress)), port);
    ApplyBroadcast();
    if (sent != static_cast<qint64>(bytes.size()))
        qCWarning(klvUdp) << "broadcast to" << m_net.BroadcastAddress.c_str() << port
                          << "failed:" << m_socket.errorString();
    return sent == static_cast<qint64>(bytes.size());
}

bool QtUdpChannel::SendTo(std::string_view bytes, const std::string& address, std::uint16_t port) {
    if (address != m_lastToText || m_lastTo.isNull()) {
        QHostAddress parsed;
        if (!parsed.setAddress(QString::fromStdString(address)))
            return false;
        m_lastTo = parsed;
        m_lastToText = address;
    }
    const QHostAddress& to = m_lastTo;
    if (!Activate())
        return false;
    qCDebug(klvUdp) << "send to" << address.c_str() << port
                    << ToQBytes(RedactSecrets(bytes)).toHex(' ');
    const qint64 sent = m_socket.writeDatagram(ToQBytes(bytes), to, port);
    if (sent != static_cast<qint64>(bytes.size()))
        qCWarning(klvUdp) << "send to" << address.c_str() << port
                          << "failed:" << m_socket.errorString();
    return sent == static_cast<qint64>(bytes.size());
}

void QtUdpChannel::onReadyRead() {
    // readyRead means a datagram waits: it is read without asking first, into
    // one buffer kept for the purpose; a firmware download (one small answer
    // a line) feels every allocation and system call. Every datagram waiting
    // after it is taken here too: a handler may pump the event loop, and the
    // socket does not emit readyRead again while this slot runs (so neither
    // is the buffer a handler looks at overwritten under it).
    do {
        QHostAddress sender;
        const qint64 n = m_socket.readDatagram(m_rxBuffer.data(),
                                               static_cast<qint64>(m_rxBuffer.size()), &sender);
        if (n < 0)
            return;
        const std::string_view data(m_rxBuffer.data(), static_cast<std::size_t>(n));
        qCDebug(klvUdp) << "recv from" << sender.toString()
                        << QByteArray::fromRawData(data.data(), qsizetype(n)).toHex(' ');
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        if (isV4 && (v4 != m_lastFromV4 || m_lastFromText.empty())) {
            m_lastFromV4 = v4;
            m_lastFromText = QHostAddress(v4).toString().toStdString();
        }
        if (OnDatagram)
            OnDatagram(data, isV4 ? m_lastFromText : sender.toString().toStdString());
    } while (m_socket.state() == QAbstractSocket::BoundState && m_socket.hasPendingDatagrams());
}

} // namespace klv
