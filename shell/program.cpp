#include "shell/program.h"

#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <QPushButton>

#include "doctor/qt_doctor_dialog.h"
#include "editing/qt_channel_panels.h"
#include "editing/qt_interface_settings.h"
#include "editing/qt_telegram_tab.h"
#include "editing/qt_wiring_tab.h"
#include "help/qt_about_ui.h"
#include "help/qt_help_ui.h"
#include "help/qt_model_tabs.h"
#include "loader/qt_loader_dialog.h"
#include "protocol/qt_watchdog_dialog.h"
#include "report/qt_report_ui.h"
#include "shell/captions.h"
#include "shell/qt_file_dialogs.h"
#include "shell/qt_file_menu.h"
#include "shell/qt_file_report.h"
#include "shell/qt_label_register.h"
#include "shell/qt_link_menus.h"
#include "shell/qt_memo_tab.h"
#include "shell/qt_net_log_tab.h"
#include "shell/qt_net_modules_tab.h"
#include "shell/qt_service_tab.h"

namespace klv {

namespace {

// A dialog that is built once and opened later: its texts follow a language
// switch like those of the window.
class TDialogTexts final : public TWindowPart {
  public:
    explicit TDialogTexts(std::function<void()> retranslate)
        : m_retranslate(std::move(retranslate)) {}
    void Render() override {}
    void Retranslate() override { m_retranslate(); }

  private:
    std::function<void()> m_retranslate;
};

} // namespace

TProgram::TProgram(const TShellOptions& options, TShellPorts ports)
    : m_state(std::make_unique<TShellState>(options, std::move(ports))) {
    m_main = std::make_unique<TMain>(*m_state, m_parts);
    // The channels after the timers: they open nothing until FormShow scans.
    ComPortMap comPorts = ScanComPortDevices();
    comPorts.AddUserEntries(options.ComMap); // checked when the options were read
    m_links =
        std::make_unique<TLinks>(*m_state, std::move(comPorts), m_main->Handler(), m_main.get());
    RegisterParts();
    m_main->Handle([this] {
        m_main->FormCreate();
        // The table FormCreate loaded from the store, in the "Hex" view.
        m_telegramTab->Editor().ShowTable();
    });

    // A timer tick changes the state like any other event: render it.
    m_state->Clock.SetAfterTimer([this] { m_main->Render(); });
    // A sequence waiting in the event loop shows what it has set so far.
    m_state->Clock.SetBeforePump([this] { RenderBeforePump(); });
    // A render skipped for its haste is made up before the loop sleeps, so
    // the window never waits showing an older state.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     m_main.get(), [this] {
                         if (m_renderSkipped)
                             RenderNow();
                     });
}

namespace {
// A download pumps the queue before every line it sends: a render there would
// sit between the module's answer and the next line. The render waits for
// the loop to go to sleep (aboutToBlock), where the sequence waits for the
// module anyway; only a loop that has not slept for this long renders at once.
constexpr int kPumpRenderMs = 100;
} // namespace

void TProgram::RenderBeforePump() {
    if (m_sincePumpRender.isValid() && m_sincePumpRender.elapsed() < kPumpRenderMs) {
        m_renderSkipped = true;
        return;
    }
    RenderNow();
}

void TProgram::RenderNow() {
    m_renderSkipped = false;
    m_sincePumpRender.start();
    m_main->Render();
}

// The parts in the order they render; each builds its widgets into the host
// the main window offers.
void TProgram::RegisterParts() {
    TShellState& s = *m_state;
    TConfigurator& c = s.Config;
    const TMainWidgets& w = m_main->Widgets();
    const THandleEvent handle = m_main->Handler();

    m_channelPanels = &m_parts.Add(std::make_unique<TChannelPanels>(c, w.tsChannel, handle));
    s.Hooks.ChannelPanels = &m_channelPanels->Editor();
    m_parts.Add(std::make_unique<TWiringTab>(c, s.Tim, w.tsWire, handle));
    m_parts.Add(std::make_unique<TWatchdogUi>(c, w.btnWD, w.mnSetWD, handle, m_main.get()));
    m_parts.Add(std::make_unique<TLinkMenus>(s, *m_links, w, handle, m_main.get()));
    m_parts.Add(std::make_unique<TDialogTexts>([this] { m_links->ResetDialog().Retranslate(); }));
    m_parts.Add(std::make_unique<TDoctorUi>(
        s.Language, w.mnLink,
        [this] {
            const TConfigurator& cfg = m_state->Config;
            TDoctorContext context;
            context.Options.Net = cfg.Net;
            context.Options.KnownIps = cfg.IpList.Items();
            context.ComPorts = m_links->Serial().Map();
            if (m_links->Serial().IsOpen() && cfg.Link.LinkKind == lkSerial)
                context.OwnDevice =
                    context.ComPorts.Device(cfg.Link.ComPortNumber).value_or(std::string());
            return context;
        },
        handle, m_main.get()));
    auto& netTab =
        m_parts.Add(std::make_unique<TNetModulesTab>(c, m_links->Links(), w.tsEther, handle));
    s.Hooks.InterfaceSettings =
        &m_parts.Add(std::make_unique<TInterfaceSettingsGroup>(c, netTab.ChangeIPHost(), handle))
             .Settings();
    m_parts.Add(std::make_unique<TNetLogTab>(c, w.tsEthList, handle));
    auto& serviceTab = m_parts.Add(std::make_unique<TServiceTab>(c, w.tsService, handle));
    m_telegramTab = &m_parts.Add(std::make_unique<TTelegramTab>(c, s.Waits, w.tsENH, handle));
    s.Hooks.Telegrams = &m_telegramTab->Editor();
    if (!s.Ports.ReadTelegramGrid)
        s.Ports.ReadTelegramGrid = [this] { return m_telegramTab->Editor().GridForClose(); };
    RegisterFileParts(serviceTab.LabelRegisterHost());
    m_parts.Add(std::make_unique<TFirmwareUpdateUi>(
        c, s.Waits, m_links->Serial(), m_links->Net(), s.Fs,
        [state = m_state.get()] {
            const TProgramFolders& f = state->Working.Folders;
            return TLoaderFolders{f.ProgramDir, f.FirmwareDir};
        },
        w.ModulProgDL, handle, m_main.get()));
    m_parts.Add(std::make_unique<TReportUi>(
        c,
        [this, &c] {
            TReportExtras extras;
            extras.Memo = c.Model.Description;
            extras.ConfigName = c.CurrentConfigName;
            extras.TelegramCells = m_telegramTab->Editor().Grid().Cells;
            extras.PdfFolder = m_state->Working.Folders.ConfigDir;
            return extras;
        },
        w.mnPrint, handle, m_main.get()));
    TMain* main = m_main.get();
    m_parts.Add(std::make_unique<TModelTabs>(
        w.tsMemo,
        [main] {
            return TDataSheetPlace{main->Working().Folders.DocDir,
                                   DataSheetSuffixFor(main->LangIndex()), main->ShippedFolders()};
        },
        s.Fs, s.Language, handle, main));
    const auto message = [main](const QString& text) { main->ShowMessage(text, false); };
    m_parts.Add(std::make_unique<THelpUi>(
        w.mnHelpF1,
        [main] {
            return THelpTarget{main->HelpFile(),
                               QString::fromStdString(HelpFileFor(main->LangIndex())),
                               main->HelpContextBase()};
        },
        s.Language, message, handle, main));
    m_parts.Add(std::make_unique<TAboutUi>(TAboutActions{w.mnHome, w.mnShop, w.mnAbout}, s.Language,
                                           message, s.Ports.OpenUrl, handle, main));
}

// The configuration files, the description and the label register: their
// file choices and questions, and one way to tell the user what went wrong.
void TProgram::RegisterFileParts(QWidget* labelRegisterHost) {
    TShellState& s = *m_state;
    TConfigurator& c = s.Config;
    const TMainWidgets& w = m_main->Widgets();
    const THandleEvent handle = m_main->Handler();
    if (!s.Ports.FileDialogs)
        s.Ports.FileDialogs = std::make_shared<QtFileDialogs>(m_main.get());
    IFileDialogs& dialogs = *s.Ports.FileDialogs;
    const auto report = [state = m_state.get(), main = m_main.get()](const TFileReport& r) {
        const QString text = FileReportText(state->Language, r);
        if (state->Ports.ShowMessage)
            state->Ports.ShowMessage(text, true);
        else
            QMessageBox::warning(main, state->Language.Tr("KLV Konfigurator"), text);
    };
    // Inside a sequence: the box does not hold the sequence up.
    s.Hooks.TellLostCharacters = [state = m_state.get(),
                                  main = m_main.get()](const std::vector<std::string>& f) {
        main->ShowMessage(SentLossyText(state->Language, f), false);
    };
    const auto folders = [state = m_state.get()] { return state->Working.Folders; };
    s.Hooks.ConfigFiles =
        &m_parts
             .Add(std::make_unique<TFileMenu>(
                 c, s.Fs, dialogs, [folders] { return folders().ConfigDir; }, w, handle, report))
             .Files();
    m_parts.Add(std::make_unique<TMemoTab>(
        c, s.Fs, [folders] { return PathJoin(folders().ProgramDir, kMemoFileName); }, w.tsMemo,
        handle, report));
    m_parts.Add(
        std::make_unique<TLabelRegisterGroup>(c, s.Fs, dialogs, labelRegisterHost, handle, report));
}

TProgram::~TProgram() {
    m_state->Clock.SetAfterTimer({});
    m_state->Clock.SetBeforePump({});
    m_state->Hooks.ChannelPanels = nullptr;
    m_state->Hooks.Telegrams = nullptr;
    m_state->Hooks.InterfaceSettings = nullptr;
    m_state->Hooks.ConfigFiles = nullptr;
    m_state->Hooks.TellLostCharacters = nullptr;
    m_state->Ports.ReadTelegramGrid = nullptr;
    m_parts.Clear();
    m_links.reset();
    m_main.reset();
    m_state.reset();
}

} // namespace klv
