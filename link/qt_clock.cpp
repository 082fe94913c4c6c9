/*
 * Runs the program's timers and sleeps in Qt's event loop while keeping its own program time. Each
 * timer id maps to a QTimer plus its interval in program milliseconds, and every interval passes
 * through RealMs, which divides it by the scale. NowMs adds scaled elapsed real time to a base
 * that SetTimeScale advances, so a change of scale never makes program time jump or run back.
 */
#include "link/qt_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace klv {

QtClock::QtClock() {
    m_elapsed.start();
    if (const char* text = std::getenv(kTestTimeScaleVariable)) {
        char* end = nullptr;
        const double scale = std::strtod(text, &end);
        // The whole text must be a finite positive number: "10" gives scale 10, while "10x", "",
        // "0", "-1" and "nan" leave real time.
        if (end != text && *end == '\0' && std::isfinite(scale) && scale > 0)
            m_scale = scale;
    }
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
    m_timers.emplace(id, Timer{std::move(timer), 0});
    return id;
}

QtClock::Timer* QtClock::Find(TimerId id) {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : &it->second;
}

const QtClock::Timer* QtClock::Find(TimerId id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : &it->second;
}

int QtClock::RealMs(int programMs) const {
    // Zero or negative intervals and an unscaled clock pass through unchanged. For example, 500 ms
    // at scale 10 gives 50 and 5 ms at scale 2 gives 3, and a tiny scale is capped at the largest
    // int.
    if (programMs <= 0 || m_scale == 1)
        return programMs;
    // Rounded up: a scaled wait must not end before its program time.
    const double real = std::ceil(static_cast<double>(programMs) / m_scale);
    return static_cast<int>(std::min(real, double{std::numeric_limits<int>::max()}));
}

void QtClock::StartTimer(TimerId id, int intervalMs, bool singleShot) {
    if (Timer* t = Find(id)) {
        t->intervalMs = intervalMs;
        t->timer->setSingleShot(singleShot);
        t->timer->start(RealMs(intervalMs)); // restarts a running timer
    }
}

void QtClock::StopTimer(TimerId id) {
    if (Timer* t = Find(id))
        t->timer->stop();
}

bool QtClock::TimerActive(TimerId id) const {
    const Timer* t = Find(id);
    return t && t->timer->isActive();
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
    const double real = static_cast<double>(m_elapsed.nsecsElapsed()) / 1e6;
    return static_cast<std::int64_t>(m_baseMs + real * m_scale);
}

void QtClock::SetTimeScale(double scale) {
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // Program time so far is folded into the base before the scale changes: 100 real ms at scale
    // 10 adds 1000, then counting restarts from zero under the new scale.
    m_baseMs += static_cast<double>(m_elapsed.nsecsElapsed()) / 1e6 * m_scale;
    m_elapsed.restart();
    m_scale = scale;
    for (auto& [id, t] : m_timers)
        if (t.timer->isActive())
            t.timer->start(RealMs(t.intervalMs));
}

} // namespace klv
