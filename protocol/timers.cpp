/*
 * Runs three repeating jobs on the clock that TWaits owns, each bound to one of this class's
 * callbacks and created stopped in the constructor. StartTimers arms the module watch and the read
 * retry. StartMonitor arms the monitor, which stops itself once another tab is shown. The
 * callbacks share the configurator's flags: the watch counts down WatchHoldOff, reads and clears
 * AliveSeen, and may clear ModuleIdentified or LinkOpen. The retry reads the module only while
 * those flags allow it.
 */
#include "protocol/timers.h"

#include "protocol/sequences.h"

namespace klv {

// The callbacks capture this, so the clock must not fire them after this object is gone.
Ttim::Ttim(TConfigurator& c, TWaits& waits) : m_c(c), m_waits(waits), m_clock(waits.Clock()) {
    m_modulWatch = m_clock.CreateTimer([this] { ModulWatchTimer(); });
    m_timer = m_clock.CreateTimer([this] { TimerTimer(); });
    m_monitor = m_clock.CreateTimer([this] { monitorTimer(); });
}

void Ttim::StartTimers() {
    // The link counts as closed from the start, so the retry does not read the module before
    // LinkOpen is set again.
    m_c.EditFlags().LinkOpen = false;
    m_waits.StopDelay();
    m_clock.StartTimer(m_timer, kRetryMs);
    m_clock.StartTimer(m_modulWatch, kModulWatchMs);
}

void Ttim::StopRetryTimer() {
    m_clock.StopTimer(m_timer);
}
void Ttim::StartMonitor() {
    m_clock.StartTimer(m_monitor, kMonitorMs);
}
bool Ttim::MonitorActive() const {
    return m_clock.TimerActive(m_monitor);
}
bool Ttim::RetryActive() const {
    return m_clock.TimerActive(m_timer);
}
bool Ttim::WatchActive() const {
    return m_clock.TimerActive(m_modulWatch);
}

void Ttim::ModulWatchTimer() {
    auto& f = m_c.EditFlags();
    // Each tick with a hold-off only counts it down, so a value of 2 skips two whole watch
    // periods.
    if (f.WatchHoldOff > 0) {
        --f.WatchHoldOff;
        return;
    }
    // Only serial links are watched; a network module is not asked if it lives.
    if (m_c.Link.LinkKind != lkSerial)
        return;
    auto& v = m_c.View;
    const std::string unknown = "  " + m_c.T("Modul") + "?";
    // A sign of life arrived since the last tick: ask again and keep the module as identified.
    if (f.AliveSeen) {
        f.AliveSeen = false;
        if (m_c.Model.Identity.ModelText.empty())
            v.StatusPanels[0] = {unknown, TColor::Green};
        // A failed send marks the link closed, which also stops the retry from reading.
        if (!m_c.Send(CmdAliveCheck()))
            f.LinkOpen = false;
        return;
    }
    // No sign of life for a whole period: forget the module, show it red, and read it afresh.
    f.ModuleIdentified = false;
    v.lblModulID.clear();
    v.lblModulSerial.clear();
    v.edModulCustomID.clear();
    v.StatusPanels[0] = {unknown, TColor::Red};
    ReadModule(m_c);
    // ReadModule reports its send through LastSendOk, so it is checked only after the call.
    if (!m_c.LastSendOk)
        f.LinkOpen = false;
}

void Ttim::TimerTimer() {
    const auto& f = m_c.Flags;
    // Retries only while nothing is identified on an open serial link and the loader does not hold
    // it.
    if (!f.LoaderActive && m_c.Link.LinkKind == lkSerial && !f.ModuleIdentified && f.LinkOpen)
        ReadModule(m_c);
}

void Ttim::monitorTimer() {
    // Once the wiring tab is left the timer stops for good, and only StartMonitor starts it again.
    if (m_c.View.ActiveTab != kWireTabIndex) {
        m_clock.StopTimer(m_monitor);
        return;
    }
    // While the firmware loader owns the link a poll would reach the boot
    // loader as a line and spoil the download.
    if (m_c.View.btnMonitorDown && !m_c.Flags.LoaderActive)
        m_c.Send(CmdPoll());
}

} // namespace klv
