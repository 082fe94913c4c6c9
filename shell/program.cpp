#include "shell/program.h"

namespace klv {

TProgram::TProgram(const TShellOptions& options, TShellPorts ports)
    : m_main(std::make_unique<TMain>(options, std::move(ports))) {
    m_waits = std::make_unique<TWaits>(m_clock);
    m_tim = std::make_unique<Ttim>(m_main->Config(), *m_waits);
    m_main->AttachTimers(*m_waits, *m_tim);
    // The channels after the timers: they open nothing until FormShow scans.
    ComPortMap comPorts = ScanComPortDevices();
    comPorts.AddUserEntries(options.ComMap); // checked when the options were read
    m_links = std::make_unique<TLinkUi>(*m_main, *m_waits, std::move(comPorts));
    // A timer tick changes the state like any other event: render it.
    m_clock.SetAfterTimer([this] { m_main->Render(); });
    // A sequence waiting in the event loop shows what it has set so far.
    m_clock.SetBeforePump([this] { m_main->Render(); });
}

TProgram::~TProgram() {
    m_clock.SetAfterTimer({});
    m_clock.SetBeforePump({});
    m_links.reset();
    m_tim.reset();
    m_waits.reset();
    m_main.reset();
}

} // namespace klv
