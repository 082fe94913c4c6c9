// The four timers of the configurator: the module watch, the read retry, the
// I/O monitor and the shared `delay` (held by TWaits).
#pragma once

#include "link/waits.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr int kModulWatchMs = 4000;
inline constexpr int kRetryMs = 5000;
inline constexpr int kMonitorMs = 500;
inline constexpr int kWireTabIndex = 1;

class Ttim {
  public:
    Ttim(TConfigurator& c, TWaits& waits);

    // Once, as the main window is first shown.
    void StartTimers();
    // The retry timer stops when a module identifies itself and at close.
    void StopRetryTimer();
    // The monitor button pressed down.
    void StartMonitor();
    bool MonitorActive() const;
    bool RetryActive() const;
    bool WatchActive() const;

    void ModulWatchTimer();
    void TimerTimer();
    void monitorTimer();

  private:
    TConfigurator& m_c;
    TWaits& m_waits;
    IClock& m_clock;
    IClock::TimerId m_modulWatch;
    IClock::TimerId m_timer;
    IClock::TimerId m_monitor;
};

} // namespace klv
