// klvctl run as a child process by the end-to-end tests: its environment
// without the caller's link settings, the wait in the event loop (so an
// in-process simulator keeps answering), and hooks that may signal it.
#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>

#include "link/qt_clock.h"
#include "support/sim_rig.h"

namespace klv::test {

struct CtlRun {
    int exitCode = -1; // -1: crashed or still running after two minutes
    std::string out, err;
};

// The caller's KLV_* link settings and locale are left out, so that only the
// arguments choose; the texts' language is the default one. Unless realTime,
// klvctl runs on the tests' time scale.
inline QProcessEnvironment CtlEnvironment(bool realTime = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (realTime)
        env.remove(kTestTimeScaleVariable);
    else
        env.insert(kTestTimeScaleVariable, QString::number(kTestTimeScale));
    for (const char* name : {"KLV_BROADCAST", "KLV_MAC_PORT", "KLV_IP_PORT", "KLV_DISCOVERY_PORT",
                             "KLV_COM_MAP", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

struct CtlHooks {
    // Called every pollMs while klvctl runs.
    std::function<void(QProcess&)> poll;
    int pollMs = 5;
    // Called with all klvctl wrote to standard error so far, as it arrives.
    std::function<void(QProcess&, const std::string&)> onError;
};

// Runs klvctl with args and waits, at most two minutes, in the event loop.
inline CtlRun RunCtl(const QStringList& args, const QProcessEnvironment& env,
                     const CtlHooks& hooks = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    std::string err;
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
        err += p.readAllStandardError().toStdString();
        if (hooks.onError)
            hooks.onError(p, err);
    });
    QTimer poll;
    if (hooks.poll) {
        QObject::connect(&poll, &QTimer::timeout, [&] { hooks.poll(p); });
        poll.start(hooks.pollMs);
    }
    p.start(QStringLiteral(KLVCTL_PATH), args);
    loop.exec();
    poll.stop();
    CtlRun r;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = err + p.readAllStandardError().toStdString();
    return r;
}

} // namespace klv::test
