/*
 * Logs and shows errors that nothing else handled: each report is appended with an ISO time stamp
 * to the log, echoed to stderr, then shown through the presenter or a message box.
 * KlvApplication::notify turns an exception from an event handler into a report and marks the
 * event unhandled; OnTerminate, installed by InstallTerminateHandler, reports the active exception
 * and aborts. g_showing keeps a report made while another is shown from opening a second box.
 */
#include "shell/error_report.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace klv {

namespace {

QString g_logDir;
std::function<void(const QString&)> g_presenter;
bool g_showing = false;

QString DescribeCurrentException() {
    try {
        // Rethrowing is the way to read the exception being handled, so this may only be called
        // while one is current; without one, the bare throw calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void AppendToLog(const QString& text) {
    QFile log(ErrorLogPath());
    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                             text + QLatin1Char('\n');
        log.write(line.toUtf8());
    }
    // The line reaches stderr even when the log file cannot be opened.
    std::fprintf(stderr, "klvset: %s\n", text.toLocal8Bit().constData());
}

void Present(const QString& text) {
    if (g_presenter) {
        g_presenter(text);
        return;
    }
    // A box only on the window thread of a running application.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    QMessageBox::critical(nullptr, QStringLiteral("KLV Konfigurator"),
                          QStringLiteral("An unexpected error occurred:\n\n%1\n\nLogged in %2")
                              .arg(text, QDir::toNativeSeparators(ErrorLogPath())));
}

[[noreturn]] void OnTerminate() {
    QString text = QStringLiteral("terminate called");
    if (std::current_exception())
        text += QStringLiteral(": ") + DescribeCurrentException();
    AppendToLog(text);
    if (!g_showing) {
        g_showing = true;
        Present(text);
    }
    std::abort();
}

} // namespace

KlvApplication::KlvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KlvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportUnexpectedError(DescribeCurrentException());
        return false;
    }
}

void SetErrorLogDir(const QString& dir) {
    g_logDir = dir;
}

QString ErrorLogPath() {
    // Until SetErrorLogDir sets a non-empty folder, the log goes to the system's temp folder.
    const QString dir = g_logDir.isEmpty() ? QDir::tempPath() : g_logDir;
    return QDir(dir).filePath(QString::fromLatin1(kErrorLogName));
}

void ReportUnexpectedError(const QString& text) {
    AppendToLog(text);
    if (g_showing)
        return;
    g_showing = true;
    Present(text);
    g_showing = false;
}

void SetErrorPresenter(std::function<void(const QString&)> presenter) {
    g_presenter = std::move(presenter);
}

void InstallTerminateHandler() {
    std::set_terminate(OnTerminate);
}

} // namespace klv
