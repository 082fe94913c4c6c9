// The clock port on Qt: one QTimer per timer, and a pump that sleeps in the
// event loop until something happens, so that a wait costs no processor time.
#pragma once

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>

#include "ports/clock.h"

class QTimer;

namespace klv {

class QtClock final : public IClock {
  public:
    QtClock();
    ~QtClock() override;
    QtClock(const QtClock&) = delete;
    QtClock& operator=(const QtClock&) = delete;

    TimerId CreateTimer(std::function<void()> handler) override;
    void StartTimer(TimerId id, int intervalMs, bool singleShot = false) override;
    void StopTimer(TimerId id) override;
    bool TimerActive(TimerId id) const override;
    // processEvents(WaitForMoreEvents): handles what is pending, otherwise
    // sleeps until an event (a timer, a datagram, a click) arrives.
    void PumpOnce() override;
    // processEvents(AllEvents): handles what is pending, never sleeps.
    void PumpPending() override;
    std::int64_t NowMs() const override;

    // Called after every timer handler, so that the window can render the
    // state the handler changed.
    void SetAfterTimer(std::function<void()> afterTimer) { m_afterTimer = std::move(afterTimer); }

    // Called before every pump, so that what a sequence changed (a status
    // text, the busy cursor) is on the screen while it waits.
    void SetBeforePump(std::function<void()> beforePump) { m_beforePump = std::move(beforePump); }

  private:
    QTimer* Find(TimerId id) const;

    std::map<TimerId, std::unique_ptr<QTimer>> m_timers;
    std::function<void()> m_afterTimer;
    std::function<void()> m_beforePump;
    QElapsedTimer m_elapsed;
    TimerId m_nextId = 1;
};

} // namespace klv
