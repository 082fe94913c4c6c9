/*
 * Sends one command to a module over a serial device or UDP and prints each reply escaped on its
 * own line. RunClient chooses the transport from the target's prefix (serial:, ip:, discover: or
 * mac:), builds the bytes to send and hands them to RunSerial or RunUdp. Each of those runs a
 * local event loop for waitMs, prints replies as they arrive, and returns 0 if anything came back
 * and 1 if nothing did. Parse, open and send failures print to err and return 2.
 */
#include "tools/klvsim/client.h"

#include "tools/klvsim/escape.h"
#include "tools/klvsim/module_state.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace klvsim {

namespace {

bool SplitHostPort(const QString& text, QHostAddress& host, quint16& port) {
    // The last colon separates the port, so the host part may contain colons itself. A result of
    // -1 (no colon) or 0 (empty host) is refused.
    const qsizetype colon = text.lastIndexOf(':');
    if (colon <= 0)
        return false;
    host = QHostAddress(text.left(colon));
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (host.isNull() || !ok || p == 0 || p > 65535)
        return false;
    port = static_cast<quint16>(p);
    return true;
}

std::string Escaped(const QByteArray& b) {
    return EscapeBytes(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
}

int RunSerial(const QString& path, const QByteArray& command, int waitMs, QTextStream& out,
              QTextStream& err) {
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK lets the
    // notifier callback read whatever is available without blocking.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        err << "cannot open " << path << "\n";
        return 2;
    }
    // Raw mode at 9600 baud in both directions. The flush discards anything already pending, so
    // only bytes that arrive after the command are printed.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);

    // Serial commands end with CR. A short write counts as a failure, like an error return.
    const QByteArray wire = command + '\r';
    if (::write(fd, wire.constData(), static_cast<size_t>(wire.size())) != wire.size()) {
        err << "cannot write to " << path << "\n";
        ::close(fd);
        return 2;
    }
    QEventLoop loop;
    QByteArray line;
    bool any = false;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    // Each activation reads up to 512 bytes. LF is dropped and each CR ends one printed reply.
    // Bytes without a CR stay in line across activations until one arrives.
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return;
        any = true;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n')
                continue;
            if (buf[i] == '\r') {
                out << QString::fromStdString(Escaped(line)) << "\n";
                line.clear();
            } else {
                line.append(buf[i]);
            }
        }
        out.flush();
    });
    // The loop always runs the full waitMs. A reply does not end it early.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!line.isEmpty()) // boot-loader bytes and unfinished lines
        out << QString::fromStdString(Escaped(line)) << "\n";
    ::close(fd);
    // Any non-empty read counts, even one carrying only LFs.
    return any ? 0 : 1;
}

int RunUdp(const QHostAddress& host, quint16 port, const QByteArray& datagram, int waitMs,
           QTextStream& out, QTextStream& err) {
    QUdpSocket socket;
    // Binds to an ephemeral port on any IPv4 address, so replies sent back to the source port
    // arrive on this socket.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        err << "cannot open a UDP socket: " << socket.errorString() << "\n";
        return 2;
    }
    bool any = false;
    // Each received datagram becomes exactly one escaped output line, whatever CRs it contains.
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            any = true;
            out << QString::fromStdString(Escaped(d.data())) << "\n";
        }
        out.flush();
    });
    // writeDatagram returns -1 on error, so any result other than the full size is treated as a
    // failure.
    if (socket.writeDatagram(datagram, host, port) != datagram.size()) {
        err << "cannot send to " << host.toString() << ":" << port << ": " << socket.errorString()
            << "\n";
        return 2;
    }
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return any ? 0 : 1;
}

} // namespace

int RunClient(const ClientRequest& request, QTextStream& out, QTextStream& err) {
    const QString& t = request.target;
    const QByteArray command = request.command.toLatin1();
    QHostAddress host;
    quint16 port = 0;
    // Everything after "serial:" is the device path. An ip: target gets a CR appended, discover:
    // sends "_?" without one, and mac: puts MacPrefix before the command without a CR.
    if (t.startsWith(QLatin1String("serial:")))
        return RunSerial(t.mid(7), command, request.waitMs, out, err);
    if (t.startsWith(QLatin1String("ip:")) && SplitHostPort(t.mid(3), host, port))
        return RunUdp(host, port, command + '\r', request.waitMs, out, err);
    if (t.startsWith(QLatin1String("discover:")) && SplitHostPort(t.mid(9), host, port))
        return RunUdp(host, port, "_?", request.waitMs, out, err);
    if (t.startsWith(QLatin1String("mac:"))) {
        const QString rest = t.mid(4);
        // The form is mac:<mac>@host:port. Requiring at > 0 rejects an empty MAC part.
        const qsizetype at = rest.indexOf('@');
        std::array<std::uint8_t, 6> mac{};
        if (at > 0 && ParseMac(rest.left(at).toStdString(), mac) &&
            SplitHostPort(rest.mid(at + 1), host, port))
            return RunUdp(host, port, QByteArray::fromStdString(MacPrefix(mac)) + command,
                          request.waitMs, out, err);
    }
    // An unknown prefix and every failed parse of a known one end here.
    err << "bad client target: " << t << " (see --help)\n";
    return 2;
}

} // namespace klvsim
