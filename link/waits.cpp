#include "link/waits.h"

namespace klv {

TWaits::TWaits(IClock& clock) : m_clock(clock) {
    m_delay = m_clock.CreateTimer([this] { delayTimer(); });
}

void TWaits::StartDelay(int ms) {
    m_clock.StopTimer(m_delay);
    m_delayElapsed = false;
    m_clock.StartTimer(m_delay, ms);
}

void TWaits::StopDelay() {
    m_clock.StopTimer(m_delay);
}

void TWaits::delayTimer() {
    m_clock.StopTimer(m_delay);
    m_delayElapsed = true;
}

void TWaits::DelayPumping(int ms) {
    StartDelay(ms);
    while (!m_delayElapsed)
        m_clock.PumpOnce();
}

void TWaits::WaitForFlag(int ms, const bool& flag) {
    StartDelay(ms);
    // The flag is tested after a pass of pumping, so a flag that is already set
    // ends the wait after exactly one pass; that pass handles what is pending
    // without sleeping for the next event.
    while (!m_delayElapsed) {
        if (m_stopRequested) {
            m_clock.StopTimer(m_delay);
            m_delayElapsed = true;
            return;
        }
        if (flag)
            m_clock.PumpPending();
        else
            m_clock.PumpOnce();
        if (flag) {
            m_clock.StopTimer(m_delay);
            m_delayElapsed = true;
            return;
        }
    }
}

} // namespace klv
