// The configurator for the whole run. It owns the state (TShellState: the
// configuration, the hooks object, stores, language, clock, waits and
// timers), the main window, the links and the window parts, and creates
// them in their start-up order:
//
//   state, clock, waits, Ttim   (no timer runs yet)
//   main window frame           (menus, pages, bottom panel, status bar)
//   links                       (channels open nothing until FormShow scans)
//   window parts, registered    (each builds its widgets into its host)
//   FormCreate                  (restores the working state, language)
//
// FormShow runs at the first display, FormClose when the window closes.
#pragma once

#include <QElapsedTimer>

#include <memory>

#include "shell/main_window.h"
#include "shell/qt_links.h"
#include "shell/shell_state.h"
#include "ui/window_part.h"

namespace klv {

class TChannelPanels;
class TTelegramTab;

class TProgram {
  public:
    explicit TProgram(const TShellOptions& options, TShellPorts ports = {});
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TShellState& State() { return *m_state; }
    TMain& Main() { return *m_main; }
    TWaits& Waits() { return m_state->Waits; }
    Ttim& Tim() { return m_state->Tim; }
    QtClock& Clock() { return m_state->Clock; }
    TLinks& Links() { return *m_links; }
    TChannelPanels& ChannelPanels() { return *m_channelPanels; }
    TTelegramTab& TelegramTab() { return *m_telegramTab; }
    TWindowParts& Parts() { return m_parts; }

  private:
    void RegisterParts();
    void RegisterFileParts(QWidget* labelRegisterHost);

    std::unique_ptr<TShellState> m_state;
    TWindowParts m_parts;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TLinks> m_links;
    TChannelPanels* m_channelPanels = nullptr;
    TTelegramTab* m_telegramTab = nullptr;
    // The render before a pump of the event queue, at most every
    // kPumpRenderMs; a render skipped is made up before the loop sleeps.
    void RenderBeforePump();
    void RenderNow();
    QElapsedTimer m_sincePumpRender;
    bool m_renderSkipped = false;
};

} // namespace klv
