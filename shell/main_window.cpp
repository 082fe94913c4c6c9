#include "shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

#include "core/ansi_text.h"
#include "core/module_attr.h"
#include "core/text.h"
#include "help/help_files.h"
#include "help/qt_help_places.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "shell/captions.h"
#include "shell/error_report.h"
#include "shell/qt_store_messages.h"
#include "shell/window_requests.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

// The module line in two lines: the module number, then the link it is
// read over ("an Port COM3", "(MAC ...)", "(IP ...)"). In one line it would
// not fit beside the name field and the buttons.
QString ModuleLineText(const std::string& line) {
    QString text = QString::fromStdString(line);
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon < 0)
        return text;
    const qsizetype gap = text.indexOf(QLatin1Char(' '), colon + 2);
    if (gap < 0)
        return text;
    qsizetype linkStart = gap;
    while (linkStart < text.size() && text[linkStart] == QLatin1Char(' '))
        ++linkStart;
    if (linkStart == text.size())
        return text.left(gap); // no link: the number alone
    return text.left(gap) + QLatin1Char('\n') + text.mid(linkStart);
}

constexpr int kClientWidth = 782;
constexpr int kClientHeight = 536;
constexpr int kStatusPanelWidth = 150;
constexpr int kNameFieldMaxLength = kModuleNameMaxSent;

const char* const kHelpContextProperty = "helpContext";

// The window's objects by component name, the first of each name in the
// order a search would find it: one walk of the tree for a whole table.
QHash<QString, QObject*> ObjectsByName(QObject* root) {
    QHash<QString, QObject*> byName;
    const auto objects = root->findChildren<QObject*>();
    for (QObject* o : objects)
        if (!o->objectName().isEmpty() && !byName.contains(o->objectName()))
            byName.insert(o->objectName(), o);
    return byName;
}

void SetTabVisible(QTabWidget* tabs, QWidget* page, bool visible) {
    const int index = tabs->indexOf(page);
    if (index >= 0 && tabs->isTabVisible(index) != visible)
        tabs->setTabVisible(index, visible);
}

} // namespace

TMain::TMain(TShellState& state, TWindowParts& parts, QWidget* parent)
    : QMainWindow(parent), m_s(state), m_c(state.Config), m_parts(parts) {
    setObjectName(QStringLiteral("Main"));
    // A fixed window with the system menu (and its close entry) only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    BuildMenus();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    m_w.pcConfig = Named(new QTabWidget, "pcConfig");
    layout->addWidget(m_w.pcConfig, 1);
    auto* bottom = Named(new QWidget, "pnBottom");
    layout->addWidget(bottom);
    setCentralWidget(central);
    BuildPages();
    BuildBottomPanel(bottom);
    BuildStatusBar();
}

TMain::~TMain() {
    // The child widgets outlive the members (the QWidget base deletes them);
    // a tab change signalled while they go must not reach the state.
    m_w.pcConfig->disconnect(this);
    if (m_busyCursorShown)
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- building

void TMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [this](QMenu* parentMenu, const char* name, const char* id) {
        auto* m =
            Named(new QMenu(parentMenu ? static_cast<QWidget*>(parentMenu) : menuBar()), name);
        Tag(m, id);
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        if (parentMenu)
            parentMenu->addMenu(m);
        else
            menuBar()->addMenu(m);
        return m;
    };
    auto entry = [](QMenu* m, const char* name, const char* id) {
        auto* a = Named(new QAction(m), name);
        Tag(a, id);
        m->addAction(a);
        return a;
    };

    QMenu* mnFile = menu(nullptr, "mnFile", "Datei");
    m_w.mnFile = mnFile;
    m_w.mnCfgNew = entry(mnFile, "mnCfgNew", "Neu");
    m_w.mnCfgLoad = entry(mnFile, "mnCfgLoad", "Laden");
    m_w.mnCfgSave = entry(mnFile, "mnCfgSave", "Speichern");
    m_w.mnCfgSave->setEnabled(false);
    m_w.mnCfgSaveAs = entry(mnFile, "mnCfgSaveAs", "Speichern als ..");
    mnFile->addSeparator();
    m_w.mnPrint = entry(mnFile, "mnPrint", "Drucken");
    mnFile->addSeparator();
    QAction* mnExit = entry(mnFile, "mnExit", "Beenden");
    connect(mnExit, &QAction::triggered, this, [this] { mnExitClick(); });

    QMenu* mnLang = menu(nullptr, "mnLang", "Sprache");
    m_langGroup = new QActionGroup(this);
    m_langGroup->setExclusive(true);
    m_mnGerman = entry(mnLang, "mnGerman", "Deutsch");
    m_mnEnglish = entry(mnLang, "mnEnglish", "Englisch");
    for (QAction* a : {m_mnGerman, m_mnEnglish}) {
        a->setCheckable(true);
        m_langGroup->addAction(a);
    }
    connect(m_mnGerman, &QAction::triggered, this, [this] { Handle([this] { mnGermanClick(); }); });
    connect(m_mnEnglish, &QAction::triggered, this,
            [this] { Handle([this] { mnEnglishClick(); }); });

    // Qt adds no accelerator of its own to a caption; the link captions
    // carry none either, so they read back exactly as they were set.
    QMenu* mnLink = menu(nullptr, "mnLink", "Verbindung");
    QMenu* mnSER = menu(mnLink, "mnSER", "Seriell");
    m_w.mnVCOM = menu(mnSER, "mnVCOM", "RS232 / USB");
    QMenu* mnETH = menu(mnLink, "mnETH", "Netzwerk");
    m_w.mnMAC = menu(mnETH, "mnMAC", "MAC");
    m_w.mnIPN = menu(mnETH, "mnIPN", "IP Nummer");
    m_w.linkGroup = new QActionGroup(this);
    m_w.linkGroup->setExclusive(true);
    m_w.mnLink = mnLink;
    m_w.mnGetLinks = entry(mnLink, "mnGetLinks", "Trennen + Neu");
    TagHint(m_w.mnGetLinks, "Aktualisiert bestehende Verbindungskanaele");
    mnLink->setToolTipsVisible(true);

    QMenu* mnModul = menu(nullptr, "mnModul", "Modul");
    m_w.mnModul = mnModul;
    QAction* modulRead = m_w.ModulRead = entry(mnModul, "ModulRead", "Auslesen");
    QAction* modulWrite = m_w.ModulWrite = entry(mnModul, "ModulWrite", "Programmieren");
    m_w.mnNetwork = entry(mnModul, "mnNetwork", "Netzwerk");
    mnModul->addSeparator();
    m_w.mnClear = entry(mnModul, "mnClear", "Loeschen");
    m_w.mnSetWD = entry(mnModul, "mnSetWD", "WatchDog setzen");
    mnModul->addSeparator();
    m_w.ModulProgDL = entry(mnModul, "ModulProgDL", "Firmware Update");
    m_w.mnScoutBox = entry(mnModul, "mnScoutBox", "Vexo Update");
    m_w.mnScoutBox->setVisible(false);
    connect(modulRead, &QAction::triggered, this, [this] { Handle([this] { ModulReadClick(); }); });
    connect(modulWrite, &QAction::triggered, this,
            [this] { Handle([this] { btnWriteConfigClick(); }); });

    QMenu* mnHelp = menu(nullptr, "mnHelp", "Hilfe");
    m_w.mnHelp = mnHelp;
    m_w.mnHelpF1 = entry(mnHelp, "mnHelpF1", "KLV-Hilfe");
    m_w.mnHelpF1->setShortcut(QKeySequence(Qt::Key_F1));
    mnHelp->addSeparator();
    m_w.mnHome = entry(mnHelp, "mnHome", "Homepage");
    m_w.mnShop = entry(mnHelp, "mnShop", "Zum Shop ..");
    mnHelp->addSeparator();
    m_w.mnAbout = entry(mnHelp, "mnAbout", "Info ..");
}

void TMain::BuildPages() {
    struct Page {
        const char* name;
        const char* id;
    };
    static constexpr Page pages[] = {
        {"tsChannel", "Konfiguration"}, {"tsWire", "Verdrahtung"},     {"tsMemo", "Beschreibung"},
        {"tsEther", "Netzwerk-Module"}, {"tsEthList", "Netzwerk-Log"}, {"tsENH", "Messages"},
        {"tsService", "Service"},
    };
    QWidget** const hosts[] = {&m_w.tsChannel, &m_w.tsWire, &m_w.tsMemo,   &m_w.tsEther,
                               &m_w.tsEthList, &m_w.tsENH,  &m_w.tsService};
    static_assert(std::size(pages) == std::size(hosts));
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        auto* page = Named(new QWidget, pages[i].name);
        Tag(page, pages[i].id);
        m_w.pcConfig->addTab(page, QString::fromUtf8(pages[i].id));
        *hosts[i] = page;
    }
    connect(m_w.pcConfig, &QTabWidget::currentChanged, this,
            [this](int index) { m_c.View.ActiveTab = index; });
}

void TMain::BuildBottomPanel(QWidget* bottom) {
    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(4, 2, 4, 2);
    m_lblModulID = Named(new QLabel, "lblModulID");
    m_lblModulSerial = Named(new QLabel, "lblModulSerial");
    m_lblModulSerial->setMinimumWidth(260);
    OnClick(m_lblModulSerial, [this] { Handle([this] { lblModulSerialClick(m_c); }); });
    auto* nameLabel = Named(new QLabel, "lblModulName");
    Tag(nameLabel, "Freier Modulname");
    m_edModulCustomID = Named(new QLineEdit, "edModulCustomID");
    m_edModulCustomID->setMaxLength(kNameFieldMaxLength);
    // Wide enough for a whole name of the longest length in a wide letter,
    // plus the frame and the text margins.
    m_edModulCustomID->setMinimumWidth(
        m_edModulCustomID->fontMetrics().horizontalAdvance(QString(kNameFieldMaxLength, 'M')) +
        2 * m_edModulCustomID->fontMetrics().averageCharWidth() + 8);
    TagHint(m_edModulCustomID, "Modulbezeichner max. 20 Zeichen");
    connect(m_edModulCustomID, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_c.View.edModulCustomID = text.toStdString(); });
    m_btnWriteName = Named(new QPushButton, "btnWriteName");
    Tag(m_btnWriteName, "Modulnamen ueberschreiben");
    m_btnWriteConfig = Named(new QPushButton, "btnWriteConfig");
    m_w.btnWD = Named(new QPushButton, "btnWD");
    m_w.btnWD->setCheckable(true);
    m_w.btnWD->setEnabled(false);
    m_w.btnWD->setMinimumHeight(40);
    connect(m_btnWriteName, &QPushButton::clicked, this,
            [this] { Handle([this] { btnWriteNameClick(); }); });
    connect(m_btnWriteConfig, &QPushButton::clicked, this,
            [this] { Handle([this] { btnWriteConfigClick(); }); });
    // The watchdog dialog sets the button's state; a click alone changes nothing.
    connect(m_w.btnWD, &QPushButton::clicked, this, [this] { Render(); });

    grid->addWidget(m_lblModulID, 0, 0);
    grid->addWidget(m_lblModulSerial, 1, 0);
    grid->addWidget(nameLabel, 0, 1);
    grid->addWidget(m_edModulCustomID, 1, 1);
    grid->addWidget(m_btnWriteName, 0, 2);
    grid->addWidget(m_btnWriteConfig, 1, 2);
    grid->addWidget(m_w.btnWD, 0, 3, 2, 1);
    grid->setColumnStretch(0, 1);
}

void TMain::BuildStatusBar() {
    auto* sb = Named(new QStatusBar, "sb");
    sb->setSizeGripEnabled(false);
    setStatusBar(sb);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        QFont font = panel->font();
        font.setBold(i != 1);
        panel->setFont(font);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(kStatusPanelWidth);
        sb->addWidget(panel, i == 2 ? 1 : 0);
        m_sbPanels[i] = panel;
    }
}

// ---------------------------------------------------------------- events

void TMain::Handle(const std::function<void()>& handler) {
    ++m_handlerDepth;
    try {
        handler();
    } catch (...) {
        --m_handlerDepth;
        Render();
        throw;
    }
    --m_handlerDepth;
    Render();
    if (m_handlerDepth == 0 && m_closePending) {
        m_closePending = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_formShown) {
        m_formShown = true;
        Handle([this] { FormShow(); });
        // Once the window is on the screen, the boxes of start-up open in
        // front of it.
        if (!m_pendingMessages.isEmpty())
            QMetaObject::invokeMethod(this, &TMain::ShowPendingMessages, Qt::QueuedConnection);
    }
}

void TMain::closeEvent(QCloseEvent* event) {
    if (m_formClosed) {
        event->accept();
        return;
    }
    // A sequence that waits inside a handler still uses the timers and the
    // model; the window closes when it has finished.
    if (m_handlerDepth > 0) {
        m_closePending = true;
        event->ignore();
        // Say so: the window stays until the module has been written whole.
        m_c.View.StatusPanels[2].Text =
            "  " + m_c.T("Schliesst nach Ende des laufenden Vorgangs ...");
        m_c.View.BusyCursor = true;
        Render();
        return;
    }
    FormClose();
    m_formClosed = true;
    event->accept();
    emit closed();
}

void TMain::mnExitClick() {
    close();
}

void TMain::btnWriteNameClick() {
    WriteName(m_c, m_s.Waits, m_c.View.edModulCustomID);
}

void TMain::btnWriteConfigClick() {
    WriteConfiguration(m_c, m_s.Waits, WindowWriteRequest(m_c));
}

void TMain::ModulReadClick() {
    klv::ModulReadClick(m_c);
}

// ---------------------------------------------------------------- life cycle

void TMain::FormCreate() {
    m_w.pcConfig->setCurrentIndex(0);
    m_c.View.ActiveTab = 0;

    ResetRunState(m_c); // also hides the network tabs until a network link is chosen
    m_c.EditFlags().ServiceLog = m_s.Options.ServiceLog;
    m_c.View.lbAMIntervallIndex = 0;
    ModuleAttrList();

    const QString exeDir = QCoreApplication::applicationDirPath();
    const std::string programDir = ChooseProgramDir(
        m_s.Options.DataDir, exeDir.toStdString(), QFileInfo(exeDir).isWritable(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    SetErrorLogDir(QString::fromStdString(programDir));
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(m_s.Fs, programDir, m_c, m_s.Working, outcomes);

    SetTabVisible(m_w.pcConfig, m_w.tsService, m_c.Flags.ServiceLog);

    SelectStartupLanguage();
    SetHelpContexts();
    m_c.Hooks->ResetChannelPanels(m_c);
    FinishCreateState(m_c);
    TranslateComponents();

    if (!outcomes.empty()) {
        const char* title = "Arbeits-Einstellungen nicht vollstaendig gelesen";
        ShowMessage(StoreOutcomesMessage(m_s.Language, title, outcomes), false);
    }

    // The fixed size is that of the client area, below the menu bar, whose
    // height is known once its captions are set.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMain::FormShow() {
    m_s.Tim.StartTimers();
    if (m_s.Ports.ScanLinks)
        m_s.Ports.ScanLinks(*this);
    if (m_s.Ports.ClearPartialLine)
        m_s.Ports.ClearPartialLine();
    ApplyComListAtShow(m_c, m_s.Working, m_c.View.mnVCOM.empty());
    RetranslateCaptions();
    m_parts.RetranslateAll();
    ShowInitialState(m_c);
}

void TMain::SaveStoresNow() {
    std::vector<TStoreOutcome> outcomes;
    SaveStores(outcomes);
    // The window may be going with the display: the failures go to the
    // terminal; the close that follows shows them again if it can.
    if (!outcomes.empty()) {
        const QString text =
            StoreOutcomesMessage(m_s.Language, "Arbeits-Einstellungen nicht gespeichert", outcomes);
        std::fprintf(stderr, "klvset: %s\n", text.toLocal8Bit().constData());
    }
}

void TMain::SaveStores(std::vector<TStoreOutcome>& outcomes) {
    // The labels kept are what the wiring grid shows, defaults included: a
    // first close must not store blank labels over the defaults.
    std::array<std::string, kWireLabelCount> labels;
    if (m_s.Ports.ReadWireLabelGrid) {
        labels = m_s.Ports.ReadWireLabelGrid();
    } else {
        for (int i = 0; i < kWireLabelCount; ++i)
            labels[i] = Utf8ToAnsi(Utf8Left(m_c.View.sgWireLabel[i], kWireLabelMaxLen));
    }
    const auto telegrams =
        m_s.Ports.ReadTelegramGrid ? m_s.Ports.ReadTelegramGrid() : m_c.Model.Telegrams;
    m_c.EditModel().Telegrams = telegrams;
    // The COM port last opened with success during the run, else the one
    // read at start-up (0 when there was no COM port at first show).
    m_s.Working.Sys.LastComPort = m_c.LastComPort;
    SaveWorkingState(m_s.Fs, m_s.Working, m_c.IpList, m_c.Model.Channels, labels, telegrams,
                     outcomes);
}

void TMain::FormClose() {
    if (m_c.Flags.LinkOpen && m_s.Ports.CloseSerialPort)
        m_s.Ports.CloseSerialPort();
    m_s.Tim.StopRetryTimer();
    // Stopping `delay` through its own handler also marks it elapsed, so no
    // wait can be left waiting for a timer that will never fire.
    m_s.Waits.delayTimer();

    std::vector<TStoreOutcome> outcomes;
    SaveStores(outcomes);
    if (!outcomes.empty()) {
        const char* title = "Arbeits-Einstellungen nicht gespeichert";
        ShowMessage(StoreOutcomesMessage(m_s.Language, title, outcomes), true);
    }
}

void TMain::ShowMessage(const QString& text, bool wait) {
    if (m_s.Ports.ShowMessage) {
        m_s.Ports.ShowMessage(text, wait);
        return;
    }
    // A box opened while the window is not on the screen yet (during
    // start-up) would end up behind it once it shows, and the window would
    // look frozen: such a box waits until the window is shown.
    if (!wait && !isVisible()) {
        m_pendingMessages.push_back(text);
        return;
    }
    OpenMessageBox(text, wait);
}

void TMain::OpenMessageBox(const QString& text, bool wait) {
    // Window-modal and owned by the window: it stays in front of it and has
    // the keyboard focus until OK.
    auto* box = new QMessageBox(QMessageBox::Warning, m_s.Language.Tr("KLV Konfigurator"), text,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    if (wait) {
        box->exec();
        return;
    }
    box->open();
    box->raise();
    box->activateWindow();
}

void TMain::ShowPendingMessages() {
    const QStringList pending = std::exchange(m_pendingMessages, {});
    for (const QString& text : pending)
        OpenMessageBox(text, false);
}

// ---------------------------------------------------------------- language

void TMain::SelectLanguage(const std::string& code) {
    m_s.Language.SelectLanguage(code);
}

void TMain::SelectStartupLanguage() {
    const std::int32_t langIndex = m_s.Working.LangIndex();
    (langIndex == kLangGerman ? m_mnGerman : m_mnEnglish)->setChecked(true);
    SelectLanguage(LangCodeFor(langIndex));
    // Told only when no folder searched holds the file of the language.
    m_helpFile = FindHelpFile(langIndex);
    if (m_helpFile.isEmpty())
        ShowMessage(m_s.Language.Tr("Hilfe-Datei nicht gefunden") + QLatin1Char('\n') +
                        QString::fromStdString(HelpFileFor(langIndex)),
                    false);
}

std::vector<std::string> TMain::ShippedFolders() const {
    return m_s.Ports.ShippedFolders ? m_s.Ports.ShippedFolders() : ShippedDataFolders();
}

QString TMain::FindHelpFile(std::int32_t langIndex) const {
    std::vector<std::string> folders{QDir::currentPath().toStdString()};
    for (std::string& folder : ShippedFolders())
        folders.push_back(std::move(folder));
    const auto found = FindInFolders(m_s.Fs, folders, HelpFileFor(langIndex));
    return found ? QString::fromStdString(*found) : QString();
}

void TMain::SwitchLanguage(std::int32_t langIndex) {
    m_s.Working.Sys.LangIndex = langIndex;
    m_mnGerman->setChecked(langIndex == kLangGerman);
    m_mnEnglish->setChecked(langIndex != kLangGerman);
    SelectLanguage(LangCodeFor(langIndex));
    TranslateComponents();
    RetranslateCaptions();
    m_parts.RetranslateAll();
    Render();
    QCoreApplication::processEvents();
    // The file of the language; where none is found, its name, so that the
    // help entry names what is missing.
    m_helpFile = FindHelpFile(langIndex);
    if (m_helpFile.isEmpty())
        m_helpFile = QString::fromStdString(HelpFileFor(langIndex));
}

void TMain::mnGermanClick() {
    SwitchLanguage(kLangGerman);
}

void TMain::mnEnglishClick() {
    SwitchLanguage(kLangEnglish);
}

void TMain::TranslateComponents() {
    TranslateTagged(this, m_w.pcConfig, m_s.Language);
}

void TMain::RetranslateCaptions() {
    const auto byName = ObjectsByName(this);
    for (const TCaptionEntry& entry : RetranslatedCaptions()) {
        QObject* o = byName.value(QString::fromLatin1(entry.Name));
        if (!o)
            continue; // a control of a tab that is not built yet
        const QString text = m_s.Language.Tr(entry.Id);
        switch (entry.Kind) {
        case TCaptionKind::Text:
            SetObjectText(o, m_w.pcConfig, text);
            break;
        case TCaptionKind::PaddedText:
            SetObjectText(o, m_w.pcConfig, QLatin1Char(' ') + text + QLatin1Char(' '));
            break;
        case TCaptionKind::Hint:
            SetObjectHint(o, text);
            break;
        }
    }
    RetranslateViewTexts(m_c);
    m_s.ShowComAccessNotes();
}

void TMain::SetHelpContexts() {
    if (!HelpContextsApply(m_s.Working.LangIndex()))
        return;
    m_helpContextBase = kHelpContextBase;
    const auto byName = ObjectsByName(this);
    for (const THelpContext& h : HelpContexts())
        if (QObject* o = byName.value(QString::fromStdString(h.Name)))
            o->setProperty(kHelpContextProperty, h.Context);
}

// ---------------------------------------------------------------- rendering

void TMain::Render() {
    const TMainWindowState& v = m_c.View;
    if (windowTitle() != QString::fromStdString(v.Caption))
        setWindowTitle(QString::fromStdString(v.Caption));

    for (int i = 0; i < 3; ++i) {
        m_sbPanels[i]->setText(QString::fromStdString(v.StatusPanels[i].Text));
        SetTextColor(m_sbPanels[i], v.StatusPanels[i].Color, QPalette::WindowText);
    }
    m_lblModulID->setText(QString::fromStdString(v.lblModulID));
    m_lblModulSerial->setText(ModuleLineText(v.lblModulSerial));
    const QString name = QString::fromStdString(v.edModulCustomID);
    if (m_edModulCustomID->text() != name)
        m_edModulCustomID->setText(name);

    SetTabVisible(m_w.pcConfig, m_w.tsEther, v.tsEtherVisible);
    SetTabVisible(m_w.pcConfig, m_w.tsEthList, v.tsEthListVisible);
    // A tab chosen by a handler (the channel tab after opening a COM port,
    // the network tab for an IP link) is brought to the front.
    if (m_w.pcConfig->currentIndex() != v.ActiveTab && m_w.pcConfig->isTabVisible(v.ActiveTab))
        m_w.pcConfig->setCurrentIndex(v.ActiveTab);
    m_w.mnScoutBox->setVisible(v.mnScoutBoxVisible);
    m_w.mnCfgSave->setEnabled(v.mnCfgSaveEnabled);

    m_btnWriteConfig->setText(DisplayText(v.btnWriteConfigCaption));
    SetTextColor(m_btnWriteConfig, v.btnWriteConfigColor, QPalette::ButtonText);

    m_parts.RenderAll();

    if (v.BusyCursor != m_busyCursorShown) {
        if (v.BusyCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        m_busyCursorShown = v.BusyCursor;
    }
}

} // namespace klv
