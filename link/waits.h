// The wait family on the one shared one-shot timer `delay`. A wait pumps the
// event queue, so replies, ticks and clicks are handled while it runs; a wait
// started inside another restarts `delay`, and when the inner one ends the
// outer one ends at its next test as well.
#pragma once

#include "ports/clock.h"

namespace klv {

class TWaits {
  public:
    explicit TWaits(IClock& clock);

    void StartDelay(int ms);
    void StopDelay();
    void DelayPumping(int ms);
    // Ends when the flag is set or ms have passed; the caller reads the flag.
    void WaitForFlag(int ms, const bool& flag);
    bool DelayElapsed() const { return m_delayElapsed; }

    // The handler of `delay`.
    void delayTimer();

    IClock& Clock() { return m_clock; }

  private:
    IClock& m_clock;
    IClock::TimerId m_delay;
    bool m_delayElapsed = true;
};

} // namespace klv
