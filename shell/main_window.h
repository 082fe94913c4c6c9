// TMain: the configurator's main window. It owns the configuration state for
// the whole run, renders TMainWindowState after every event and forwards the
// user's events to the core. Start-up, first display and close follow the
// steps of FormCreate, FormShow and FormClose; the steps that are plain data
// live in shell/working_state.h and shell/captions.h.
#pragma once

#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/qt_channel_panels.h"
#include "protocol/configurator.h"
#include "protocol/qt_watchdog_dialog.h"
#include "shell/command_line.h"
#include "files/qt_file_system.h"
#include "shell/qt_language.h"
#include "shell/working_state.h"

class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

namespace klv {

class TWaits;
class Ttim;
class TMain;

// What the window needs from the parts that come later (links, grids) and
// from the person in front of it. Each has a default that does the right
// thing while the part does not exist yet.
struct TShellPorts {
    // A message that does not stop the program (missing help file, a store
    // that could not be read). wait: the caller needs the person to see it
    // before it goes on (errors at close).
    std::function<void(const QString& text, bool wait)> ShowMessage;
    // At first show: probe the COM ports, run the MAC discovery and fill
    // the link menu entries of the state (View.mnVCOM, mnMAC, mnIPN). Nothing
    // until the link layer fills it.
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
    // At close: the telegram grid taken into a table. Until the
    // telegram tab exists, the table held in the model.
    std::function<TTelegramTable()> ReadTelegramGrid;
};

class TMain final : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate. It touches no port and no timer:
    // those are created after the window and attached with AttachTimers.
    explicit TMain(const TShellOptions& options, TShellPorts ports = {}, QWidget* parent = nullptr);
    ~TMain() override;

    void AttachTimers(TWaits& waits, Ttim& tim);

    TConfigurator& Config() { return m_c; }
    TWorkingState& Working() { return m_ws; }
    TShellPorts& Ports() { return m_ports; }
    const QtLanguage& Language() const { return m_lang; }
    std::int32_t LangIndex() const { return m_ws.LangIndex(); }
    const QString& HelpFile() const { return m_helpFile; }
    int HelpContextBase() const { return m_helpContextBase; }
    bool Shown() const { return m_formShown; }
    bool Closed() const { return m_formClosed; }

    // The link menus, rendered from View.mnVCOM, mnMAC and mnIPN; their
    // entries are parsed back from their captions, so no accelerator is ever
    // added to them.
    QMenu* ComMenu() const { return m_mnVCOM; }
    QMenu* MacMenu() const { return m_mnMAC; }
    QMenu* IpMenu() const { return m_mnIPN; }
    QTabWidget* PageControl() const { return m_pcConfig; }

    TChannelPanels& ChannelPanels() { return *m_channelPanels; }

    // Shows the state: status bar, caption, labels, name field, enabled
    // states, write and watchdog buttons, service list, busy cursor; then
    // whatever the parts added with AddRenderer show.
    void Render();
    void AddRenderer(std::function<void()> render) { m_renderers.push_back(std::move(render)); }
    // A tab page of pcConfig by its name ("tsEther").
    QWidget* Page(const char* name) const;

    // Runs a forwarded event: the handler, then a render. A close asked for
    // while a handler (and the waits inside it) runs is done after it.
    void Handle(const std::function<void()>& handler);

    // The start-up and close steps, in the order the window runs them.
    void FormCreate();
    void FormShow();
    void FormClose();

    // Language
    void SelectLanguage(const std::string& code);
    void mnGermanClick();
    void mnEnglishClick();
    void TranslateComponents();
    void RetranslateCaptions();
    void SetHelpContexts();

    // Menu and button events
    void mnExitClick();
    void btnWriteNameClick();
    void btnWriteConfigClick();
    void ModulReadClick();
    void btnServiceListClearClick();

  signals:
    // The window has closed (FormClose done).
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    class Hooks;

    void BuildMenus();
    void BuildPages();
    void BuildBottomPanel(QWidget* bottom);
    void BuildStatusBar();
    void SwitchLanguage(std::int32_t langIndex);
    void SelectStartupLanguage();
    void ShowMessage(const QString& text, bool wait);
    void RenderLinkMenus();
    TWaits& Waits();
    Ttim& Tim();

    TShellOptions m_options;
    TShellPorts m_ports;
    TConfigurator m_c;
    TWorkingState m_ws;
    QtFileSystem m_fs;
    QtLanguage m_lang;
    std::unique_ptr<Hooks> m_hooks;
    TWaits* m_waits = nullptr;
    Ttim* m_tim = nullptr;

    QString m_helpFile;
    int m_helpContextBase = 0;
    int m_handlerDepth = 0;
    bool m_closePending = false;
    bool m_formShown = false;
    bool m_formClosed = false;
    bool m_busyCursorShown = false;
    std::size_t m_serviceLinesShown = 0;
    std::vector<std::function<void()>> m_renderers;

    // widgets
    QTabWidget* m_pcConfig = nullptr;
    std::array<QGroupBox*, kChannelCount> m_gbCH{};
    QMenu* m_mnVCOM = nullptr;
    QMenu* m_mnMAC = nullptr;
    QMenu* m_mnIPN = nullptr;
    QAction* m_mnCfgSave = nullptr;
    QAction* m_mnSetWD = nullptr;
    QAction* m_mnScoutBox = nullptr;
    QActionGroup* m_linkGroup = nullptr;
    std::vector<TMainWindowState::LinkMenuEntry> m_shownVCOM, m_shownMAC, m_shownIPN;
    QAction* m_mnGerman = nullptr;
    QAction* m_mnEnglish = nullptr;
    QActionGroup* m_langGroup = nullptr;
    QLabel* m_lblModulID = nullptr;
    QLabel* m_lblModulSerial = nullptr;
    QLineEdit* m_edModulCustomID = nullptr;
    QPushButton* m_btnWriteName = nullptr;
    QPushButton* m_btnWriteConfig = nullptr;
    QPushButton* m_btnWD = nullptr;
    std::array<QLabel*, 3> m_sbPanels{};
    QListWidget* m_lbService = nullptr;

    // Last, so that they go before the state and the hooks they use.
    std::unique_ptr<TChannelPanels> m_channelPanels;
    std::unique_ptr<TWatchdogUi> m_watchdogUi;
};

} // namespace klv
