// One UDP port of the simulator: a socket on the bound address, and beside it
// a socket on the broadcast address of that network, because on Linux a
// socket bound to a unicast address never sees broadcasts. Replies always
// leave through the unicast socket, to the sender only.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace klvsim {

class UdpEndpoint : public QObject {
    Q_OBJECT
  public:
    explicit UdpEndpoint(QObject* parent = nullptr);

    // port 0 lets the system choose; broadcast may be null (none wanted).
    bool bind(const QHostAddress& address, quint16 port, const QHostAddress& broadcast,
              QString* error);
    quint16 port() const { return m_unicast.localPort(); }
    void send(const QByteArray& bytes, const QHostAddress& to, quint16 toPort);

    // The broadcast address that belongs to a bound address: the loopback
    // broadcast for 127.0.0.0/8, the interface's broadcast otherwise, none for
    // the wildcard address (which receives broadcasts by itself).
    static QHostAddress BroadcastFor(const QHostAddress& bound);

  signals:
    void datagram(const QByteArray& bytes, const QHostAddress& from, quint16 fromPort);

  private:
    void drain(QUdpSocket& socket);

    QUdpSocket m_unicast;
    QUdpSocket m_broadcast;
};

} // namespace klvsim
