// The clock port on Qt: one QTimer per timer, and a pump that sleeps in the
// event loop until something happens, so that a wait costs no processor time.
//
// Tests may run the clock faster than real time (SetTimeScale): every
// interval is divided by the scale before it reaches its QTimer, and NowMs
// counts program milliseconds, so the code above the clock still works with
// the product's values (a 500 ms write step, a 12 s watch hold-off) while a
// test waits a tenth of that. The program runs unscaled.
#pragma once

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>

#include "ports/clock.h"

class QTimer;

namespace klv {

// Test-only: a QtClock reads its time scale from this environment variable
// when it is made, so that a test can run klvset as a child process on a fast
// clock. Unset or not a number above zero: real time.
inline constexpr char kTestTimeScaleVariable[] = "KLV_TEST_TIME_SCALE";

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
    // Program milliseconds: real milliseconds times the scale.
    std::int64_t NowMs() const override;

    // For tests: program time runs `scale` times as fast as real time (a
    // scale of 10 makes a 500 ms wait take 50 ms). 1 is real time; values of
    // zero or below are taken as 1. NowMs goes on from where it was; a timer
    // that runs is restarted with its interval in the new scale.
    void SetTimeScale(double scale);
    double TimeScale() const { return m_scale; }

    // Called after every timer handler, so that the window can render the
    // state the handler changed.
    void SetAfterTimer(std::function<void()> afterTimer) { m_afterTimer = std::move(afterTimer); }

    // Called before every pump, so that what a sequence changed (a status
    // text, the busy cursor) is on the screen while it waits.
    void SetBeforePump(std::function<void()> beforePump) { m_beforePump = std::move(beforePump); }

  private:
    struct Timer {
        std::unique_ptr<QTimer> timer;
        int intervalMs = 0; // in program time
    };
    Timer* Find(TimerId id);
    const Timer* Find(TimerId id) const;
    // A program interval in real milliseconds, never shorter than asked for
    // in program time.
    int RealMs(int programMs) const;

    std::map<TimerId, Timer> m_timers;
    std::function<void()> m_afterTimer;
    std::function<void()> m_beforePump;
    QElapsedTimer m_elapsed; // real time since the last change of scale
    double m_baseMs = 0;     // program time at the last change of scale
    double m_scale = 1;
    TimerId m_nextId = 1;
};

} // namespace klv
