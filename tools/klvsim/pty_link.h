// The serial side of the simulator: the master end of a pseudo-terminal. A
// configurator opens the slave end as its serial device.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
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

    // 9600 baud, 8N1: ten bit times per byte, about 1.04 ms.
    void setPacing(bool on) { m_pacing = on; }
    void write(const QByteArray& bytes);

  signals:
    void bytesReceived(const QByteArray& bytes);

  private:
    void onReadable();
    void flushUnpaced();
    void pacedTick();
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
    QTimer m_paceTimer;
    QElapsedTimer m_paceClock;
    qint64 m_paceSent = 0;
};

} // namespace klvsim
