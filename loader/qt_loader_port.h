// The firmware loader's own access to a serial device on Linux: termios on a
// non-blocking descriptor, received bytes delivered from the event loop.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>

#include "link/com_port_map.h"
#include "loader/firmware_loader.h"

class QSocketNotifier;

namespace klv {

class QtLoaderSerialPort final : public QObject, public ILoaderSerialPort {
    Q_OBJECT
  public:
    explicit QtLoaderSerialPort(const ComPortMap& map, QObject* parent = nullptr);
    ~QtLoaderSerialPort() override;

    bool Open(const std::string& portName, std::string& error) override;
    void Close() override;
    bool Purge() override;
    bool Write(std::string_view bytes) override;
    bool IsOpen() const { return m_fd >= 0; }

    // Every chunk of received bytes.
    std::function<void(std::string_view)> OnBytes;

  private:
    void onReadable();

    const ComPortMap& m_map;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace klv
