/*
 * Puts two UDP sockets behind one datagram signal. bind opens the unicast socket first and, when a
 * broadcast address is given, a second socket on that address and the same port number. Whichever
 * socket becomes readable drains into the signal, so a listener cannot tell the two apart, while
 * send always goes out through the unicast socket.
 */
#include "tools/klvsim/udp_endpoint.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace klvsim {

UdpEndpoint::UdpEndpoint(QObject* parent) : QObject(parent) {
    connect(&m_unicast, &QUdpSocket::readyRead, this, [this] { drain(m_unicast); });
    connect(&m_broadcast, &QUdpSocket::readyRead, this, [this] { drain(m_broadcast); });
}

bool UdpEndpoint::bind(const QHostAddress& address, quint16 port, const QHostAddress& broadcast,
                       QString* error) {
    // Exclusive: a second simulator on the same port must fail, not share.
    if (!m_unicast.bind(address, port, QAbstractSocket::DontShareAddress)) {
        if (error)
            *error = QStringLiteral("%1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(m_unicast.errorString());
        return false;
    }
    // The broadcast socket takes the unicast socket's real port, so with port 0 both share the
    // number the system chose for the first.
    if (!broadcast.isNull() &&
        !m_broadcast.bind(broadcast, m_unicast.localPort(), QAbstractSocket::DontShareAddress)) {
        if (error)
            *error = QStringLiteral("%1:%2: %3")
                         .arg(broadcast.toString())
                         .arg(m_unicast.localPort())
                         .arg(m_broadcast.errorString());
        // Closes the unicast socket again, so a failed bind leaves neither socket bound.
        m_unicast.close();
        return false;
    }
    return true;
}

void UdpEndpoint::send(const QByteArray& bytes, const QHostAddress& to, quint16 toPort) {
    m_unicast.writeDatagram(bytes, to, toPort);
}

QHostAddress UdpEndpoint::BroadcastFor(const QHostAddress& bound) {
    if (bound == QHostAddress::AnyIPv4 || bound == QHostAddress::Any)
        return {};
    if (bound.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8))
        return QHostAddress(QStringLiteral("127.255.255.255"));
    for (const auto& iface : QNetworkInterface::allInterfaces())
        for (const auto& entry : iface.addressEntries())
            if (entry.ip() == bound)
                return entry.broadcast();
    return {};
}

void UdpEndpoint::drain(QUdpSocket& socket) {
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = socket.receiveDatagram();
        // Ends this drain at the first datagram that cannot be read.
        if (!d.isValid())
            break;
        emit datagram(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
    }
}

} // namespace klvsim
