/*
 * Serves the master end of a pseudo-terminal as the simulator's serial line. Bytes a client writes
 * to the slave are read here and passed on through bytesReceived, and write sends replies back
 * toward the slave. Without pacing, reads are emitted at once and writes go straight to the
 * master; any unwritten rest waits in m_pending until the write notifier fires. With pacing, each
 * direction queues its bytes on a Wire whose timer descriptor wakes when the next byte's last bit
 * would have crossed a 9600-baud line, and rxTick or txTick then releases only the bytes due by
 * that time. write does nothing until open has created the master.
 */
#include "tools/klvsim/pty_link.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace klvsim {

namespace {
// Ten bit times at 9600 baud: 10,000,000,000 / 9600 gives 1,041,666 ns per byte after integer
// division.
constexpr qint64 kByteNs = 10 * 1000000000LL / 9600; // start, 8 data, stop bit
// After a paced write finds the slave's queue full, the rest is tried again one millisecond later.
constexpr qint64 kFullRetryNs = 1000000;

// This is the same monotonic clock the timer descriptors use with TFD_TIMER_ABSTIME, so due times
// computed here can be armed directly.
qint64 NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
// How long reading stays off after a hang-up or read error before onReadable is given another
// chance.
constexpr int kReadRetryMs = 200;
// Replies nobody reads must not pile up without bound.
constexpr qsizetype kMaxPending = 64 * 1024;
} // namespace

// The retry timer only turns the read notifier back on. The null check covers a link whose open
// never got as far as creating the notifier.
PtyLink::PtyLink(QObject* parent) : QObject(parent) {
    m_readRetry.setSingleShot(true);
    m_readRetry.setInterval(kReadRetryMs);
    connect(&m_readRetry, &QTimer::timeout, this, [this] {
        if (m_readNotifier)
            m_readNotifier->setEnabled(true);
    });
}

// Notifiers are deleted before the descriptors they watch are closed, so none is left watching a
// closed descriptor. Descriptors that open left unset stay at -1 and are skipped.
PtyLink::~PtyLink() {
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    delete m_readNotifier;
    delete m_writeNotifier;
    for (Wire* wire : {&m_rx, &m_tx}) {
        delete wire->wake;
        if (wire->timerFd >= 0)
            ::close(wire->timerFd);
    }
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    if (m_master >= 0)
        ::close(m_master);
}

// On any failure the error text is the failing step followed by strerror(errno). Descriptors
// opened before the failure stay open until the destructor closes them.
bool PtyLink::open(QString* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    // Non-blocking, so read and write return EAGAIN instead of stalling the event loop.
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
    // If the slave's settings cannot be read, they are left as they are, and open still succeeds.
    if (::tcgetattr(m_slaveHold, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(m_slaveHold, TCSANOW, &tio);
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLink::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A pty master is almost always writable, so this notifier is enabled only while m_pending
    // holds bytes; flushUnpaced turns it on and off.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLink::flushUnpaced);
    openWire(m_rx, &PtyLink::rxTick);
    openWire(m_tx, &PtyLink::txTick);
    // Both timers must exist even if pacing is never turned on.
    if (m_rx.timerFd < 0 || m_tx.timerFd < 0)
        return fail("timerfd_create");
    return true;
}

// The switch applies only to bytes read or written afterwards. Bytes already on a wire queue keep
// draining through their ticks. The timer slack is lowered only when pacing is turned on and is
// never restored.
void PtyLink::setPacing(bool on) {
    m_pacing = on;
    // A paced byte is due at an exact time: the kernel's default timer slack
    // (50 us) would add to every line's turnaround.
    if (on)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

// An existing symbolic link at the path is replaced. Any other file there is left in place, and
// creating the link then fails.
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

// Drains the master 4 KiB at a time until the read would block.
void PtyLink::onReadable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            const QByteArray bytes(buf, static_cast<qsizetype>(n));
            if (m_pacing)
                queueOnWire(m_rx, bytes);
            else
                emit bytesReceived(bytes);
            continue;
        }
        // EINTR retries the read. End of file, or EAGAIN, simply ends this round.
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

// Returns the number of bytes the master accepted. Any error other than EINTR counts as 0 bytes
// written.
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
    if (m_pacing) {
        queueOnWire(m_tx, bytes);
        return;
    }
    // The cap keeps the newest bytes. With 60 KiB pending and 8 KiB added, the oldest 4 KiB are
    // dropped.
    m_pending += bytes;
    if (m_pending.size() > kMaxPending)
        m_pending.remove(0, m_pending.size() - kMaxPending);
    flushUnpaced();
}

// Writes until m_pending is empty or the master is full. Leaving the notifier enabled while bytes
// remain makes activated call back here once the slave drains.
void PtyLink::flushUnpaced() {
    while (!m_pending.isEmpty()) {
        const qint64 w = writeSome(m_pending.constData(), m_pending.size());
        if (w <= 0)
            break;
        m_pending.remove(0, w);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

// The lambda holds the wire by reference, which stays valid because both wires are members of this
// object. Reading the expiration count makes the descriptor stop being readable. armed is cleared
// before the tick so that the tick's scheduleWire can arm the next wake.
void PtyLink::openWire(Wire& wire, void (PtyLink::*tick)()) {
    wire.timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wire.timerFd < 0)
        return;
    wire.wake = new QSocketNotifier(wire.timerFd, QSocketNotifier::Read, this);
    connect(wire.wake, &QSocketNotifier::activated, this, [this, &wire, tick] {
        quint64 expirations = 0;
        while (::read(wire.timerFd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
        wire.armed = false;
        (this->*tick)();
    });
}

// Arms at an absolute monotonic time. armed records whether timerfd_settime succeeded; if it
// failed, the next queueOnWire or tick tries again.
void PtyLink::armWire(Wire& wire, qint64 atNs) {
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(atNs / 1000000000LL);
    when.it_value.tv_nsec = static_cast<long>(atNs % 1000000000LL);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
        when.it_value.tv_nsec = 1; // all zero would disarm
    wire.armed = ::timerfd_settime(wire.timerFd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

void PtyLink::queueOnWire(Wire& wire, const QByteArray& bytes) {
    // When bytes join a busy line, they go in behind the queued ones, and nextDoneNs stays on the
    // first queued byte.
    if (wire.queue.isEmpty()) // an idle line starts the first byte now
        wire.nextDoneNs = NowNs() + kByteNs;
    wire.queue += bytes;
    // Bytes nobody takes must not pile up without bound.
    if (wire.queue.size() > kMaxPending)
        wire.queue.remove(0, wire.queue.size() - kMaxPending);
    scheduleWire(wire);
}

// Example: with nextDoneNs = T and now = T plus 2.5 byte times, the result is 2 + 1 = 3 bytes,
// capped at the queue length. Before T the result is 0.
qsizetype PtyLink::bytesThrough(const Wire& wire) const {
    const qint64 now = NowNs();
    if (now < wire.nextDoneNs)
        return 0;
    return std::min<qint64>(wire.queue.size(), (now - wire.nextDoneNs) / kByteNs + 1);
}

// The armed check leaves at most one wake pending per wire.
void PtyLink::scheduleWire(Wire& wire) {
    if (wire.queue.isEmpty() || wire.armed)
        return;
    // Due times advance by exact byte times from the start of a burst, so a
    // late wake-up does not add up over a long transfer.
    armWire(wire, wire.nextDoneNs);
}

// Releases every due byte as one chunk. nextDoneNs moves on by exactly that many byte times, so
// the next queued byte falls due one byte time later.
void PtyLink::rxTick() {
    const qsizetype n = bytesThrough(m_rx);
    if (n > 0) {
        const QByteArray bytes = m_rx.queue.left(n);
        m_rx.queue.remove(0, n);
        m_rx.nextDoneNs += n * kByteNs;
        emit bytesReceived(bytes);
    }
    scheduleWire(m_rx);
}

// nextDoneNs advances only by the bytes the master actually took. Bytes held back are therefore
// already due when the 1 ms retry fires, and they go out then.
void PtyLink::txTick() {
    const qsizetype n = bytesThrough(m_tx);
    const qint64 w = n > 0 ? writeSome(m_tx.queue.constData(), n) : 0;
    m_tx.queue.remove(0, w);
    m_tx.nextDoneNs += w * kByteNs;
    if (w < n)
        armWire(m_tx, NowNs() + kFullRetryNs); // the slave's queue is full
    else
        scheduleWire(m_tx);
}

} // namespace klvsim
