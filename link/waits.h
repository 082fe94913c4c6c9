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

    // A stop asked from outside (klvctl's first Ctrl-C or SIGTERM): a
    // sequence ends at its next point between two commands, once the
    // command it sent last has had its pacing wait, so that the module
    // never gets part of a line or a command cut short. A wait for an
    // answer ends at once. The window never asks for one.
    void RequestStop() { m_stopRequested = true; }
    void ClearStop() { m_stopRequested = false; }
    bool StopRequested() const { return m_stopRequested; }

    // The handler of `delay`.
    void delayTimer();

    IClock& Clock() { return m_clock; }

  private:
    IClock& m_clock;
    IClock::TimerId m_delay;
    bool m_delayElapsed = true;
    bool m_stopRequested = false;
};

} // namespace klv
