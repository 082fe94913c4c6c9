/*
 * Implements IClock for tests on virtual milliseconds. Timers and posted events each carry a due
 * time and a sequence number from the shared counter m_order. RunDue runs all that is due at m_now
 * in that sequence. Time moves only in PumpOnce, which jumps to NextDue when nothing is pending,
 * and in AdvanceTo, which steps through every due time up to a target.
 */
#include "link/virtual_clock.h"

#include <algorithm>
#include <limits>

namespace klv {

IClock::TimerId VirtualClock::CreateTimer(std::function<void()> handler) {
    // Ids start at 1 because RunDue uses 0 to mark a posted event; a created timer stays inactive
    // until StartTimer.
    const TimerId id = m_nextId++;
    m_timers[id].handler = std::move(handler);
    return id;
}

void VirtualClock::StartTimer(TimerId id, int intervalMs, bool singleShot) {
    auto& t = m_timers.at(id);
    // A negative interval counts as 0, which makes the timer due at once.
    t.interval = std::max(intervalMs, 0);
    t.singleShot = singleShot;
    t.active = true;
    t.due = m_now + t.interval;
    // A restart takes a fresh sequence number, so it runs after anything queued earlier for the
    // same due time.
    t.order = m_order++;
}

void VirtualClock::StopTimer(TimerId id) {
    m_timers.at(id).active = false;
}

bool VirtualClock::TimerActive(TimerId id) const {
    return m_timers.at(id).active;
}

void VirtualClock::Post(std::int64_t afterMs, std::function<void()> event) {
    // Events and timers share one sequence counter, so ties between them go to whichever was
    // queued first.
    m_events.push_back({m_now + std::max<std::int64_t>(afterMs, 0), m_order++, std::move(event)});
}

std::int64_t VirtualClock::NextDue() const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& [id, t] : m_timers)
        if (t.active)
            next = std::min(next, t.due);
    for (const auto& e : m_events)
        next = std::min(next, e.due);
    return next;
}

bool VirtualClock::RunDue() {
    // Collect what is due now, oldest first; handlers may start, stop or post
    // more, which the next pass sees.
    struct Item {
        std::uint64_t order;
        TimerId timer; // 0 for a posted event
        std::function<void()> fn;
    };
    std::vector<Item> due;
    // Events are removed before they run, so one that a handler posts with no delay waits for the
    // next pass.
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (it->due <= m_now) {
            due.push_back({it->order, 0, std::move(it->fn)});
            it = m_events.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [id, t] : m_timers)
        if (t.active && t.due <= m_now)
            due.push_back({t.order, id, {}});
    std::sort(due.begin(), due.end(),
              [](const Item& a, const Item& b) { return a.order < b.order; });
    for (auto& item : due) {
        if (item.timer == 0) {
            item.fn();
            continue;
        }
        auto& t = m_timers.at(item.timer);
        if (!t.active || t.due > m_now)
            continue; // stopped or restarted by an earlier handler of this pass
        if (t.singleShot)
            t.active = false;
        else
            t.due = m_now + std::max(t.interval, 1);
        t.order = m_order++;
        auto handler = t.handler; // the handler may restart its own timer
        handler();
    }
    return !due.empty();
}

void VirtualClock::PumpOnce() {
    ++m_pumps;
    if (RunDue())
        return;
    const std::int64_t next = NextDue();
    if (next == std::numeric_limits<std::int64_t>::max())
        return; // nothing will ever happen: a real loop would sleep for good
    m_now = next;
    RunDue();
}

void VirtualClock::PumpPending() {
    ++m_pumps;
    RunDue();
}

// Example: now 0, repeating timer of 100, AdvanceTo(250): it runs at 100 and 200, stops before
// 300, then sets now to 250. A target in the past leaves the time unchanged.
void VirtualClock::AdvanceTo(std::int64_t ms) {
    for (;;) {
        RunDue();
        const std::int64_t next = NextDue();
        if (next > ms)
            break;
        m_now = next;
    }
    m_now = std::max(m_now, ms);
    RunDue();
}

} // namespace klv
