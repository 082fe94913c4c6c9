#include "ctl/sent_steps.h"

namespace klv::ctl {

std::string StepName(std::string_view command) {
    if (command.empty())
        return {};
    const char digit = command.size() > 1 ? command[1] : '\0';
    switch (command[0]) {
    case 'n':
        return "name";
    case 'z':
        if (digit >= '0' && digit <= '7')
            return std::string("A") + digit;
        return {};
    case 'X':
        return "restart";
    case 'd':
        return "watchdog";
    case 'k':
        return "variant key";
    case 't':
        // The selector: telegram k's first half is 2k, its second 2k + 1.
        if (digit >= '0' && digit <= '0' + 15) {
            const int s = digit - '0';
            return "E" + std::to_string(s / 2) + (s % 2 == 0 ? " half 1" : " half 2");
        }
        return {};
    case 'a':
        return "user";
    case 'p':
        return "password";
    case 'c':
        return "addresses";
    default:
        return {};
    }
}

void TSentSteps::Record(std::string_view command) {
    if (command == "Q")
        ++m_reads;
    std::string step = StepName(command);
    if (!step.empty())
        m_steps.push_back(std::move(step));
}

bool TSentSteps::SerialWrite(std::string_view bytes) {
    // The command and its CR go out as two writes; the step counts once
    // the CR has gone too.
    const bool ok = m_inner.SerialWrite(bytes);
    if (bytes == "\r") {
        if (ok && !m_serialCommand.empty())
            Record(m_serialCommand);
        m_serialCommand.clear();
    } else if (ok && !bytes.empty()) {
        // The letter, and the digit after z and t: nothing of a value.
        const bool digit = bytes[0] == 'z' || bytes[0] == 't';
        m_serialCommand = std::string(bytes.substr(0, digit ? 2 : 1));
    } else {
        m_serialCommand.clear();
    }
    return ok;
}

bool TSentSteps::UdpBroadcast(std::string_view bytes, std::uint16_t port) {
    const bool ok = m_inner.UdpBroadcast(bytes, port);
    if (ok && !m_link.MacPrefix.empty() &&
        bytes.substr(0, m_link.MacPrefix.size()) == m_link.MacPrefix)
        Record(bytes.substr(m_link.MacPrefix.size()));
    return ok;
}

bool TSentSteps::UdpSend(std::string_view bytes, const std::string& address, std::uint16_t port) {
    const bool ok = m_inner.UdpSend(bytes, address, port);
    if (ok)
        Record(bytes.substr(0, bytes.find('\r')));
    return ok;
}

} // namespace klv::ctl
