// The commands that left for the module, as steps a person can name ("name",
// "A3", "restart"), so that an interrupted operation can say what reached
// the module. A decorator on the configurator's transport: every command
// goes on to the link unchanged. Reads change nothing and are no steps.
// Only a command's letter and its channel or telegram digit are kept, so a
// password or a name never stays here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"
#include "ports/transport.h"

namespace klv::ctl {

// The step a command is, or empty for a read or anything else that changes
// nothing in the module.
std::string StepName(std::string_view command);

class TSentSteps final : public ITransportPort {
  public:
    // `link` tells the MAC prefix, which comes off before the command is
    // named.
    TSentSteps(const TLinkState& link, ITransportPort& inner) : m_link(link), m_inner(inner) {}

    bool SerialWrite(std::string_view bytes) override;
    bool UdpBroadcast(std::string_view bytes, std::uint16_t port) override;
    bool UdpSend(std::string_view bytes, const std::string& address, std::uint16_t port) override;

    // The steps that left, in order; a send the link refused is not among
    // them.
    const std::vector<std::string>& Steps() const { return m_steps; }
    // How many reads (Q) left: a connect that sent none found no module.
    int Reads() const { return m_reads; }

  private:
    void Record(std::string_view command);

    const TLinkState& m_link;
    ITransportPort& m_inner;
    // The letter (and digit) of a serial command whose CR has not gone yet.
    std::string m_serialCommand;
    std::vector<std::string> m_steps;
    int m_reads = 0;
};

} // namespace klv::ctl
