#include "link/qt_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace klv {

QtClock::QtClock() {
    m_elapsed.start();
}

QtClock::~QtClock() = default;

IClock::TimerId QtClock::CreateTimer(std::function<void()> handler) {
    const TimerId id = m_nextId++;
    auto timer = std::make_unique<QTimer>();
    // A coarse timer may fire up to 5 % early; the module's pacing delays
    // must not end before their time.
    timer->setTimerType(Qt::PreciseTimer);
    // The after-timer hook is looked up at each tick: it may be set after
    // the timer was created.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                     [this, handler = std::move(handler)] {
                         handler();
                         if (m_afterTimer)
                             m_afterTimer();
                     });
    m_timers.emplace(id, std::move(timer));
    return id;
}

QTimer* QtClock::Find(TimerId id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : it->second.get();
}

void QtClock::StartTimer(TimerId id, int intervalMs, bool singleShot) {
    if (QTimer* t = Find(id)) {
        t->setSingleShot(singleShot);
        t->start(intervalMs); // restarts a running timer
    }
}

void QtClock::StopTimer(TimerId id) {
    if (QTimer* t = Find(id))
        t->stop();
}

bool QtClock::TimerActive(TimerId id) const {
    const QTimer* t = Find(id);
    return t && t->isActive();
}

void QtClock::PumpOnce() {
    if (m_beforePump)
        m_beforePump();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtClock::PumpPending() {
    if (m_beforePump)
        m_beforePump();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::int64_t QtClock::NowMs() const {
    return m_elapsed.elapsed();
}

} // namespace klv
