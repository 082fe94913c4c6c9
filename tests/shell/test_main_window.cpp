// The main window's wiring: start-up and close on real files, the language
// switch, the tabs that depend on the command line, and that clicks reach the
// core and the state reaches the widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <tuple>

#include "core/ansi_text.h"
#include "core/text.h"
#include "editing/qt_telegram_tab.h"
#include "files/ini_file.h"
#include "files/sysfile.h"
#include "protocol/wiring_view.h"
#include "shell/captions.h"
#include "shell/program.h"
#include "support/loopback_options.h"
#include "support/recording_transport.h"
#include "support/test_time.h"

using namespace klv;

namespace {

// Each test gets its own empty temporary folder as the program's data folder, and every message
// the program shows is collected in order. A test can therefore check the files left on disk and
// the exact texts a user would have seen, and it can start a second program on the same folder to
// check what a restart reads back.
class MainWindowTest : public ::testing::Test {
  protected:
    // Builds loopback options over the test folder and the given arguments. The ShowMessage port
    // is always replaced with the recorder. ScanLinks and ShippedFolders are filled in only when
    // the caller left them empty, so a test can pass its own scan. The caller owns the returned
    // program, and destroying it ends that run before a later Start on the same folder.
    std::unique_ptr<TProgram> Start(std::vector<std::string> args = {}, TShellPorts ports = {}) {
        // Loopback only, and no link scan: these tests are about the window.
        const TShellOptions options = test::LoopbackOptions(m_dir.path().toStdString(), args);
        // The bool argument is ignored. Only the text is kept, so tests compare whole message
        // texts, including their line breaks.
        ports.ShowMessage = [this](const QString& text, bool) { m_messages.push_back(text); };
        // An empty scan leaves the COM menu and the scout box as the window builds them by
        // default. That is why the first-start test finds mnScoutBox hidden.
        if (!ports.ScanLinks)
            ports.ScanLinks = [](TMain&) {};
        // Help files are looked for only where the test says.
        if (!ports.ShippedFolders)
            ports.ShippedFolders = [] { return std::vector<std::string>{}; };
        // The ports are moved into the program. The local copy must not be used after this.
        auto program = std::make_unique<TProgram>(options, std::move(ports));
        // The clock is adjusted while nothing has been shown yet, so it already holds when a test
        // calls show.
        test::ScaleForTests(program->Clock()); // before the first show starts the timers
        return program;
    }

    // Every store file the tests read or write is looked up through this, inside the test's own
    // folder.
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Returns an empty array when the file cannot be opened, for example when it is missing or is
    // a folder. A size or content check then fails instead of the test stopping.
    QByteArray Read(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // WriteOnly on a QFile truncates the file, so an earlier file of the same name is fully
    // replaced. A failing ASSERT here returns only from this helper, not from the calling test.
    void Write(const char* name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Decodes the 902-byte sysfile.cfg. When decoding fails, the test is marked failed with the
    // byte count, and a default record is returned so that later comparisons still run.
    TSysFileRec SysFile() const {
        const QByteArray bytes = Read("sysfile.cfg");
        const auto rec = DecodeSysFile(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        EXPECT_TRUE(rec) << "sysfile.cfg has " << bytes.size() << " bytes";
        return rec.value_or(TSysFileRec{});
    }

    // Looks up the tab page by object name, then its index, then its caption. A page that is not
    // found gives index -1, and the caption is then empty.
    static QString Tab(TMain& w, const char* name) {
        QTabWidget* tabs = w.PageControl();
        return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(name))));
    }
    // Uses the same lookup as Tab but asks whether the tab is shown. An index of -1 also reads as
    // not visible.
    static bool TabVisible(TMain& w, const char* name) {
        QTabWidget* tabs = w.PageControl();
        return tabs->isTabVisible(
            tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(name))));
    }
    // Searches the whole widget tree by object name. A missing object records a failure that names
    // it, and the helper returns nullptr.
    template <class T> static T* Find(TMain& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Builds the name sbPanel0, sbPanel1, …; for example, i = 2 gives sbPanel2. That panel carries
    // the connection and progress text these tests check.
    static QString StatusPanel(TMain& w, int i) {
        return Find<QLabel>(w, QStringLiteral("sbPanel%1").arg(i).toLatin1().constData())->text();
    }

    // The window's core on an identified serial module whose bytes go to wire.
    static TConfigurator& OnIdentifiedSerialModule(TMain& w, test::RecordingTransport& wire) {
        // This is the same configurator the window displays. Commands sent from its menus and
        // buttons therefore land in wire.sent.
        TConfigurator& c = w.Config();
        c.SetTransport(wire);
        // The flags are set directly, so the core treats the module as open and identified without
        // any exchange on the wire.
        c.EditFlags().LinkOpen = true;
        c.EditFlags().ModuleIdentified = true;
        c.EditLink().LinkKind = lkSerial;
        // The watch stays out of the way: on a module that has not answered
        // its tick reads it again, which shows in the status bar.
        c.EditFlags().WatchHoldOff = 1000;
        // Returned by reference so a test can adjust the link further, as the click test does with
        // COM3.
        return c;
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so no store
    // file carries over to another test.
    QTemporaryDir m_dir;
    // Cleared by tests between phases, so each check sees only the messages from one start or one
    // close.
    std::vector<QString> m_messages;
};

} // namespace

TEST_F(MainWindowTest, FirstStartInAnEmptyFolderWritesTheDefaultsAndShowsGerman) {
    auto program = Start();
    TMain& w = program->Main();

    // 902 bytes is the size sysfile.cfg must have. Files of 901 or 903 bytes are replaced, as the
    // next test shows.
    EXPECT_EQ(Read("sysfile.cfg").size(), 902);
    const TSysFileRec rec = SysFile();
    // Index 1 goes with the German captions checked below. The English run further down writes
    // langndx=2 instead.
    EXPECT_EQ(rec.LangIndex, 1);
    EXPECT_EQ(rec.LastComPort, 1);
    EXPECT_EQ(rec.SysFlags, 0);
    EXPECT_EQ(rec.Channels, DefaultChannelBlock());
    for (const auto& label : rec.SavedLabels)
        EXPECT_TRUE(label.empty());
    const QByteArray ini = Read("settings.ini");
    EXPECT_TRUE(ini.contains("[Setup]")) << ini.constData();
    EXPECT_TRUE(ini.contains("langndx=1")) << ini.constData();
    // The telegram store starts as 152 zero bytes.
    EXPECT_EQ(Read("emsg.bin"), QByteArray(152, '\0'));
    for (const char* dir : {"firmware", "tools", "doc", "xconfigs"})
        EXPECT_TRUE(QDir(Path(dir)).exists()) << dir;
    // Exactly these: nothing else is written at start-up.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"doc", "emsg.bin", "firmware", "settings.ini", "sysfile.cfg", "tools",
                           "xconfigs"}));
    // Without a help file start-up goes on after telling so.
    ASSERT_EQ(m_messages.size(), 1u);
    // The help file name follows the language: _de here, and _en when English is selected.
    EXPECT_EQ(m_messages[0], QStringLiteral("Hilfe-Datei nicht gefunden\nklvset_de.chm"));

    // The outline.
    EXPECT_EQ(w.size(), QSize(782, 536 + w.menuBar()->sizeHint().height()));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(Find<QMenu>(w, "mnFile")->title(), QStringLiteral("Datei"));
    EXPECT_EQ(Find<QMenu>(w, "mnVCOM")->title(), QStringLiteral("RS232 / USB"));
    EXPECT_EQ(Find<QMenu>(w, "mnIPN")->title(), QStringLiteral("IP Nummer"));
    EXPECT_EQ(Find<QAction>(w, "mnCfgSaveAs")->text(), QStringLiteral("Speichern als .."));
    EXPECT_FALSE(Find<QAction>(w, "mnCfgSave")->isEnabled());
    EXPECT_FALSE(Find<QAction>(w, "mnScoutBox")->isVisible());
    EXPECT_TRUE(Find<QAction>(w, "mnGerman")->isChecked());
    EXPECT_FALSE(Find<QAction>(w, "mnEnglish")->isChecked());
    EXPECT_EQ(Find<QAction>(w, "mnHelpF1")->shortcut(), QKeySequence(Qt::Key_F1));
    // The count includes tabs that are present but not visible.
    EXPECT_EQ(w.PageControl()->count(), 7);
    EXPECT_EQ(w.PageControl()->currentIndex(), 0);
    EXPECT_EQ(Tab(w, "tsChannel"), QStringLiteral("Konfiguration"));
    // tsEther and tsEthList stay hidden under these options. tsService appears only with the debug
    // switch.
    EXPECT_FALSE(TabVisible(w, "tsEther"));
    EXPECT_FALSE(TabVisible(w, "tsEthList"));
    EXPECT_FALSE(TabVisible(w, "tsService"));
    EXPECT_EQ(Find<QGroupBox>(w, "gbCH7")->title(), QStringLiteral("Ausgang 7"));
    EXPECT_EQ(Find<QLineEdit>(w, "edModulCustomID")->maxLength(), 20);
    EXPECT_EQ(Find<QLineEdit>(w, "edModulCustomID")->toolTip(),
              QStringLiteral("Modulbezeichner max. 20 Zeichen"));
    EXPECT_EQ(Find<QPushButton>(w, "btnWriteConfig")->text(),
              QStringLiteral("Modul überschreiben"));
    EXPECT_EQ(Find<QLabel>(w, "sbPanel0")->width(), 150);
    EXPECT_TRUE(Find<QLabel>(w, "sbPanel0")->font().bold());
    EXPECT_FALSE(Find<QLabel>(w, "sbPanel1")->font().bold());
    // With German the base is 1200, and the link menu carries 2400. With LangIndex 0 the base is 0
    // and the menu has no such property.
    EXPECT_EQ(w.HelpContextBase(), 1200);
    EXPECT_EQ(Find<QMenu>(w, "mnLink")->property("helpContext").toInt(), 2400);

    // The watch and retry timers start only at show, not at construction.
    w.show();
    EXPECT_TRUE(w.Shown());
    EXPECT_TRUE(program->Tim().WatchActive());
    EXPECT_TRUE(program->Tim().RetryActive());
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("KLV Konfigurator (V 2.17) - letzte Arbeits-Einstellungen"));
    // Status texts start with two spaces of padding, and every status check keeps them.
    EXPECT_EQ(StatusPanel(w, 2), QStringLiteral("  Keine Verbindung zum Modul"));
    // Panel 0 is drawn in green, 0x008000.
    EXPECT_EQ(Find<QLabel>(w, "sbPanel0")->palette().color(QPalette::WindowText),
              QColor(0, 0x80, 0));

    // Closing stops the retry timer and writes the stores back. iplist.txt is among the files
    // written only at close; the list of seven entries above had no such file.
    w.close();
    EXPECT_TRUE(w.Closed());
    EXPECT_FALSE(program->Tim().RetryActive());
    EXPECT_EQ(SysFile().LastComPort, 0); // no COM port at first show
    // The close sets kSysFlagUseUserLabels even though no label was edited.
    EXPECT_EQ(SysFile().SysFlags, kSysFlagUseUserLabels);
    EXPECT_TRUE(QFile::exists(Path("iplist.txt")));
}

TEST_F(MainWindowTest, SysfileOfWrongSizeIsReplacedBeforeUse) {
    for (int size : {901, 903}) {
        QByteArray bytes(size, '\0');
        // Byte 0 is the language index. Its value 2 would show English if this file were read, so
        // English captions would reveal that it was taken.
        bytes[0] = 2; // would be English if it were taken
        Write("sysfile.cfg", bytes);
        // The previous round's run wrote settings.ini with langndx=1. Removing it keeps that file
        // from deciding the next round's language.
        QFile::remove(Path("settings.ini"));
        auto program = Start();
        EXPECT_EQ(Read("sysfile.cfg").size(), 902) << size;
        // The whole record equals the defaults, not just the size and language.
        EXPECT_EQ(SysFile(), DefaultSysFileRec()) << size;
        EXPECT_EQ(program->Main().LangIndex(), 1) << size;
    }
}

// The sysfile says German, but settings.ini has a [Setup] section without langndx. That gives
// index 0, with English captions and no help contexts.
TEST_F(MainWindowTest, SettingsWithoutLanguageSelectsEnglish) {
    TSysFileRec rec = DefaultSysFileRec(); // German in the record
    const Bytes bytes = EncodeSysFile(rec);
    Write("sysfile.cfg", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Written with CRLF line endings. The File key plays no part in choosing the language.
    Write("settings.ini", "[Setup]\r\nFile=/x/fw.hex\r\n");
    auto program = Start();
    TMain& w = program->Main();
    EXPECT_EQ(w.LangIndex(), 0);
    EXPECT_TRUE(Find<QAction>(w, "mnEnglish")->isChecked());
    EXPECT_EQ(Find<QMenu>(w, "mnFile")->title(), QStringLiteral("File"));
    EXPECT_EQ(w.HelpContextBase(), 0); // no contexts for an unknown language
    EXPECT_FALSE(Find<QMenu>(w, "mnLink")->property("helpContext").isValid());
    ASSERT_EQ(m_messages.size(), 1u);
    // The only message is the missing English help file, so nothing else was wrong with the
    // stores.
    EXPECT_TRUE(m_messages[0].endsWith(QStringLiteral("klvset_en.chm")));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("KLV Configurator (V 2.17) - last working settings"));
    EXPECT_EQ(StatusPanel(w, 2), QStringLiteral("  No connection to the module"));
}

// Store failures at start-up and at close are told in the user's language,
// each line naming its file; the system's reason follows as it came. A folder
// where emsg.bin belongs cannot be written over, one where iplist.txt belongs
// cannot be read.
TEST_F(MainWindowTest, StoreFailuresAreToldInTheUsersLanguage) {
    // Each case sets langndx through settings.ini: 1 gives the German texts, 2 the English ones.
    // In the %1 texts the placeholder is filled with the full path of the file.
    struct Case {
        const char* settings;
        QString readTitle, writeFailed, unreadKept;
        QString savedTitle, notSaved;
    };
    const Case cases[] = {
        {"[Setup]\r\nlangndx=1\r\n",
         QStringLiteral("Arbeits-Einstellungen nicht vollständig gelesen:"),
         QStringLiteral("%1 kann nicht geschrieben werden: "),
         QStringLiteral("%1 kann nicht gelesen werden; bleibt unverändert, dieser Lauf verwendet "
                        "Standardwerte"),
         QStringLiteral("Arbeits-Einstellungen nicht gespeichert:"),
         QStringLiteral("%1 nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt "
                        "unverändert")},
        {"[Setup]\r\nlangndx=2\r\n", QStringLiteral("Working settings not completely read:"),
         QStringLiteral("%1 cannot be written: "),
         QStringLiteral("%1 cannot be read; left unchanged, this run uses defaults"),
         QStringLiteral("Working settings not saved:"),
         QStringLiteral("%1 not saved: the file could not be read and is left unchanged")},
    };
    // The folders are made once, before the loop. Both runs hit the same two failures, and the
    // checks at the end of each round confirm that the folders survive.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("emsg.bin")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("iplist.txt")));
    const QString telegrams = Path("emsg.bin");
    const QString ipList = Path("iplist.txt");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.settings);
        Write("settings.ini", k.settings);
        m_messages.clear();
        auto program = Start();
        TMain& w = program->Main();
        // The help file is missing too; the store message comes last.
        ASSERT_EQ(m_messages.size(), 2u);
        // Three lines are expected: the title, the emsg.bin write failure with the system's
        // reason, and the iplist.txt note.
        const QStringList read = m_messages[1].split(QLatin1Char('\n'));
        ASSERT_EQ(read.size(), 3) << m_messages[1].toStdString();
        EXPECT_EQ(read[0], k.readTitle);
        EXPECT_TRUE(read[1].startsWith(k.writeFailed.arg(telegrams))) << read[1].toStdString();
        // Longer than the prefix means some system text follows the path; its wording depends on
        // the platform, so only its presence is checked.
        EXPECT_GT(read[1].size(), k.writeFailed.arg(telegrams).size()); // the system's reason
        EXPECT_EQ(read[2], k.unreadKept.arg(ipList));

        m_messages.clear();
        w.close();
        // The close gives a single message. Its lines come in the other order: first iplist.txt
        // not saved, then the emsg.bin write failure.
        ASSERT_EQ(m_messages.size(), 1u);
        const QStringList saved = m_messages[0].split(QLatin1Char('\n'));
        ASSERT_EQ(saved.size(), 3) << m_messages[0].toStdString();
        EXPECT_EQ(saved[0], k.savedTitle);
        EXPECT_EQ(saved[1], k.notSaved.arg(ipList));
        EXPECT_TRUE(saved[2].startsWith(k.writeFailed.arg(telegrams))) << saved[2].toStdString();
        // A failed write leaves the folder where it was, and the second round finds it again.
        EXPECT_TRUE(QFileInfo(telegrams).isDir());
        EXPECT_TRUE(QFileInfo(ipList).isDir());
    }
}

TEST_F(MainWindowTest, LanguageSwitchAndBackKeepsEverySelection) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    auto* name = Find<QLineEdit>(w, "edModulCustomID");
    // Typed text, the current tab and a changed channel are the selections that must survive both
    // switches.
    QTest::keyClicks(name, QStringLiteral("Halle 7"));
    w.PageControl()->setCurrentIndex(2);
    // The model now differs from the module in channel 4. UpdateChangedState turns this into the
    // "changed" texts checked after the switch.
    w.Config().EditModel().Channels[4].Func() = cfPulsePause; // channel 4 differs from the module
    UpdateChangedState(w.Config());

    Find<QAction>(w, "mnEnglish")->trigger();
    EXPECT_TRUE(Find<QAction>(w, "mnEnglish")->isChecked());
    EXPECT_FALSE(Find<QAction>(w, "mnGerman")->isChecked());
    EXPECT_EQ(Find<QMenu>(w, "mnFile")->title(), QStringLiteral("File"));
    EXPECT_EQ(Find<QMenu>(w, "mnVCOM")->title(), QStringLiteral("RS232 / USB"));
    EXPECT_EQ(Find<QAction>(w, "mnGetLinks")->toolTip(),
              QStringLiteral("Updates the existing connection channels"));
    EXPECT_EQ(Tab(w, "tsMemo"), QStringLiteral("Description"));
    EXPECT_EQ(Find<QGroupBox>(w, "gbCH3")->title(), QStringLiteral("Output 3"));
    // The trailing " ?" appears here and not on first start. The channel change above is what
    // differs.
    EXPECT_EQ(Find<QPushButton>(w, "btnWriteConfig")->text(), QStringLiteral("Overwrite module ?"));
    EXPECT_EQ(w.Config().View.Panels[4].lblChanged, "Settings changed");
    EXPECT_EQ(w.HelpFile(), QStringLiteral("klvset_en.chm"));
    EXPECT_EQ(w.PageControl()->currentIndex(), 2);
    EXPECT_EQ(name->text(), QStringLiteral("Halle 7"));
    EXPECT_EQ(w.Config().Model.Channels[4].Func(), cfPulsePause);
    // The reset dialog, built before the language was chosen, and Qt's own
    // buttons follow the switch.
    auto& reset = program->Links().ResetDialog();
    // The dialog was built before this switch, yet its title follows the new language.
    EXPECT_EQ(reset.windowTitle(), QStringLiteral("Factory reset"));
    EXPECT_EQ(reset.findChild<QPushButton*>(QStringLiteral("btnClear"))->text(),
              QStringLiteral("Clear module"));
    // The box is created after the switch, and its Cancel text comes from Qt's own translations.
    // This checks that those follow the language as well.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Cancel"));

    Find<QAction>(w, "mnGerman")->trigger();
    EXPECT_TRUE(Find<QAction>(w, "mnGerman")->isChecked());
    EXPECT_FALSE(Find<QAction>(w, "mnEnglish")->isChecked());
    EXPECT_EQ(Find<QMenu>(w, "mnFile")->title(), QStringLiteral("Datei"));
    EXPECT_EQ(Tab(w, "tsMemo"), QStringLiteral("Beschreibung"));
    EXPECT_EQ(Find<QPushButton>(w, "btnWriteConfig")->text(),
              QStringLiteral("Modul überschreiben ?"));
    EXPECT_EQ(w.PageControl()->currentIndex(), 2);
    EXPECT_EQ(name->text(), QStringLiteral("Halle 7"));
    EXPECT_EQ(w.HelpFile(), QStringLiteral("klvset_de.chm"));
    EXPECT_EQ(reset.windowTitle(), QStringLiteral("Urlöschen"));
    EXPECT_EQ(reset.findChild<QPushButton*>(QStringLiteral("btnClear"))->text(),
              QStringLiteral("Modul Löschen"));
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Abbrechen"));
}

TEST_F(MainWindowTest, CloseAndRestartRestoresTheWorkingState) {
    {
        auto program = Start();
        TMain& w = program->Main();
        w.show();
        // Switching before the close makes the close store English, which the restart must then
        // restore.
        Find<QAction>(w, "mnEnglish")->trigger();
        auto& m = w.Config().EditModel();
        // Channel 0 gets a full record of eight fields. The restart must return the same record.
        m.Channels[0] = TChannelRec{{cfOnDelay, 0x01, 15, tb100ms, 0, tbSec, amTelegram, 255}};
        m.Telegrams[7].TelegramCount = 3;
        m.Telegrams[7].TelegramData[2] = 0x5A;
        // The close stores what the telegram grid shows.
        program->TelegramTab().Editor().ShowTable();
        // This replaces how the close reads the wiring grid. Label 0 is longer than the 20
        // characters a label keeps.
        w.Ports().ReadWireLabelGrid = [] {
            std::array<std::string, kWireLabelCount> labels;
            labels[0] = "Pumpe Nordhalle Kessel 2"; // 24 characters
            labels[35] = "Ventil";
            return labels;
        };
        // The IP list is stored at close in iplist.txt and comes back on restart.
        w.Config().EditIpList().Add("127.0.0.7");
        w.close();
        const QByteArray ini = Read("settings.ini");
        // English is stored as langndx=2 together with lang_ID=en.
        EXPECT_TRUE(ini.contains("langndx=2")) << ini.constData();
        EXPECT_TRUE(ini.contains("lang_ID=en")) << ini.constData();
    }
    m_messages.clear();
    auto program = Start();
    TMain& w = program->Main();
    // The restored index is 2, not the 0 that a settings file without langndx gives.
    EXPECT_EQ(w.LangIndex(), 2);
    EXPECT_EQ(Find<QMenu>(w, "mnFile")->title(), QStringLiteral("File"));
    const auto& m = w.Config().Model;
    EXPECT_EQ(m.Channels[0],
              (TChannelRec{{cfOnDelay, 0x01, 15, tb100ms, 0, tbSec, amTelegram, 255}}));
    // The restored channels do not count as differing from the module.
    EXPECT_FALSE(m.AnyChannelChanged());
    // The 24-character label is cut to its first 20 characters.
    EXPECT_EQ(m.WireLabels[0], "Pumpe Nordhalle Kess");
    EXPECT_EQ(m.WireLabels[35], "Ventil");
    EXPECT_TRUE(m.UseUserLabels);
    EXPECT_EQ(m.Telegrams[7].TelegramCount, 3);
    EXPECT_EQ(m.Telegrams[7].TelegramData[2], 0x5A);
    // The telegram grid shows stored bytes as $-prefixed hex, so 0x5A reads "$5A".
    EXPECT_EQ(program->TelegramTab().Editor().Grid().Cells[7][2].Text, "$5A"); // shown in Hex
    EXPECT_TRUE(w.Config().IpList.Contains("127.0.0.7"));
}

TEST_F(MainWindowTest, CloseKeepsWhatTheWiringGridShows) {
    // No grid reader installed: the labels come from the grid's state, the
    // defaults on a first run, and edited text keeps its 8-bit form.
    {
        auto program = Start();
        TMain& w = program->Main();
        // Without a grid reader installed, the labels come from the grid state. On a first run
        // that state already holds non-empty default texts.
        const std::string shown = w.Config().View.sgWireLabel[4];
        ASSERT_FALSE(shown.empty());
        // The literal is split because a \xbc directly followed by f would be read as a longer hex
        // escape.
        w.Config().View.sgWireLabel[35] = "Pr\xc3\xbc"
                                          "fstand";
        w.close();
        const TSysFileRec rec = SysFile();
        EXPECT_EQ(rec.SysFlags & 1, 1);
        // The stored label is the 8-bit conversion of the shown UTF-8 text.
        EXPECT_EQ(rec.SavedLabels[4], Utf8ToAnsi(shown));
        // In the stored form, ü is the single byte 0xFC.
        EXPECT_EQ(rec.SavedLabels[35], "Pr\xfc"
                                       "fstand");
    }
    auto program = Start();
    TConfigurator& c = program->Main().Config();
    // The view is rebuilt on the same core, which makes the wiring labels come back from the
    // loaded record.
    c.EditModel().Identity.OutputKind = 'L';
    RebuildWiringViewCore(c);
    // Read back from the 8-bit store, the label shows as UTF-8 again.
    EXPECT_EQ(c.View.sgWireLabel[35], "Pr\xc3\xbc"
                                      "fstand");
    EXPECT_FALSE(c.View.sgWireLabel[4].empty());
}

TEST_F(MainWindowTest, ServiceTabOnlyWithTheDebugSwitch) {
    // An empty string stands for running with no argument. "-DEBUG" checks that the switch is
    // case-sensitive.
    for (const char* arg : {"", "-debug", "/debug", "-DEBUG"}) {
        std::vector<std::string> args;
        if (*arg)
            args.push_back(arg);
        auto program = Start(args);
        const bool expected = std::string(arg) == "-debug" || std::string(arg) == "/debug";
        EXPECT_EQ(TabVisible(program->Main(), "tsService"), expected) << arg;
        EXPECT_EQ(program->Main().Config().Flags.ServiceLog, expected) << arg;
    }
}

TEST_F(MainWindowTest, ClicksReachTheCoreAndItsStateTheWidgets) {
    // The debug switch is passed so the service tab, with its list and buttons, exists.
    auto program = Start({"-debug"});
    TMain& w = program->Main();
    w.show();
    test::RecordingTransport wire;
    TConfigurator& c = OnIdentifiedSerialModule(w, wire);
    c.EditLink().ComPortNumber = 3;
    c.EditLink().ComPortName = ComPortName(3);

    // A read sends Q with a CR, and the status then names the port set on the link.
    Find<QAction>(w, "ModulRead")->trigger();
    EXPECT_EQ(wire.Joined(), "Q\r");
    EXPECT_EQ(StatusPanel(w, 2), QStringLiteral("  Suche Modul .. an Port COM3"));

    // After this, the second read leaves exactly one entry in the service list.
    c.ServiceLine("UL-20ES");
    Find<QAction>(w, "ModulRead")->trigger();
    auto* list = Find<QListWidget>(w, "lbService");
    ASSERT_EQ(list->count(), 1);
    // Clearing empties both the list widget and the core's copy of it.
    Find<QPushButton>(w, "btnServiceListClear")->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(c.View.lbService.empty());
    // The factory values go only into the fields; nothing is sent.
    Find<QPushButton>(w, "btnSetDefaults")->click(); // the factory values, into the fields
    EXPECT_EQ(Find<QLineEdit>(w, "edIP1")->text(), QStringLiteral("192"));
    EXPECT_EQ(Find<QLineEdit>(w, "edTI4")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLineEdit>(w, "edtuser")->text(), QStringLiteral("tulpe"));

    // Write the name: n + name, a wait of one second in the event loop, then N.
    wire.sent.clear();
    QTest::keyClicks(Find<QLineEdit>(w, "edModulCustomID"), QStringLiteral("Halle 7"));
    // A close asked for during the wait (at its first pump) is done when the
    // sequence has ended: queued, so it runs with the next posted events.
    // Meanwhile the window says that it waits, with the busy cursor.
    QString statusWhileClosing;
    bool busyWhileClosing = false;
    // Posted before the click, this zero timer runs at the first event pump inside the write's
    // wait. It records the status and the cursor at that moment.
    QTimer::singleShot(0, &w, [&] {
        w.close();
        statusWhileClosing = StatusPanel(w, 2);
        busyWhileClosing = QApplication::overrideCursor() != nullptr;
    });
    // The click returns only after the whole sequence, including its one-second wait, has ended.
    Find<QPushButton>(w, "btnWriteName")->click();
    EXPECT_EQ(wire.Joined(), "nHalle 7\rN\r");
    EXPECT_EQ(statusWhileClosing,
              QStringLiteral("  Schließt nach Ende des laufenden Vorgangs ..."));
    EXPECT_TRUE(busyWhileClosing);
    // The close asked for during the wait has not run yet at this point.
    EXPECT_FALSE(w.Closed());
    // Running the posted events now carries out the queued close.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.Closed());
}

TEST_F(MainWindowTest, ASequenceShowsItsStateWhileItWaits) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    test::RecordingTransport wire;
    OnIdentifiedSerialModule(w, wire);

    // Looked at from inside the write's waits: the name goes first (one
    // pacing step), then channel 0 is sent and waited for. A zero timer
    // started when a command has gone out (with its CR) fires at the first
    // pump of the wait after it, when the window has rendered the state.
    bool busyDuringTheNameStep = false;
    std::string statusDuringChannelZero;
    // Called after each piece is sent. A command and its CR go out as separate pieces, so a lone
    // CR marks a finished command, and the command is the piece just before it.
    wire.onSent = [&] {
        const auto& sent = wire.sent;
        if (sent.size() < 2 || sent.back().bytes != "\r")
            return;
        // The command is copied into the lambda, because sent keeps growing before the timer
        // fires.
        QTimer::singleShot(0, &w, [&, command = sent[sent.size() - 2].bytes] {
            if (command.starts_with("n"))
                busyDuringTheNameStep = QApplication::overrideCursor() != nullptr &&
                                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            else if (command.starts_with("z0"))
                statusDuringChannelZero = StatusPanel(w, 2).toStdString();
        });
    };
    // The click blocks until every step of the write has ended, and every timer started above has
    // fired by then.
    Find<QPushButton>(w, "btnWriteConfig")->click();
    // The hook is cleared so that later sends do not queue lambdas that capture this test's
    // locals.
    wire.onSent = {};

    EXPECT_TRUE(busyDuringTheNameStep);
    EXPECT_EQ(statusDuringChannelZero, "  Übertrage Kanal 0 ...");
    // The busy cursor is removed once the sequence has ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, LinkMenusFollowTheStateAndReportClicks) {
    std::vector<int> chosen;
    TShellPorts ports;
    // The scan fills two serial entries and makes the scout box visible. The window runs this scan
    // by the time of the first show.
    ports.ScanLinks = [](TMain& w) {
        w.Config().View.mnVCOM = {{"(3) /dev/ttyUSB0", TLinkTarget::Serial(3), false},
                                  {"(4) /dev/pts/7", TLinkTarget::Serial(4), false}};
        w.Config().View.mnScoutBoxVisible = true;
    };
    // Records which COM port each clicked entry names.
    ports.LinkEntryClicked = [&](const TMainWindowState::LinkMenuEntry& e) {
        chosen.push_back(e.Target.ComPort);
    };
    auto program = Start({}, std::move(ports));
    TMain& w = program->Main();
    // Port 4 is set before show, so it is the value the close must store.
    w.Config().SetLastComPort(4); // as read at start-up or opened since
    w.show();
    EXPECT_TRUE(w.Config().Flags.LinkOpen); // a COM list exists at first show
    EXPECT_TRUE(Find<QAction>(w, "mnScoutBox")->isVisible());
    const auto actions = w.ComMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    // The caption is taken exactly as the scan gave it, with the device path unchanged.
    EXPECT_EQ(actions[1]->text(), QStringLiteral("(4) /dev/pts/7")); // the caption as given
    actions[1]->trigger();
    EXPECT_EQ(chosen, std::vector<int>{4});
    w.close();
    // The close stores the last COM port, here 4. The first-start test got 0 because no COM list
    // existed then.
    EXPECT_EQ(SysFile().LastComPort, 4);
}

// The COM ports that cannot be used are listed below the others in the
// window's language, and a language switch retranslates them.
TEST_F(MainWindowTest, ComAccessNotesFollowTheLanguageSwitch) {
    using B = TSerialAccessNote::TBlock;
    // The scan needs the program, which exists only once Start returns. This pointer is set then,
    // and the scan must not run before show.
    TProgram* started = nullptr;
    TShellPorts ports;
    ports.ScanLinks = [&started](TMain& w) {
        w.Config().View.mnVCOM = {{"(3) /dev/ttyUSB0", TLinkTarget::Serial(3), false}};
        // The cases cover a user missing from a group, a user added to the group only in this
        // session, a port with no group that grants access, a port held by a named program and a
        // port held by an unnamed one.
        started->State().ComAccess = {
            {1, "/dev/ttyS0", B::NoPermission, "dialout", "anna", false, ""},
            {2, "/dev/ttyS1", B::NoPermission, "dialout", "anna", true, ""},
            {4, "/dev/ttyS3", B::NoPermission, "", "anna", false, ""},
            {5, "/dev/ttyUSB1", B::InUse, "", "", false, "minicom (pid 7)"},
            {6, "/dev/ttyUSB2", B::InUse, "", "", false, ""},
        };
        // The notes are added to the COM menu below the port entries.
        started->State().ShowComAccessNotes();
    };
    auto program = Start({}, std::move(ports));
    started = program.get();
    TMain& w = program->Main();
    w.show();
    // The notes are the disabled entries that are not separators. The one usable port entry stays
    // enabled and is left out.
    const auto notes = [&w] {
        QStringList texts;
        for (const QAction* a : w.ComMenu()->actions())
            if (!a->isSeparator() && !a->isEnabled())
                texts << a->text();
        return texts;
    };
    const QStringList german = {
        QStringLiteral("COM1 (/dev/ttyS0): der Benutzer anna darf es nicht öffnen (nicht in der "
                       "Gruppe dialout); Abhilfe: sudo usermod -aG dialout anna, danach ab- und "
                       "wieder anmelden"),
        QStringLiteral("COM2 (/dev/ttyS1): der Benutzer anna ist erst seit Beginn dieser Sitzung "
                       "in der Gruppe dialout; ab- und wieder anmelden"),
        QStringLiteral("COM4 (/dev/ttyS3): der Benutzer anna darf es nicht öffnen, und keine "
                       "Gruppe gibt Zugriff; bitte den Administrator fragen"),
        QStringLiteral("COM5 (/dev/ttyUSB1) wird von minicom (pid 7) benutzt"),
        QStringLiteral("COM6 (/dev/ttyUSB2) wird von einem anderen Programm benutzt"),
    };
    const QStringList english = {
        QStringLiteral("COM1 (/dev/ttyS0): the user anna may not open it (not in the group "
                       "dialout); fix: sudo usermod -aG dialout anna, then log out and in again"),
        QStringLiteral("COM2 (/dev/ttyS1): the user anna is in the group dialout only since this "
                       "session began; log out and in again"),
        QStringLiteral("COM4 (/dev/ttyS3): the user anna may not open it, and no group gives "
                       "access; ask the administrator"),
        QStringLiteral("COM5 (/dev/ttyUSB1) is in use by minicom (pid 7)"),
        QStringLiteral("COM6 (/dev/ttyUSB2) is in use by another program"),
    };
    EXPECT_EQ(notes(), german);
    Find<QAction>(w, "mnEnglish")->trigger();
    EXPECT_EQ(notes(), english);
    Find<QAction>(w, "mnGerman")->trigger();
    EXPECT_EQ(notes(), german);
    // The port entry itself stays the one entry that can be chosen.
    EXPECT_EQ(w.ComMenu()->actions().first()->text(), QStringLiteral("(3) /dev/ttyUSB0"));
}

// A whole name of the longest length is visible in the name field, and the
// buttons beside it show their captions in full, in both languages.
TEST_F(MainWindowTest, NameFieldShowsTwentyCharactersAndButtonsTheirCaptions) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    // Processing events lets the layout settle, so the widths measured below are final.
    QApplication::processEvents();
    for (const char* language : {"mnGerman", "mnEnglish"}) {
        SCOPED_TRACE(language);
        Find<QAction>(w, language)->trigger();
        QApplication::processEvents();
        auto* name = Find<QLineEdit>(w, "edModulCustomID");
        for (const QString& text :
             {QStringLiteral("Hallenkran Nord 4 MW"), QString(20, QLatin1Char('M'))}) {
            name->setText(text);
            ASSERT_EQ(name->text().size(), 20);
            // The text area: the field less its frame and text margins.
            const int room =
                name->width() -
                2 * name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, name) - 4;
            EXPECT_LE(name->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
        }
        for (const char* button : {"btnWriteName", "btnWriteConfig"}) {
            auto* b = Find<QPushButton>(w, button);
            // A button at least as wide as its size hint shows its whole caption.
            EXPECT_GE(b->width(), b->sizeHint().width()) << button;
        }
    }
    w.close();
}

TEST_F(MainWindowTest, DruckenOpensThePreviewOfTheFourPagesInTheWindowsLanguage) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    QApplication::processEvents();
    // Each round switches the language and then checks the preview title and the page indicator it
    // produces.
    for (const auto& [language, title, indicator] :
         {std::tuple{"mnGerman", "Druckvorschau", "Seite 1 von 4"},
          std::tuple{"mnEnglish", "Print preview", "Page 1 of 4"}}) {
        SCOPED_TRACE(language);
        Find<QAction>(w, language)->trigger();
        QString shownTitle, shownIndicator;
        // Printing opens a modal preview and blocks in its event loop. This zero timer fires
        // inside that loop, reads the texts and closes the preview, which lets the trigger return.
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->objectName(), QStringLiteral("TPrnList"));
            shownTitle = preview->windowTitle();
            // MidBtn shows the page indicator, which here is page 1 of 4.
            shownIndicator = preview->findChild<QToolButton*>(QStringLiteral("MidBtn"))->text();
            preview->close();
        });
        // This returns only after the preview has been closed by the timer above.
        Find<QAction>(w, "mnPrint")->trigger();
        EXPECT_EQ(shownTitle, QString::fromUtf8(title));
        EXPECT_EQ(shownIndicator, QString::fromUtf8(indicator));
    }
    w.close();
}
