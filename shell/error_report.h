// The last line of defence: an exception that escapes an event handler, or a
// call of std::terminate, is shown in a message box and appended to
// klvset-error.log in ProgramDir. The program never disappears silently.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace klv {

inline constexpr char kErrorLogName[] = "klvset-error.log";

// Catches what an event handler throws; the event counts as not handled and
// the program goes on.
class KlvApplication final : public QApplication {
  public:
    KlvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Where the log goes; until ProgramDir is known, the system's temp folder.
void SetErrorLogDir(const QString& dir);
QString ErrorLogPath();

// Writes the text with a time stamp to the log and shows it. While one report
// is shown, further ones are only logged.
void ReportUnexpectedError(const QString& text);

// Replaces the message box (tests record the text instead). An empty
// function restores the box.
void SetErrorPresenter(std::function<void(const QString&)> presenter);

// std::terminate: the active exception (if any) is reported, then abort.
void InstallTerminateHandler();

} // namespace klv
