#include "shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

#include "protocol/timers.h"
#include "link/waits.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "core/text.h"
#include "shell/captions.h"
#include "shell/error_report.h"
#include "shell/qt_store_messages.h"
#include "core/module_attr.h"

namespace klv {

namespace {

// Makes a plain widget report a left click, for the labels that act on one.
class TClickFilter final : public QObject {
  public:
    TClickFilter(QWidget* target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick)) {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint()))
                m_onClick();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_onClick;
};

void OnClick(QWidget* target, std::function<void()> onClick) {
    new TClickFilter(target, std::move(onClick));
}

constexpr int kClientWidth = 782;
constexpr int kClientHeight = 536;
constexpr int kStatusPanelWidth = 150;
constexpr int kNameFieldMaxLength = kModuleNameMaxSent;

// The German message id of a control's caption and hint, kept on the control
// so that a language switch can set every text again from its id.
const char* const kTextProperty = "klvText";
const char* const kSuffixProperty = "klvSuffix";
const char* const kHintProperty = "klvHint";
const char* const kHelpContextProperty = "helpContext";

QColor ToQColor(TColor color, const QPalette& palette) {
    switch (color) {
    case TColor::Green:
        return QColor(0x00, 0x80, 0x00);
    case TColor::Red:
        return QColor(0xFF, 0x00, 0x00);
    case TColor::Blue:
        return QColor(0x00, 0x00, 0xFF);
    case TColor::InfoBk:
        return QColor(0xFF, 0xFF, 0xE1);
    case TColor::Default:
        break;
    }
    return palette.color(QPalette::WindowText);
}

void SetTextColor(QWidget* w, TColor color, QPalette::ColorRole role) {
    QPalette pal = w->palette();
    const QColor wanted = ToQColor(color, QApplication::palette(w));
    if (pal.color(role) != wanted) {
        pal.setColor(role, wanted);
        w->setPalette(pal);
    }
}

// A caption that carries a line break as CR shows it as a second line.
QString DisplayText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void SetTabVisible(QTabWidget* tabs, const char* name, bool visible) {
    const int index = tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(name)));
    if (index >= 0 && tabs->isTabVisible(index) != visible)
        tabs->setTabVisible(index, visible);
}

template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

void Tag(QObject* object, const char* id) {
    object->setProperty(kTextProperty, QString::fromUtf8(id));
}

void TagHint(QObject* object, const char* id) {
    object->setProperty(kHintProperty, QString::fromUtf8(id));
}

} // namespace

// The display hooks of the core, completed by the window: the retry timer
// belongs to Ttim.
class TMain::Hooks final : public IDisplayHooks {
  public:
    explicit Hooks(TMain& main) : m_main(main) {}
    void StopRetryTimer(TConfigurator&) override {
        if (m_main.m_tim)
            m_main.m_tim->StopRetryTimer();
    }

  private:
    TMain& m_main;
};

TMain::TMain(const TShellOptions& options, TShellPorts ports, QWidget* parent)
    : QMainWindow(parent), m_options(options), m_ports(std::move(ports)),
      m_hooks(std::make_unique<Hooks>(*this)) {
    setObjectName(QStringLiteral("Main"));
    // A fixed window with the system menu (and its close entry) only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_c.Tr = &m_lang;
    m_c.Hooks = m_hooks.get();
    m_c.Net = options.Net;

    BuildMenus();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    m_pcConfig = Named(new QTabWidget, "pcConfig");
    layout->addWidget(m_pcConfig, 1);
    auto* bottom = Named(new QWidget, "pnBottom");
    layout->addWidget(bottom);
    setCentralWidget(central);
    BuildPages();
    BuildBottomPanel(bottom);
    BuildStatusBar();
    const THandleEvent handle = [this](const std::function<void()>& f) { Handle(f); };
    m_channelPanels = std::make_unique<TChannelPanels>(m_c, m_pcConfig->widget(0), handle);
    m_watchdogUi = std::make_unique<TWatchdogUi>(m_c, m_btnWD, m_mnSetWD, handle, this);

    Handle([this] { FormCreate(); });
    // The fixed size is that of the client area, below the menu bar, whose
    // height is known once its captions are set.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMain::~TMain() {
    // The child widgets outlive the members (the QWidget base deletes them);
    // a tab change signalled while they go must not reach the state.
    m_pcConfig->disconnect(this);
    if (m_busyCursorShown)
        QApplication::restoreOverrideCursor();
}

void TMain::AttachTimers(TWaits& waits, Ttim& tim) {
    m_waits = &waits;
    m_tim = &tim;
}

TWaits& TMain::Waits() {
    if (!m_waits)
        throw std::logic_error("the timers are not attached to the main window");
    return *m_waits;
}

Ttim& TMain::Tim() {
    if (!m_tim)
        throw std::logic_error("the timers are not attached to the main window");
    return *m_tim;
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
    entry(mnFile, "mnCfgNew", "Neu");
    entry(mnFile, "mnCfgLoad", "Laden");
    m_mnCfgSave = entry(mnFile, "mnCfgSave", "Speichern");
    m_mnCfgSave->setEnabled(false);
    entry(mnFile, "mnCfgSaveAs", "Speichern als ..");
    mnFile->addSeparator();
    entry(mnFile, "mnPrint", "Drucken");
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
    m_mnVCOM = menu(mnSER, "mnVCOM", "RS232 / USB");
    QMenu* mnETH = menu(mnLink, "mnETH", "Netzwerk");
    m_mnMAC = menu(mnETH, "mnMAC", "MAC");
    m_mnIPN = menu(mnETH, "mnIPN", "IP Nummer");
    m_linkGroup = new QActionGroup(this);
    m_linkGroup->setExclusive(true);
    QAction* mnGetLinks = entry(mnLink, "mnGetLinks", "Trennen + Neu");
    TagHint(mnGetLinks, "Aktualisiert bestehende Verbindungskanaele");
    mnLink->setToolTipsVisible(true);

    QMenu* mnModul = menu(nullptr, "mnModul", "Modul");
    QAction* modulRead = entry(mnModul, "ModulRead", "Auslesen");
    QAction* modulWrite = entry(mnModul, "ModulWrite", "Programmieren");
    entry(mnModul, "mnNetwork", "Netzwerk");
    mnModul->addSeparator();
    entry(mnModul, "mnClear", "Loeschen");
    m_mnSetWD = entry(mnModul, "mnSetWD", "WatchDog setzen");
    mnModul->addSeparator();
    entry(mnModul, "ModulProgDL", "Firmware Update");
    m_mnScoutBox = entry(mnModul, "mnScoutBox", "Vexo Update");
    m_mnScoutBox->setVisible(false);
    connect(modulRead, &QAction::triggered, this, [this] { Handle([this] { ModulReadClick(); }); });
    connect(modulWrite, &QAction::triggered, this,
            [this] { Handle([this] { btnWriteConfigClick(); }); });

    QMenu* mnHelp = menu(nullptr, "mnHelp", "Hilfe");
    entry(mnHelp, "mnHelpF1", "KLV-Hilfe")->setShortcut(QKeySequence(Qt::Key_F1));
    mnHelp->addSeparator();
    entry(mnHelp, "mnHome", "Homepage");
    entry(mnHelp, "mnShop", "Zum Shop ..");
    mnHelp->addSeparator();
    entry(mnHelp, "mnAbout", "Info ..");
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
    for (const Page& p : pages) {
        auto* page = Named(new QWidget, p.name);
        Tag(page, p.id);
        m_pcConfig->addTab(page, QString::fromUtf8(p.id));
    }
    connect(m_pcConfig, &QTabWidget::currentChanged, this,
            [this](int index) { m_c.View.ActiveTab = index; });

    // Two rows of four channel panels; the panels fill the group boxes.
    auto* grid = new QGridLayout(m_pcConfig->widget(0));
    for (int i = 0; i < kChannelCount; ++i) {
        auto* box = new QGroupBox;
        box->setObjectName(QStringLiteral("gbCH%1").arg(i));
        Tag(box, "Ausgang");
        box->setProperty(kSuffixProperty, QStringLiteral(" %1").arg(i));
        new QVBoxLayout(box);
        grid->addWidget(box, i / 4, i % 4);
        m_gbCH[i] = box;
    }

    auto* service = m_pcConfig->findChild<QWidget*>(QStringLiteral("tsService"));
    auto* serviceLayout = new QVBoxLayout(service);
    m_lbService = Named(new QListWidget, "lbService");
    serviceLayout->addWidget(m_lbService, 1);
    auto* clear = Named(new QPushButton, "btnServiceListClear");
    Tag(clear, "Liste loeschen");
    serviceLayout->addWidget(clear, 0, Qt::AlignLeft);
    connect(clear, &QPushButton::clicked, this,
            [this] { Handle([this] { btnServiceListClearClick(); }); });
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
    TagHint(m_edModulCustomID, "Modulbezeichner max. 20 Zeichen");
    connect(m_edModulCustomID, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_c.View.edModulCustomID = text.toStdString(); });
    m_btnWriteName = Named(new QPushButton, "btnWriteName");
    Tag(m_btnWriteName, "Modulnamen ueberschreiben");
    m_btnWriteConfig = Named(new QPushButton, "btnWriteConfig");
    m_btnWD = Named(new QPushButton, "btnWD");
    m_btnWD->setCheckable(true);
    m_btnWD->setEnabled(false);
    m_btnWD->setMinimumHeight(40);
    connect(m_btnWriteName, &QPushButton::clicked, this,
            [this] { Handle([this] { btnWriteNameClick(); }); });
    connect(m_btnWriteConfig, &QPushButton::clicked, this,
            [this] { Handle([this] { btnWriteConfigClick(); }); });
    // The watchdog dialog sets the button's state; a click alone changes nothing.
    connect(m_btnWD, &QPushButton::clicked, this, [this] { Render(); });

    grid->addWidget(m_lblModulID, 0, 0);
    grid->addWidget(m_lblModulSerial, 1, 0);
    grid->addWidget(nameLabel, 0, 1);
    grid->addWidget(m_edModulCustomID, 1, 1);
    grid->addWidget(m_btnWriteName, 0, 2);
    grid->addWidget(m_btnWriteConfig, 1, 2);
    grid->addWidget(m_btnWD, 0, 3, 2, 1);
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
    WriteName(m_c, Waits());
}

void TMain::btnWriteConfigClick() {
    WriteConfiguration(m_c, Waits());
}

void TMain::ModulReadClick() {
    klv::ModulReadClick(m_c);
}

QWidget* TMain::Page(const char* name) const {
    return m_pcConfig->findChild<QWidget*>(QString::fromUtf8(name));
}

void TMain::btnServiceListClearClick() {
    m_c.View.lbService.clear();
}

// ---------------------------------------------------------------- life cycle

void TMain::FormCreate() {
    m_pcConfig->setCurrentIndex(0);
    m_c.View.ActiveTab = 0;

    ResetRunState(m_c); // also hides the network tabs until a network link is chosen
    m_c.Flags.ServiceLog = m_options.ServiceLog;
    m_c.View.lbAMIntervallIndex = 0;
    ModuleAttrList();

    const QString exeDir = QCoreApplication::applicationDirPath();
    const std::string programDir = ChooseProgramDir(
        m_options.DataDir, exeDir.toStdString(), QFileInfo(exeDir).isWritable(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    SetErrorLogDir(QString::fromStdString(programDir));
    std::vector<TStoreOutcome> outcomes;
    LoadWorkingState(m_fs, programDir, m_c, m_ws, outcomes);

    SetTabVisible(m_pcConfig, "tsService", m_c.Flags.ServiceLog);

    SelectStartupLanguage();
    SetHelpContexts();
    m_channelPanels->ResetChannelPanels();
    FinishCreateState(m_c);
    m_serviceLinesShown = 0;
    m_lbService->clear();
    TranslateComponents();

    if (!outcomes.empty()) {
        const char* title = "Arbeits-Einstellungen nicht vollstaendig gelesen";
        ShowMessage(StoreOutcomesMessage(m_lang, title, outcomes), false);
    }
}

void TMain::FormShow() {
    Tim().StartTimers();
    if (m_ports.ScanLinks)
        m_ports.ScanLinks(*this);
    if (m_ports.ClearPartialLine)
        m_ports.ClearPartialLine();
    ApplyComListAtShow(m_c, m_ws, m_c.View.mnVCOM.empty());
    RetranslateCaptions();
    m_channelPanels->Retranslate();
    ShowInitialState(m_c);
}

void TMain::FormClose() {
    if (m_c.Flags.LinkOpen && m_ports.CloseSerialPort)
        m_ports.CloseSerialPort();
    if (m_tim)
        m_tim->StopRetryTimer();
    // Stopping `delay` through its own handler also marks it elapsed, so no
    // wait can be left waiting for a timer that will never fire.
    if (m_waits)
        m_waits->delayTimer();

    // The labels kept are what the wiring grid shows, defaults included: a
    // first close must not store blank labels over the defaults.
    std::array<std::string, kWireLabelCount> labels;
    if (m_ports.ReadWireLabelGrid) {
        labels = m_ports.ReadWireLabelGrid();
    } else {
        for (int i = 0; i < kWireLabelCount; ++i)
            labels[i] = Utf8ToLatin1(m_c.View.sgWireLabel[i]);
    }
    const auto telegrams =
        m_ports.ReadTelegramGrid ? m_ports.ReadTelegramGrid() : m_c.Model.Telegrams;
    m_c.Model.Telegrams = telegrams;
    std::vector<TStoreOutcome> outcomes;
    SaveWorkingState(m_fs, m_ws, m_c.IpList, m_c.Model.Channels, labels, telegrams, outcomes);
    if (!outcomes.empty()) {
        const char* title = "Arbeits-Einstellungen nicht gespeichert";
        ShowMessage(StoreOutcomesMessage(m_lang, title, outcomes), true);
    }
}

void TMain::ShowMessage(const QString& text, bool wait) {
    if (m_ports.ShowMessage) {
        m_ports.ShowMessage(text, wait);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, m_lang.Tr("KLV Konfigurator"), text,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (wait)
        box->exec();
    else
        box->open();
}

// ---------------------------------------------------------------- language

void TMain::SelectLanguage(const std::string& code) {
    m_lang.SelectLanguage(code);
}

void TMain::SelectStartupLanguage() {
    const std::int32_t langIndex = m_ws.LangIndex();
    (langIndex == kLangGerman ? m_mnGerman : m_mnEnglish)->setChecked(true);
    SelectLanguage(LangCodeFor(langIndex));
    // The help file is looked for in the current folder.
    const QString file = QString::fromStdString(HelpFileFor(langIndex));
    if (QFileInfo::exists(QDir::current().filePath(file))) {
        m_helpFile = file;
    } else {
        m_helpFile.clear();
        ShowMessage(m_lang.Tr("Hilfe-Datei nicht gefunden") + QLatin1Char('\n') + file, false);
    }
}

void TMain::SwitchLanguage(std::int32_t langIndex) {
    m_ws.Sys.LangIndex = langIndex;
    m_mnGerman->setChecked(langIndex == kLangGerman);
    m_mnEnglish->setChecked(langIndex != kLangGerman);
    SelectLanguage(LangCodeFor(langIndex));
    TranslateComponents();
    RetranslateCaptions();
    m_channelPanels->Retranslate();
    Render();
    QCoreApplication::processEvents();
    m_helpFile = QString::fromStdString(HelpFileFor(langIndex));
}

void TMain::mnGermanClick() {
    SwitchLanguage(kLangGerman);
}

void TMain::mnEnglishClick() {
    SwitchLanguage(kLangEnglish);
}

namespace {

void SetObjectText(QTabWidget* tabs, QObject* object, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(object))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(object))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(object))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(object))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(object))
        g->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(object)) {
        const int index = tabs->indexOf(w);
        if (index >= 0)
            tabs->setTabText(index, text);
    }
}

void SetObjectHint(QObject* object, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(object))
        a->setToolTip(text);
    else if (auto* w = qobject_cast<QWidget*>(object))
        w->setToolTip(text);
}

} // namespace

void TMain::TranslateComponents() {
    const auto objects = findChildren<QObject*>();
    for (QObject* o : objects) {
        const QVariant id = o->property(kTextProperty);
        if (id.isValid())
            SetObjectText(m_pcConfig, o,
                          m_lang.Tr(id.toString().toStdString()) +
                              o->property(kSuffixProperty).toString());
        const QVariant hint = o->property(kHintProperty);
        if (hint.isValid())
            SetObjectHint(o, m_lang.Tr(hint.toString().toStdString()));
    }
}

void TMain::RetranslateCaptions() {
    for (const TCaptionEntry& entry : RetranslatedCaptions()) {
        QObject* o = findChild<QObject*>(QString::fromLatin1(entry.Name));
        if (!o)
            continue; // a control of a tab that is not built yet
        const QString text = m_lang.Tr(entry.Id);
        switch (entry.Kind) {
        case TCaptionKind::Text:
            SetObjectText(m_pcConfig, o, text);
            break;
        case TCaptionKind::PaddedText:
            SetObjectText(m_pcConfig, o, QLatin1Char(' ') + text + QLatin1Char(' '));
            break;
        case TCaptionKind::Hint:
            SetObjectHint(o, text);
            break;
        }
    }
    RetranslateViewTexts(m_c);
}

void TMain::SetHelpContexts() {
    if (!HelpContextsApply(m_ws.LangIndex()))
        return;
    m_helpContextBase = kHelpContextBase;
    for (const THelpContext& h : HelpContexts())
        if (QObject* o = findChild<QObject*>(QString::fromStdString(h.Name)))
            o->setProperty(kHelpContextProperty, h.Context);
}

// ---------------------------------------------------------------- rendering

void TMain::RenderLinkMenus() {
    using Entry = TMainWindowState::LinkMenuEntry;
    auto render = [this](QMenu* menu, const std::vector<Entry>& entries,
                         std::vector<Entry>& shown) {
        if (entries == shown) {
            // Qt ticks a chosen entry at once; a choice that failed must
            // lose that tick again, so the ticks always follow the state.
            const auto actions = menu->actions();
            for (qsizetype i = 0; i < actions.size() && i < qsizetype(entries.size()); ++i)
                if (actions[i]->isChecked() != entries[size_t(i)].Checked)
                    actions[i]->setChecked(entries[size_t(i)].Checked);
            return;
        }
        for (QAction* a : menu->actions()) {
            m_linkGroup->removeAction(a);
            menu->removeAction(a);
            a->deleteLater();
        }
        for (const Entry& e : entries) {
            auto* a = new QAction(QString::fromStdString(e.Caption), menu);
            a->setCheckable(true);
            a->setChecked(e.Checked);
            m_linkGroup->addAction(a);
            menu->addAction(a);
            // The handler may rebuild this menu; it works on copies, never on
            // the captures of an action that is being replaced.
            connect(a, &QAction::triggered, this, [this, e] {
                TMain* self = this;
                const Entry chosen = e;
                self->Handle([self, chosen] {
                    if (self->m_ports.LinkEntryClicked)
                        self->m_ports.LinkEntryClicked(chosen);
                });
            });
        }
        shown = entries;
    };
    render(m_mnVCOM, m_c.View.mnVCOM, m_shownVCOM);
    render(m_mnMAC, m_c.View.mnMAC, m_shownMAC);
    render(m_mnIPN, m_c.View.mnIPN, m_shownIPN);
}

void TMain::Render() {
    const TMainWindowState& v = m_c.View;
    if (windowTitle() != QString::fromStdString(v.Caption))
        setWindowTitle(QString::fromStdString(v.Caption));

    for (int i = 0; i < 3; ++i) {
        m_sbPanels[i]->setText(QString::fromStdString(v.StatusPanels[i].Text));
        SetTextColor(m_sbPanels[i], v.StatusPanels[i].Color, QPalette::WindowText);
    }
    m_lblModulID->setText(QString::fromStdString(v.lblModulID));
    m_lblModulSerial->setText(QString::fromStdString(v.lblModulSerial));
    const QString name = QString::fromStdString(v.edModulCustomID);
    if (m_edModulCustomID->text() != name)
        m_edModulCustomID->setText(name);

    SetTabVisible(m_pcConfig, "tsEther", v.tsEtherVisible);
    SetTabVisible(m_pcConfig, "tsEthList", v.tsEthListVisible);
    // A tab chosen by a handler (the channel tab after opening a COM port,
    // the network tab for an IP link) is brought to the front.
    if (m_pcConfig->currentIndex() != v.ActiveTab && m_pcConfig->isTabVisible(v.ActiveTab))
        m_pcConfig->setCurrentIndex(v.ActiveTab);
    m_mnScoutBox->setVisible(v.mnScoutBoxVisible);
    RenderLinkMenus();
    m_mnCfgSave->setEnabled(v.mnCfgSaveEnabled);
    m_mnSetWD->setEnabled(v.mnSetWDEnabled);

    m_btnWriteConfig->setText(DisplayText(v.btnWriteConfigCaption));
    SetTextColor(m_btnWriteConfig, v.btnWriteConfigColor, QPalette::ButtonText);
    m_btnWD->setEnabled(v.btnWDEnabled);
    m_btnWD->setText(DisplayText(v.btnWDCaption));
    m_btnWD->setChecked(v.btnWDDown);
    SetTextColor(m_btnWD, v.btnWDColor, QPalette::ButtonText);

    // The service list only grows, except when it is cleared.
    if (v.lbService.size() < m_serviceLinesShown) {
        m_lbService->clear();
        m_serviceLinesShown = 0;
    }
    for (; m_serviceLinesShown < v.lbService.size(); ++m_serviceLinesShown)
        m_lbService->addItem(QString::fromStdString(v.lbService[m_serviceLinesShown]));

    m_channelPanels->Render();
    m_watchdogUi->Render();
    for (const auto& render : m_renderers)
        render();

    if (v.BusyCursor != m_busyCursorShown) {
        if (v.BusyCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        m_busyCursorShown = v.BusyCursor;
    }
}

} // namespace klv
