// The Qt side of the two transports: the serial port on QSerialPort and the
// UDP socket on QUdpSocket. They carry bytes only; what the bytes mean is the
// core's business.
#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QUdpSocket>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"
#include "core/model.h"
#include "link/com_port_map.h"
#include "link/line_assembler.h"
#include "ports/serial_port.h"
#include "ports/transport.h"
#include "ports/udp_socket.h"

Q_DECLARE_LOGGING_CATEGORY(klvSerial)
Q_DECLARE_LOGGING_CATEGORY(klvUdp)

namespace klv {

// The devices of this computer in COM order: USB adapters, then on-board
// ports; the user's entries (option or KLV_COM_MAP) are added on top.
ComPortMap ScanComPortDevices();

class QtSerialChannel : public QObject, public ISerialPort {
    Q_OBJECT
  public:
    QtSerialChannel(ComPortMap map, const TRunFlags& flags, TLineAssembler& lines,
                    QObject* parent = nullptr);

    bool ComPortExists(const std::string& deviceName) override;
    bool Open(int n, std::string& error) override;
    void Close() override;
    void Discard() override;
    // Queues bytes; nothing is sent on a closed port. False on a port error
    // or when the transmit queue is full.
    bool Write(std::string_view bytes);
    bool IsOpen() const { return m_port.isOpen(); }
    // COM numbers and their devices (the firmware loader opens them itself).
    const ComPortMap& Map() const { return m_map; }

    // Each complete reply line.
    std::function<void(std::string_view)> OnLine;

  private:
    void onReadyRead();

    ComPortMap m_map;
    const TRunFlags& m_flags; // LinkOpen and LoaderActive route the lines
    TLineAssembler& m_lines;
    QSerialPort m_port;
    std::string m_openDevice; // the device path while the port is open
};

class QtUdpChannel : public QObject, public IUdpSocket {
    Q_OBJECT
  public:
    explicit QtUdpChannel(const TNetConfig& net, QObject* parent = nullptr);
    ~QtUdpChannel() override;

    bool Activate() override;
    void Deactivate() override;
    void AllowBroadcast(bool allow) override;
    // Sends to the broadcast address, allowed for this send whatever
    // AllowBroadcast last said.
    bool Broadcast(std::string_view bytes, std::uint16_t port);
    bool SendTo(std::string_view bytes, const std::string& address, std::uint16_t port);
    bool IsActive() const { return m_socket.state() == QAbstractSocket::BoundState; }
    quint16 LocalPort() const { return m_socket.localPort(); }
    // Room for replies that arrive faster than the event loop reads them (many
    // modules answering at once on one socket). The system may grant less;
    // the size granted is returned. Call it once the socket is active.
    int SetReceiveBufferSize(int bytes);

    // Each datagram with its sender's address.
    std::function<void(std::string_view, const std::string&)> OnDatagram;
    std::function<void(const std::string&, TSocketStatus)> OnStatus;
    std::function<void(const std::string&)> OnError;

  private:
    void onReadyRead();
    // The socket's broadcast permission as last set by AllowBroadcast.
    void ApplyBroadcast();
    void SetBroadcastOption(bool allow);

    const TNetConfig& m_net;
    QUdpSocket m_socket;
    bool m_allowBroadcast = false;
    // The last peer in both forms: a firmware download talks to one module
    // thousands of times, and parsing or printing its address each time
    // costs more than the rest of the exchange in this process.
    std::string m_lastToText;
    QHostAddress m_lastTo;
    quint32 m_lastFromV4 = 0;
    std::string m_lastFromText;
    // Where datagrams are read to: the largest a UDP datagram can be.
    std::vector<char> m_rxBuffer = std::vector<char>(65535);
};

// The core's transport port over the two channels.
class QtTransport : public ITransportPort {
  public:
    QtTransport(QtSerialChannel& serial, QtUdpChannel& udp) : m_serial(serial), m_udp(udp) {}
    bool SerialWrite(std::string_view bytes) override { return m_serial.Write(bytes); }
    bool UdpBroadcast(std::string_view bytes, std::uint16_t port) override {
        return m_udp.Broadcast(bytes, port);
    }
    bool UdpSend(std::string_view bytes, const std::string& address, std::uint16_t port) override {
        return m_udp.SendTo(bytes, address, port);
    }

  private:
    QtSerialChannel& m_serial;
    QtUdpChannel& m_udp;
};

} // namespace klv
