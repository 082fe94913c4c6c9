// Command line of the klvsim program.
#pragma once

#include "tools/klvsim/simulator.h"

#include <QString>
#include <QStringList>

namespace klvsim {

struct ClientRequest {
    QString target;  // serial:PATH, ip:HOST:PORT, mac:MAC@HOST:PORT, discover:HOST:PORT
    QString command; // with escapes (\r, \xNN) already resolved
    int waitMs = 1500;
};

struct ParsedCommandLine {
    bool ok = false;
    bool help = false;
    QString error;
    bool client = false;
    ClientRequest clientRequest;
    SimOptions sim;
};

ParsedCommandLine ParseCommandLine(const QStringList& arguments);
QString HelpText();

} // namespace klvsim
