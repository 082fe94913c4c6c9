// A deterministic clock for tests: time stands still until the pump finds
// nothing pending, then jumps to the next due timer or posted event.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ports/clock.h"

namespace klv {

class VirtualClock final : public IClock {
  public:
    TimerId CreateTimer(std::function<void()> handler) override;
    void StartTimer(TimerId id, int intervalMs, bool singleShot = false) override;
    void StopTimer(TimerId id) override;
    bool TimerActive(TimerId id) const override;
    void PumpOnce() override;
    void PumpPending() override;
    std::int64_t NowMs() const override { return m_now; }

    // An outside event (a reply arriving, a click) at a time from now; zero
    // makes it pending at once.
    void Post(std::int64_t afterMs, std::function<void()> event);
    // Runs the pump until the given time; events due by then are handled.
    void AdvanceTo(std::int64_t ms);
    void Advance(std::int64_t ms) { AdvanceTo(m_now + ms); }
    std::int64_t PumpCount() const { return m_pumps; }

  private:
    struct Timer {
        std::function<void()> handler;
        int interval = 0;
        bool singleShot = false;
        bool active = false;
        std::int64_t due = 0;
        std::uint64_t order = 0; // start order breaks ties between equal due times
    };
    struct Event {
        std::int64_t due;
        std::uint64_t order;
        std::function<void()> fn;
    };

    // Runs everything due at the current time; true when something ran.
    bool RunDue();
    std::int64_t NextDue() const;

    std::map<TimerId, Timer> m_timers;
    std::vector<Event> m_events;
    std::int64_t m_now = 0;
    std::int64_t m_pumps = 0;
    std::uint64_t m_order = 0;
    TimerId m_nextId = 1;
};

} // namespace klv
