#include "tools/klvsim/pty_link.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace klvsim {

namespace {
constexpr qint64 kBytesPerSecond = 9600 / 10; // start, 8 data, stop bit
constexpr int kPaceTickMs = 5;
constexpr int kReadRetryMs = 200;
// Replies nobody reads must not pile up without bound.
constexpr qsizetype kMaxPending = 64 * 1024;
} // namespace

PtyLink::PtyLink(QObject* parent) : QObject(parent) {
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    m_paceTimer.setInterval(kPaceTickMs);
    connect(&m_paceTimer, &QTimer::timeout, this, &PtyLink::pacedTick);
    m_readRetry.setSingleShot(true);
    m_readRetry.setInterval(kReadRetryMs);
    connect(&m_readRetry, &QTimer::timeout, this, [this] {
        if (m_readNotifier)
            m_readNotifier->setEnabled(true);
    });
}

PtyLink::~PtyLink() {
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyLink::open(QString* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("grantpt/unlockpt");
    const char* name = ::ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slaveHold < 0)
        return fail("open slave");
    // Raw bytes both ways: no echo, no CR/LF translation, no flow control
    // characters, until a client sets its own line settings.
    termios tio{};
    if (::tcgetattr(m_slaveHold, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(m_slaveHold, TCSANOW, &tio);
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLink::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLink::flushUnpaced);
    return true;
}

bool PtyLink::makeLink(const QString& linkPath, QString* error) {
    const QFileInfo info(linkPath);
    if (info.isSymLink())
        QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath)) {
        if (error)
            *error = QStringLiteral("cannot create the link %1").arg(linkPath);
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

void PtyLink::onReadable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            emit bytesReceived(QByteArray(buf, static_cast<qsizetype>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Hang-up or error: look again later instead of spinning.
            m_readNotifier->setEnabled(false);
            m_readRetry.start();
        }
        return;
    }
}

qint64 PtyLink::writeSome(const char* data, qint64 n) {
    for (;;) {
        const ssize_t w = ::write(m_master, data, static_cast<size_t>(n));
        if (w >= 0)
            return w;
        if (errno == EINTR)
            continue;
        return 0; // EAGAIN: the slave's queue is full; try when writable
    }
}

void PtyLink::write(const QByteArray& bytes) {
    if (m_master < 0)
        return;
    m_pending += bytes;
    if (m_pending.size() > kMaxPending)
        m_pending.remove(0, m_pending.size() - kMaxPending);
    if (!m_pacing) {
        flushUnpaced();
        return;
    }
    if (!m_paceTimer.isActive()) {
        m_paceClock.start();
        m_paceSent = 0;
        m_paceTimer.start();
        pacedTick();
    }
}

void PtyLink::flushUnpaced() {
    while (!m_pending.isEmpty()) {
        const qint64 w = writeSome(m_pending.constData(), m_pending.size());
        if (w <= 0)
            break;
        m_pending.remove(0, w);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty() && !m_pacing);
}

void PtyLink::pacedTick() {
    // The byte budget grows with the time since pacing began, so timer jitter
    // does not add up; the first byte goes out at once.
    const qint64 allowed = m_paceClock.nsecsElapsed() * kBytesPerSecond / 1000000000 + 1;
    const qint64 n = std::min<qint64>(allowed - m_paceSent, m_pending.size());
    if (n > 0) {
        const qint64 w = writeSome(m_pending.constData(), n);
        m_pending.remove(0, w);
        m_paceSent += w;
    }
    if (m_pending.isEmpty())
        m_paceTimer.stop();
}

} // namespace klvsim
