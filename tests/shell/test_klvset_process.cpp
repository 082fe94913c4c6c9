// klvset's command line as a process: --help and --version need no display,
// and a refused option ends the program before anything starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out, err;
};

// No display and no platform chosen, as on a server or in a plain ssh login.
ProcessRun RunKlvset(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KLVSET_PATH), args);
    ProcessRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(KlvsetProcess, HelpAndVersionNeedNoDisplay) {
    const ProcessRun help = RunKlvset({QStringLiteral("--help")});
    EXPECT_EQ(help.status, QProcess::NormalExit);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char* option : {"--broadcast", "--no-splash", "--splash-ms", "--version", "-debug"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(option))) << option;

    const ProcessRun version = RunKlvset({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("klvset V ")));
}

TEST(KlvsetProcess, UnknownOptionIsRefusedAndNothingStarts) {
    for (const char* option : {"--bogus", "--brodcast=127.255.255.255"}) {
        QTemporaryDir dir;
        const ProcessRun r =
            RunKlvset({QStringLiteral("--data-dir"), dir.path(), QString::fromLatin1(option)});
        EXPECT_EQ(r.status, QProcess::NormalExit) << option;
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(option).section('=', 0, 0))) << option;
        // Nothing started: not one store or folder was made.
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << option;
    }
}

} // namespace
