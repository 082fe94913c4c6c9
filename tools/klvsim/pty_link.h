// The serial side of the simulator: the master end of a pseudo-terminal. A
// configurator opens the slave end as its serial device.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace klvsim {

class PtyLink : public QObject {
    Q_OBJECT
  public:
    explicit PtyLink(QObject* parent = nullptr);
    ~PtyLink() override;

    bool open(QString* error);
    QString slavePath() const { return m_slavePath; }
    // A symbolic link to the slave, removed again on destruction.
    bool makeLink(const QString& linkPath, QString* error);

    // 9600 baud, 8N1: ten bit times per byte, about 1.04 ms, in both
    // directions. A byte is handed on once its last bit has crossed the wire:
    // what the client writes reaches the module that late, and a reply
    // reaches the client that late.
    void setPacing(bool on);
    void write(const QByteArray& bytes);

  signals:
    void bytesReceived(const QByteArray& bytes);

  private:
    // One direction of a paced line: bytes queue up and leave one byte time
    // after another; the line is busy until the last queued byte is through.
    // A wire wakes through a timer descriptor: a byte time is about a
    // millisecond, finer than the event loop's timers, whose rounding would
    // add up to a byte time to every line.
    struct Wire {
        QByteArray queue;
        qint64 nextDoneNs = 0; // monotonic time when the first queued byte is through
        int timerFd = -1;
        QSocketNotifier* wake = nullptr;
        bool armed = false;
    };
    void onReadable();
    void flushUnpaced();
    void queueOnWire(Wire& wire, const QByteArray& bytes);
    // The number of queued bytes through the wire by now.
    qsizetype bytesThrough(const Wire& wire) const;
    void scheduleWire(Wire& wire);
    void armWire(Wire& wire, qint64 atNs);
    void openWire(Wire& wire, void (PtyLink::*tick)());
    void rxTick();
    void txTick();
    qint64 writeSome(const char* data, qint64 n);

    int m_master = -1;
    // Held open so that the master never reports a hang-up while no client
    // has the slave open (a hung-up master is readable forever).
    int m_slaveHold = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_readRetry;
    QByteArray m_pending;
    bool m_pacing = false;
    Wire m_rx;
    Wire m_tx;
};

} // namespace klvsim
