// TMain: the configurator's main window. It hosts the window parts: it builds
// the frame (menus, the page control with its pages, the bottom panel, the
// status bar) and hands the parts their hosts by typed reference; after every
// event it renders its own widgets and the program's parts from the window
// state. The state itself belongs to the program (TShellState).
//
// FormCreate, FormShow and FormClose are the start-up, first display and
// close steps; their plain-data parts live in shell/working_state.h and
// shell/captions.h.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "shell/shell_state.h"
#include "ui/window_part.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace klv {

// The hosts the main window offers its parts: menus and entries by their
// component names, the pages of pcConfig and the watchdog button.
struct TMainWidgets {
    QTabWidget* pcConfig = nullptr;
    QWidget* tsChannel = nullptr;
    QWidget* tsWire = nullptr;
    QWidget* tsMemo = nullptr;
    QWidget* tsEther = nullptr;
    QWidget* tsEthList = nullptr;
    QWidget* tsENH = nullptr;
    QWidget* tsService = nullptr;

    QMenu* mnFile = nullptr;
    QMenu* mnLink = nullptr;
    QMenu* mnModul = nullptr;
    QMenu* mnHelp = nullptr;
    // The generated link entries: one radio group over the three submenus.
    QMenu* mnVCOM = nullptr;
    QMenu* mnMAC = nullptr;
    QMenu* mnIPN = nullptr;
    QActionGroup* linkGroup = nullptr;

    QAction* mnCfgNew = nullptr;
    QAction* mnCfgLoad = nullptr;
    QAction* mnCfgSave = nullptr;
    QAction* mnCfgSaveAs = nullptr;
    QAction* mnPrint = nullptr;
    QAction* mnGetLinks = nullptr;
    QAction* ModulRead = nullptr;
    QAction* ModulWrite = nullptr;
    QAction* mnNetwork = nullptr;
    QAction* mnClear = nullptr;
    QAction* mnSetWD = nullptr;
    QAction* ModulProgDL = nullptr;
    QAction* mnScoutBox = nullptr;
    QAction* mnHelpF1 = nullptr;
    QAction* mnHome = nullptr;
    QAction* mnShop = nullptr;
    QAction* mnAbout = nullptr;

    QPushButton* btnWD = nullptr;
};

class TMain final : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the frame; touches no store, port or timer. The program then
    // registers the parts and runs FormCreate.
    TMain(TShellState& state, TWindowParts& parts, QWidget* parent = nullptr);
    ~TMain() override;

    TConfigurator& Config() { return m_s.Config; }
    TWorkingState& Working() { return m_s.Working; }
    TShellPorts& Ports() { return m_s.Ports; }
    const QtLanguage& Language() const { return m_s.Language; }
    std::int32_t LangIndex() const { return m_s.Working.LangIndex(); }
    // The help file of the language as found (working directory, then the
    // shipped folders); after a switch the file name alone when none holds it.
    const QString& HelpFile() const { return m_helpFile; }
    int HelpContextBase() const { return m_helpContextBase; }
    // The folders searched after the working directory for the help files,
    // whose doc/ holds the data sheets shipped with the program.
    std::vector<std::string> ShippedFolders() const;
    bool Shown() const { return m_formShown; }
    bool Closed() const { return m_formClosed; }

    const TMainWidgets& Widgets() const { return m_w; }
    QMenu* ComMenu() const { return m_w.mnVCOM; }
    QMenu* MacMenu() const { return m_w.mnMAC; }
    QMenu* IpMenu() const { return m_w.mnIPN; }
    QTabWidget* PageControl() const { return m_w.pcConfig; }
    THandleEvent Handler() {
        return [this](const std::function<void()>& f) { Handle(f); };
    }

    // Shows the state: status bar, caption, labels, name field, menu
    // entries, write button, tabs, busy cursor; then every part.
    void Render();

    // Runs a forwarded event: the handler, then a render. A close asked for
    // while a handler (and the waits inside it) runs is done after it.
    void Handle(const std::function<void()>& handler);

    // The start-up and close steps, in the order the window runs them.
    void FormCreate();
    void FormShow();
    void FormClose();
    // Asked to end from outside (a signal): the stores are written from the
    // state at once, before the window begins to close, so they are safe
    // even when the display goes away during the close.
    void SaveStoresNow();

    // Language
    void SelectLanguage(const std::string& code);
    void mnGermanClick();
    void mnEnglishClick();
    // Every tagged caption and hint of the window and its parts in the
    // current language.
    void TranslateComponents();
    void RetranslateCaptions();
    void SetHelpContexts();

    // A message in front of the window (during start-up: once it is shown).
    // wait: returns only after the person has seen it.
    void ShowMessage(const QString& text, bool wait);

    // Menu and button events
    void mnExitClick();
    void btnWriteNameClick();
    void btnWriteConfigClick();
    void ModulReadClick();

  signals:
    // The window has closed (FormClose done).
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void BuildPages();
    void BuildBottomPanel(QWidget* bottom);
    void BuildStatusBar();
    void SwitchLanguage(std::int32_t langIndex);
    void SelectStartupLanguage();
    // The help file of the language in the working directory or a shipped
    // folder; empty when none holds it.
    QString FindHelpFile(std::int32_t langIndex) const;
    // The close's store writes: iplist.txt, sysfile.cfg, emsg.bin, settings.ini.
    void SaveStores(std::vector<TStoreOutcome>& outcomes);
    void OpenMessageBox(const QString& text, bool wait);
    void ShowPendingMessages();

    TShellState& m_s;
    TConfigurator& m_c;
    TWindowParts& m_parts;
    TMainWidgets m_w;

    QStringList m_pendingMessages; // raised before the window was shown
    QString m_helpFile;
    int m_helpContextBase = 0;
    int m_handlerDepth = 0;
    bool m_closePending = false;
    bool m_formShown = false;
    bool m_formClosed = false;
    bool m_busyCursorShown = false;

    QAction* m_mnGerman = nullptr;
    QAction* m_mnEnglish = nullptr;
    QActionGroup* m_langGroup = nullptr;
    QLabel* m_lblModulID = nullptr;
    QLabel* m_lblModulSerial = nullptr;
    QLineEdit* m_edModulCustomID = nullptr;
    QPushButton* m_btnWriteName = nullptr;
    QPushButton* m_btnWriteConfig = nullptr;
    std::array<QLabel*, 3> m_sbPanels{};
};

} // namespace klv
