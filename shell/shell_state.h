// What the configurator holds for the whole run, owned by the program: the
// configuration state and its hooks object, the stores, the language, the
// clock with the waits and the four timers, and the ports through which the
// window reaches what lies outside it. The main window and every window part
// work on it; none of them owns it.
#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/qt_file_system.h"
#include "link/qt_clock.h"
#include "link/serial_access.h"
#include "link/waits.h"
#include "ports/file_dialogs.h"
#include "protocol/configurator.h"
#include "protocol/timers.h"
#include "shell/command_line.h"
#include "shell/display_hooks.h"
#include "shell/working_state.h"
#include "ui/qt_language.h"

namespace klv {

class TMain;

// What the window needs from outside it and from the person in front of it.
// Each has a default that does the right thing; tests replace them.
struct TShellPorts {
    // A message that does not stop the program (missing help file, a store
    // that could not be read). wait: the caller needs the person to see it
    // before it goes on (errors at close).
    std::function<void(const QString& text, bool wait)> ShowMessage;
    // At first show: probe the COM ports, run the MAC discovery and fill
    // the link menu entries of the state (View.mnVCOM, mnMAC, mnIPN).
    std::function<void(TMain&)> ScanLinks;
    // A generated entry of the link menus (mnVCOM, mnMAC, mnIPN) was chosen.
    std::function<void(const TMainWindowState::LinkMenuEntry&)> LinkEntryClicked;
    // At first show, after the scan: the serial receive accumulator is emptied.
    std::function<void()> ClearPartialLine;
    // At close, first of all: the serial port is closed (called while LinkOpen).
    std::function<void()> CloseSerialPort;
    // At close: column 1 of the wiring label grid as 8-bit text. Without a
    // reader, the grid's state in the window state is taken.
    std::function<std::array<std::string, kWireLabelCount>()> ReadWireLabelGrid;
    // At close: the telegram grid taken into a table. The program points it
    // at the telegram tab unless a test set its own; without one, the table
    // held in the model.
    std::function<TTelegramTable()> ReadTelegramGrid;
    // The folders searched after the working directory for the help files,
    // and whose doc/ holds the data sheets shipped with the program. Default:
    // the executable's folder and the installed data folder.
    std::function<std::vector<std::string>()> ShippedFolders;
    // Opens a web or mail address in the desktop's program; false when
    // nothing can. Default: QDesktopServices.
    std::function<bool(const QUrl&)> OpenUrl;
    // The file choices and questions of the File menu and the label
    // register; without one, the Qt dialogs over the main window.
    std::shared_ptr<IFileDialogs> FileDialogs;
};

struct TShellState {
    TShellState(const TShellOptions& options, TShellPorts ports)
        : Options(options), Ports(std::move(ports)) {
        Config.SetTranslator(Language);
        Config.SetHooks(Hooks);
        Config.EditNet() = options.Net;
        Hooks.Timers = &Tim;
    }
    ~TShellState() {
        // The hooks and the translator go with this object; nothing that
        // outlives it may reach them through the configurator.
        Config.SetHooks(DefaultDisplayHooks());
        Config.SetTranslator(DefaultTranslator());
    }
    TShellState(const TShellState&) = delete;
    TShellState& operator=(const TShellState&) = delete;

    TShellOptions Options;
    TShellPorts Ports;
    QtLanguage Language;
    TDisplayHooks Hooks;
    TConfigurator Config;
    TWorkingState Working;
    QtFileSystem Fs;
    QtClock Clock;
    TWaits Waits{Clock};
    Ttim Tim{Config, Waits};
    // COM ports with a device this user cannot use, as the last link scan
    // found them.
    std::vector<TSerialAccessNote> ComAccess;

    // The window's lines for ComAccess (Config.View.ComAccessNotes), in the
    // current language: after a scan and after a language switch.
    void ShowComAccessNotes() {
        auto& notes = Config.View.ComAccessNotes;
        notes.clear();
        for (const TSerialAccessNote& note : ComAccess)
            notes.push_back(SerialAccessText(note, *Config.Tr));
    }
};

} // namespace klv
