// The File menu's configuration entries, a window part: "Neu", "Laden",
// "Speichern" (enabled from the first module identification on) and
// "Speichern als ..". The operations are TConfigFiles (files/config_files.h);
// this part connects the entries, gives them their hints and tells the user
// what went wrong. It also owns the reading of a module's own file, which
// the display hooks route to it when a module has been identified.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "files/config_files.h"
#include "ui/window_part.h"

class QAction;

namespace klv {

struct TMainWidgets;

class TFileMenu final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // report: shows what an operation has to tell the user.
    TFileMenu(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs,
              std::function<std::string()> configDir, const TMainWidgets& w, THandleEvent handle,
              std::function<void(const TFileReport&)> report);

    TConfigFiles& Files() { return m_files; }
    // The main window shows the entries' enabling.
    void Render() override {}

  private:
    TConfigFiles m_files;
};

} // namespace klv
