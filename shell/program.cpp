#include "shell/program.h"

namespace klv {

TProgram::TProgram(const TShellOptions& options, TShellPorts ports)
    : m_main(std::make_unique<TMain>(options, std::move(ports))) {
    m_waits = std::make_unique<TWaits>(m_clock);
    m_tim = std::make_unique<Ttim>(m_main->Config(), *m_waits);
    m_main->AttachTimers(*m_waits, *m_tim);
    // A timer tick changes the state like any other event: render it.
    m_clock.SetAfterTimer([this] { m_main->Render(); });
}

TProgram::~TProgram() {
    m_clock.SetAfterTimer({});
    m_tim.reset();
    m_waits.reset();
    m_main.reset();
}

} // namespace klv
