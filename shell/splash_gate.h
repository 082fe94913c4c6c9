// The close rule of the splash window: it goes only when its minimum time has
// passed and start-up has reported completion, whichever comes last.
#pragma once

namespace klv {

inline constexpr int kSplashMinimumMs = 5000;

class TSplashGate {
  public:
    // The one-shot timer `wait` starts with the splash.
    TSplashGate() = default;

    // The timer fired: it stops. Returns true: the splash asks to close.
    bool OnTimer() {
        m_timerRunning = false;
        return true;
    }
    // Start-up completed (also after a failed start-up). Returns true: the
    // splash asks to close.
    bool OnStartupCompleted() {
        m_completed = true;
        return true;
    }
    // A close request is refused while the timer runs or start-up is not done.
    bool CanClose() const { return !m_timerRunning && m_completed; }

    bool TimerRunning() const { return m_timerRunning; }
    bool Completed() const { return m_completed; }

  private:
    bool m_timerRunning = true;
    bool m_completed = false;
};

} // namespace klv
