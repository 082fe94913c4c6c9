// Time as a port: timers and the event pump that every wait runs on. The
// program uses Qt's event loop; tests use VirtualClock, which jumps to the next
// due event so that a twelve-second hold-off runs in microseconds.
#pragma once

#include <cstdint>
#include <functional>

namespace klv {

class IClock {
  public:
    using TimerId = int;
    virtual ~IClock() = default;

    // A timer calls its handler every interval until stopped (or once, for a
    // single-shot start). Starting a running timer restarts its interval.
    virtual TimerId CreateTimer(std::function<void()> handler) = 0;
    virtual void StartTimer(TimerId id, int intervalMs, bool singleShot = false) = 0;
    virtual void StopTimer(TimerId id) = 0;
    virtual bool TimerActive(TimerId id) const = 0;

    // Handles the pending events; when there are none, sleeps until at least
    // one arrives. Never returns at once with nothing done while a timer runs,
    // so a wait built on it does not spin.
    virtual void PumpOnce() = 0;
    // Handles the events already pending and returns without sleeping.
    virtual void PumpPending() = 0;

    virtual std::int64_t NowMs() const = 0;
};

} // namespace klv
