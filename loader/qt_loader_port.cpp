#include "loader/qt_loader_port.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/qt_channels.h"

namespace klv {

namespace {

constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;
// A write may take 20 ms per byte and 1000 ms more before it gives up.
constexpr int kWriteMsPerByte = 20;
constexpr int kWriteExtraMs = 1000;
// How long to sleep between looks at the output queue while it drains.
constexpr useconds_t kDrainSliceUs = 500;

std::string SystemReason(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

} // namespace

QtLoaderSerialPort::QtLoaderSerialPort(const ComPortMap& map, QObject* parent)
    : QObject(parent), m_map(map) {}

QtLoaderSerialPort::~QtLoaderSerialPort() {
    Close();
}

bool QtLoaderSerialPort::Open(const std::string& portName, std::string& error) {
    Close();
    const auto n = ComPortMap::NumberOf(portName);
    const auto device = n ? m_map.Device(*n) : std::nullopt;
    if (!device) {
        error = portName + " is not mapped to a device";
        return false;
    }
    const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = SystemReason("open");
        return false;
    }
    auto fail = [&](const char* step) {
        error = SystemReason(step);
        ::close(fd);
        return false;
    };
    // Not shared: another program holding the device keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail("lock");
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // XON/XOFF holds our output only; received bytes are never held back.
    tio.c_iflag |= IXON;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
    tio.c_cc[VSTART] = kXon;
    tio.c_cc[VSTOP] = kXoff;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0)
        return fail("baud rate");
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // DTR and RTS are not driven; a pseudo-terminal has neither.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    if (::tcflush(fd, TCIOFLUSH) != 0)
        return fail("purge");
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QtLoaderSerialPort::onReadable);
    qCDebug(klvSerial) << "loader opened" << device->c_str();
    return true;
}

void QtLoaderSerialPort::Close() {
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool QtLoaderSerialPort::Purge() {
    if (m_fd < 0)
        return false;
    // Writes wait until their bytes have left, so what is still queued for
    // output is the rest of a write that timed out: only then is there
    // output to drop. On a pseudo-terminal the output queue is the peer's
    // unread input, which an output purge would destroy although it was sent
    // (the restart command, purged right before the first search byte).
    int queued = 0;
    const bool stuck = ::ioctl(m_fd, TIOCOUTQ, &queued) == 0 && queued > 0;
    return ::tcflush(m_fd, stuck ? TCIOFLUSH : TCIFLUSH) == 0;
}

bool QtLoaderSerialPort::Write(std::string_view bytes) {
    if (m_fd < 0)
        return false;
    qCDebug(klvSerial) << "loader send"
                       << QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' ');
    int budgetMs = kWriteExtraMs + kWriteMsPerByte * static_cast<int>(bytes.size());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (budgetMs <= 0)
            return false;
        // The output queue is full: sleep until it takes bytes again.
        pollfd p{m_fd, POLLOUT, 0};
        const int slice = std::min(budgetMs, 50);
        ::poll(&p, 1, slice);
        budgetMs -= slice;
    }
    // A write is complete when the bytes have left the output queue, as a
    // synchronous write with a total timeout would be.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int queued = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        if (waited.elapsed() >= budgetMs)
            return false;
        ::usleep(kDrainSliceUs);
    }
}

void QtLoaderSerialPort::onReadable() {
    char buf[256];
    bool got = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            got = true;
            qCDebug(klvSerial) << "loader recv" << QByteArray(buf, qsizetype(n)).toHex(' ');
            if (OnBytes)
                OnBytes(std::string_view(buf, static_cast<std::size_t>(n)));
            if (m_fd < 0)
                return; // closed by the receiver
            continue;
        }
        if (n == 0 && got)
            return;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        // A device that went away: stop listening, so that the notifier does
        // not fire for ever; the loader's reads then time out.
        m_notifier->setEnabled(false);
        return;
    }
}

} // namespace klv
