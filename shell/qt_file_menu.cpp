/*
 * Connects the File menu's configuration entries to the TConfigFiles this part owns. Hints are
 * tagged, tooltips are made visible, and the report callback is handed to the operations before
 * any entry can fire. Each entry's trigger runs its operation inside the window's event handler.
 */
#include "shell/qt_file_menu.h"

#include <QAction>
#include <QMenu>

#include "shell/main_window.h"
#include "ui/widget_tags.h"

namespace klv {

TFileMenu::TFileMenu(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs,
                     std::function<std::string()> configDir, const TMainWidgets& w,
                     THandleEvent handle, std::function<void(const TFileReport&)> report)
    : m_files(c, fs, dialogs, std::move(configDir)) {
    TagHint(w.mnCfgNew, "Neuanlage einer Konfiguration");
    TagHint(w.mnCfgLoad, "Laden einer archivierten Konfiguration");
    TagHint(w.mnCfgSaveAs, "Archivieren der aktuellen Konfiguration");
    w.mnFile->setToolTipsVisible(true);
    m_files.OnReport = std::move(report);
    // One helper serves all four entries through a member pointer; op is captured by value, so
    // each connection keeps its own operation.
    auto connectEntry = [this, handle](QAction* a, void (TConfigFiles::*op)()) {
        connect(a, &QAction::triggered, this,
                [this, handle, op] { handle([this, op] { (m_files.*op)(); }); });
    };
    connectEntry(w.mnCfgNew, &TConfigFiles::mnCfgNewClick);
    connectEntry(w.mnCfgLoad, &TConfigFiles::mnCfgLoadClick);
    connectEntry(w.mnCfgSave, &TConfigFiles::mnCfgSaveClick);
    connectEntry(w.mnCfgSaveAs, &TConfigFiles::mnCfgSaveAsClick);
}

} // namespace klv
