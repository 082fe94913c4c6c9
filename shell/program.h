// The configurator's windows and holders, created in their start-up order:
// the main window first (its FormCreate restores the working state and
// touches no timer), then the clock's users, the waits and Ttim.
#pragma once

#include <memory>

#include "link/qt_clock.h"
#include "protocol/timers.h"
#include "link/waits.h"
#include "shell/main_window.h"
#include "shell/qt_link_ui.h"

namespace klv {

class TProgram {
  public:
    explicit TProgram(const TShellOptions& options, TShellPorts ports = {});
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TMain& Main() { return *m_main; }
    TWaits& Waits() { return *m_waits; }
    Ttim& Tim() { return *m_tim; }
    QtClock& Clock() { return m_clock; }
    TLinkUi& Links() { return *m_links; }

  private:
    QtClock m_clock;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TWaits> m_waits;
    std::unique_ptr<Ttim> m_tim;
    std::unique_ptr<TLinkUi> m_links;
};

} // namespace klv
