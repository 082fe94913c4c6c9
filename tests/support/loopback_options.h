// The options of a klvset that a test runs in its own process: its data in
// the test's folder, the loopback broadcast address and loopback ports, so
// that nothing it sends can leave 127.0.0.0/8 and tests run side by side.
#pragma once

#include <QUdpSocket>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace klv::test {

// A UDP port that nothing listens on right now.
inline quint16 FreeUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

struct LoopbackPorts {
    quint16 discovery = 0; // 0: a free port
    quint16 mac = 0;
    quint16 ip = 0;
};

// The test's own arguments come last, so they win.
inline TShellOptions LoopbackOptions(const std::string& dataDir,
                                     const std::vector<std::string>& extra = {},
                                     LoopbackPorts ports = {}) {
    auto port = [](quint16 p) { return std::to_string(p != 0 ? p : FreeUdpPort()); };
    std::vector<std::string> args{
        "--data-dir",          dataDir,      "--broadcast",   "127.255.255.255", "--discovery-port",
        port(ports.discovery), "--mac-port", port(ports.mac), "--ip-port",       port(ports.ip)};
    args.insert(args.end(), extra.begin(), extra.end());
    return ParseShellOptions(args, nullptr);
}

} // namespace klv::test
