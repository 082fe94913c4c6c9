// Help in the running main window: where the help files are looked for and
// when their absence is told, F1 in German and in English on the help files
// the build compiled, the data sheets behind the model pictures, the About
// box after a language switch and the maker's web links.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "files/qt_file_system.h"
#include "help/qt_about_box.h"
#include "help/qt_help_window.h"
#include "help/qt_model_tabs.h"
#include "help/qt_pdf_viewer.h"
#include "shell/program.h"
#include "support/leak_checks.h"
#include "support/loopback_options.h"

using namespace klv;

namespace {

using test::TLeakChecksOff;

// The folder where the build put the compiled help files and the doc folder of data sheets. Tests
// pass it as a shipped folder.
const std::string kBuiltHelpDir = KLV_BUILT_HELP_DIR;

// Each test starts a program whose settings and data live in a fresh temporary folder. Messages
// and opened links are recorded through the shell ports instead of being shown or opened, so tests
// can count and read them.
class HelpInWindowTest : public ::testing::Test {
  protected:
    // German unless the settings say otherwise; the shipped folders are the
    // test's own unless given.
    std::unique_ptr<TProgram> Start(std::vector<std::string> shipped = {}, int langIndex = 1) {
        // The settings file must exist before the program is built, because the language index is
        // read at start-up. Index 1 gives German and 2 gives English, as the tests below expect.
        QFile ini(m_dir.filePath(QStringLiteral("settings.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Setup]\r\nlangndx=" + QByteArray::number(langIndex) + "\r\n");
        ini.close();
        TShellPorts ports;
        ports.ShowMessage = [this](const QString& text, bool) { m_messages.push_back(text); };
        ports.ScanLinks = [](TMain&) {};
        // The list is captured by copy because the lambda is called after Start has returned and
        // its parameter is gone.
        ports.ShippedFolders = [shipped] { return shipped; };
        // Returning m_openSucceeds lets a test make every later open fail, which then makes the
        // program report it.
        ports.OpenUrl = [this](const QUrl& url) {
            m_opened.push_back(url);
            return m_openSucceeds;
        };
        return std::make_unique<TProgram>(test::LoopbackOptions(m_dir.path().toStdString()),
                                          std::move(ports));
    }

    // A missing child is reported with its object name, but the test goes on with the null pointer
    // that findChild returned.
    template <class T> static T* Find(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Clicks the widget; what the modal window it opens shows is taken by
    // `look` once it is up, then the window is closed.
    static void ClickThroughModal(QWidget* target, QDialog* modal,
                                  const std::function<void()>& look) {
        bool looked = false;
        QTimer::singleShot(0, modal, [&] {
            looked = modal->isVisible();
            look();
            modal->reject();
        });
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_TRUE(looked) << "the window was not shown";
    }

    QTemporaryDir m_dir;
    std::vector<QString> m_messages;
    std::vector<QUrl> m_opened;
    // Starts true; only HomepageAndShop sets it false to simulate that no program can open a link.
    bool m_openSucceeds = true;
};

} // namespace

TEST_F(HelpInWindowTest, MissingHelpIsToldOnlyWhenNoFolderSearchedHoldsIt) {
    QTemporaryDir work, exeDir, dataDir;
    const QString previous = QDir::currentPath();
    struct Case {
        const char* where; // the folder that holds klvset_de.chm
        QTemporaryDir* dir;
        bool told;
    };
    const Case cases[] = {{"nowhere", nullptr, true},
                          {"working directory", &work, false},
                          {"beside the executable", &exeDir, false},
                          {"installed data folder", &dataDir, false}};
    // Each case places klvset_de.chm in at most one folder, after removing copies left by earlier
    // cases. The three folders are the working directory and the two shipped ones.
    for (const Case& c : cases) {
        for (QTemporaryDir* d : {&work, &exeDir, &dataDir})
            QFile::remove(d->filePath(QStringLiteral("klvset_de.chm")));
        if (c.dir) {
            // An empty file is enough: finding the help file here depends only on the file being
            // present.
            QFile f(c.dir->filePath(QStringLiteral("klvset_de.chm")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The English file beside the executable does not count for German.
        QFile en(exeDir.filePath(QStringLiteral("klvset_en.chm")));
        ASSERT_TRUE(en.open(QIODevice::WriteOnly));
        en.close();
        m_messages.clear();
        // The working directory is one of the folders searched at start-up, so it is set just
        // before Start. It is restored right after so that later cases and tests see the usual
        // directory.
        QDir::setCurrent(work.path());
        auto program = Start({exeDir.path().toStdString(), dataDir.path().toStdString()});
        QDir::setCurrent(previous);
        if (c.told) {
            ASSERT_EQ(m_messages.size(), 1u) << c.where;
            EXPECT_EQ(m_messages[0], QStringLiteral("Hilfe-Datei nicht gefunden\nklvset_de.chm"));
            // When the file was found nowhere, the main window keeps no help file path at all.
            EXPECT_EQ(program->Main().HelpFile(), QString());
        } else {
            EXPECT_TRUE(m_messages.empty()) << c.where;
            EXPECT_EQ(program->Main().HelpFile(), c.dir->filePath(QStringLiteral("klvset_de.chm")))
                << c.where;
        }
    }
}

TEST_F(HelpInWindowTest, F1OpensTheStartTopicOfTheLanguagesHelpFile) {
    auto program = Start({kBuiltHelpDir});
    TMain& w = program->Main();
    w.show();
    // The streamed message is only evaluated when the assertion fails, so m_messages[0] is only
    // read when a message exists.
    ASSERT_TRUE(m_messages.empty()) << m_messages[0].toStdString();
    auto* help = Find<THelpWindow>(w, "HelpWindow");
    EXPECT_FALSE(help->isVisible());

    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F1);
    if (!help->isVisible()) // a platform without shortcut delivery
        Find<QAction>(w, "mnHelpF1")->trigger();
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(help->FilePath().endsWith(QStringLiteral("klvset_de.chm")));
    EXPECT_EQ(help->CurrentTopic(), QStringLiteral("/start.html"));
    EXPECT_TRUE(help->windowTitle().contains(QStringLiteral("KLV Konfigurator")));
    // The contents mark the topic shown.
    auto* contents = Find<QTreeWidget>(*help, "tvHelpContents");
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(0), QStringLiteral("KLV Konfigurator"));
    EXPECT_EQ(contents->selectedItems(), QList<QTreeWidgetItem*>{contents->currentItem()});
    help->hide();

    // After the switch, F1 loads the English file, whose title and button texts are in English. No
    // message appears, since the built folder holds both languages.
    Find<QAction>(w, "mnEnglish")->trigger();
    Find<QAction>(w, "mnHelpF1")->trigger();
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(help->FilePath().endsWith(QStringLiteral("klvset_en.chm")));
    EXPECT_EQ(help->CurrentTopic(), QStringLiteral("/start.html"));
    EXPECT_TRUE(help->windowTitle().contains(QStringLiteral("KLV Configurator")));
    EXPECT_EQ(Find<QWidget>(w, "btnHelpBack")->property("text").toString(), QStringLiteral("Back"));
    EXPECT_TRUE(m_messages.empty());
    w.close();
}

TEST_F(HelpInWindowTest, TheBuiltHelpFilesMapEveryContextInUseToItsOwnTopic) {
    for (const char* lang : {"de", "en"}) {
        THelpWindow help;
        ASSERT_TRUE(help.OpenFile(QString::fromStdString(kBuiltHelpDir) +
                                  QStringLiteral("/klvset_%1.chm").arg(QLatin1String(lang))));
        QStringList topics;
        // Every context number must lead to a topic not yet shown, so no two of these contexts
        // share a page. The order fixes which topics come first and last.
        for (int context :
             {1200, 1400, 1700, 2300, 2400, 2900, 3300, 3500, 3700, 3800, 3900, 4300, 4700, 7000}) {
            help.ShowContext(context);
            EXPECT_FALSE(topics.contains(help.CurrentTopic())) << lang << " " << context;
            topics << help.CurrentTopic();
        }
        EXPECT_EQ(topics.first(), QStringLiteral("/start.html"));
        EXPECT_EQ(topics.last(), QStringLiteral("/time_editors.html"));
    }
}

TEST_F(HelpInWindowTest, F1WithoutAHelpFileNamesTheMissingFile) {
    // No shipped folders and language index 2 (English): the file is missing at start-up, giving
    // the first message. F1 repeats it rather than opening an empty help window.
    auto program = Start({}, 2);
    TMain& w = program->Main();
    ASSERT_EQ(m_messages.size(), 1u); // at start-up
    Find<QAction>(w, "mnHelpF1")->trigger();
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1], QStringLiteral("Help file not found\nklvset_en.chm"));
    EXPECT_FALSE(Find<THelpWindow>(w, "HelpWindow")->isVisible());
}

TEST_F(HelpInWindowTest, AModelPictureOpensItsDataSheetInTheLanguageShown) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    auto* viewer = Find<Tfpdf>(w, "fpdf");
    const QString docDir = m_dir.filePath(QStringLiteral("doc"));

    // KS-20R: the second model on the tab "K....R"; nothing in DocDir and no
    // shipped copy: the viewer names the path it looked for.
    auto* pcLR = Find<QTabWidget>(w, "pcLR");
    EXPECT_EQ(pcLR->tabText(1), QStringLiteral("K....R"));
    // Pictures 4 to 6 sit on the second tab, so picture 5 is the second model there. Its help
    // keyword is the model code the data-sheet path is made from.
    auto* picture = Find<QLabel>(w, "LMDLImage5");
    EXPECT_EQ(picture->property("helpKeyword").toString(), QStringLiteral("KS-20R"));
    ClickThroughModal(picture, viewer, [&] {
        // The path is built from DocDir (the doc folder under m_dir) even though no file exists
        // there. The viewer then shows a message naming it instead of a document.
        EXPECT_EQ(viewer->Path(), docDir + QStringLiteral("/ks20r_td.pdf"));
        EXPECT_FALSE(viewer->ShowsDocument());
        EXPECT_TRUE(viewer->Message().startsWith(QStringLiteral("Datenblatt nicht gefunden")));
        EXPECT_TRUE(viewer->Message().contains(QStringLiteral("ks20r_td.pdf")));
    });

    Find<QAction>(w, "mnEnglish")->trigger();
    // The label beside the picture opens the same sheet, here under the English name with the _en
    // suffix.
    auto* label = Find<QWidget>(w, "lblLR4");
    ClickThroughModal(label, viewer, [&] {
        EXPECT_EQ(viewer->Path(), docDir + QStringLiteral("/ks20r_td_en.pdf"));
        EXPECT_TRUE(viewer->Message().startsWith(QStringLiteral("Data sheet not found")));
    });

    // A file in DocDir that is no PDF says so too. (Qt's PDF reader keeps
    // what it allocated for a file it could not read: not reported.)
    TLeakChecksOff leakChecksOff;
    // A file at the English path in DocDir is taken before any shipped copy. The viewer therefore
    // tries to read it and reports that it cannot.
    QFile bad(docDir + QStringLiteral("/ks20r_td_en.pdf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a pdf");
    bad.close();
    ClickThroughModal(label, viewer, [&] {
        EXPECT_FALSE(viewer->ShowsDocument());
        EXPECT_TRUE(viewer->Message().startsWith(QStringLiteral("Data sheet cannot be read")));
    });
    w.close();
}

TEST_F(HelpInWindowTest, EveryModelPictureShowsTheDataSheetTheBuildWrote) {
    // Qt's PDF view leaves its render thread and gesture recogniser behind
    // when it goes (Qt's own allocations): under the leak checker, what is
    // allocated while data sheets are shown is not reported.
    TLeakChecksOff leakChecksOff;
    auto program = Start({kBuiltHelpDir});
    TMain& w = program->Main();
    w.show();
    auto* viewer = Find<Tfpdf>(w, "fpdf");
    const char* const sheets[] = {"ke20l_td", "ks20l_td", "ku20l_td",
                                  "ke20r_td", "ks20r_td", "ku20r_td"};
    // Pictures 1 to 3 are on tab 0 and 4 to 6 on tab 1, as i / 3 selects. Each picture's sheet is
    // found only in the built help folder's doc folder, because DocDir under m_dir stays empty.
    for (int i = 0; i < 6; ++i) {
        auto* picture =
            Find<QLabel>(w, QStringLiteral("LMDLImage%1").arg(i + 1).toLatin1().constData());
        Find<QTabWidget>(w, "pcLR")->setCurrentIndex(i / 3);
        ClickThroughModal(picture, viewer, [&] {
            EXPECT_TRUE(viewer->ShowsDocument()) << viewer->Message().toStdString();
            EXPECT_EQ(viewer->Path(),
                      QString::fromStdString(kBuiltHelpDir) +
                          QStringLiteral("/doc/%1.pdf").arg(QLatin1String(sheets[i])));
            EXPECT_EQ(viewer->Document()->pageCount(), 1);
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("PDF-Viewer"));
        });
    }
    w.close();
}

// The language is switched to English after start-up. The menu text follows the switch, but the
// About box keeps German texts such as "Telefon" and the title "Info".
TEST_F(HelpInWindowTest, AboutBoxKeepsTheStartUpLanguageAndAClickClosesIt) {
    auto program = Start();
    TMain& w = program->Main();
    w.show();
    Find<QAction>(w, "mnEnglish")->trigger();
    EXPECT_EQ(Find<QAction>(w, "mnAbout")->text(), QStringLiteral("About .."));

    auto* about = Find<TFAbout>(w, "FAbout");
    bool shown = false;
    QTimer::singleShot(0, about, [&] {
        shown = about->isVisible();
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Info"));
        EXPECT_TRUE(Find<QLabel>(*about, "lblPhone")->text().startsWith(QStringLiteral("Telefon")));
        const QString exe = Find<QLabel>(*about, "lblWinExe")->text();
        EXPECT_TRUE(exe.startsWith(QStringLiteral("test_help_ui V 2.17 ("))) << exe.toStdString();
        // A click on the background closes the box.
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(4, 4));
    });
    // A wait cursor is set before opening the box. The check at the end shows that no override
    // cursor is left once the box has closed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Find<QAction>(w, "mnAbout")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the default cursor after the box
    w.close();
}

// The line is the program name, " V 2.17 (", the file time in the locale's short date and time
// formats, and ")". German gives two-digit day and month separated by dots and a 24-hour time. The
// US locale puts the month first without leading zeros and uses a 12-hour time.
TEST(AboutBox, WinExeLineHasVersionAndFileTimeInTheLocalesFormats) {
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    const QString de = WinExeLine(QStringLiteral("klvset"), when, QLocale(QLocale::German));
    EXPECT_TRUE(de.startsWith(QStringLiteral("klvset V 2.17 (07.03.26 14:05:09")))
        << de.toStdString();
    EXPECT_TRUE(de.endsWith(QLatin1Char(')')));
    const QString us = WinExeLine(QStringLiteral("klvset"), when,
                                  QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(us.startsWith(QStringLiteral("klvset V 2.17 (3/7/26 2:05:09"))) << us.toStdString();
}

TEST_F(HelpInWindowTest, HomepageAndShopOpenInTheBrowserOrSayThatNothingCan) {
    auto program = Start();
    TMain& w = program->Main();
    // The help files are missing in this test's folders, so the start-up message is cleared before
    // counting.
    m_messages.clear(); // the start-up one
    Find<QAction>(w, "mnHome")->trigger();
    Find<QAction>(w, "mnShop")->trigger();
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0].scheme(), QStringLiteral("https"));
    EXPECT_NE(m_opened[0], m_opened[1]);
    EXPECT_TRUE(m_messages.empty());

    m_openSucceeds = false;
    // The failed open is still recorded as the third URL, and the message names it by its display
    // string.
    Find<QAction>(w, "mnShop")->trigger();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QStringLiteral("Kein Programm zum Öffnen der Adresse gefunden\n") +
                                 m_opened[1].toDisplayString());

    // The mail address in the About box goes the same way.
    auto* mail = Find<QLabel>(*Find<TFAbout>(w, "FAbout"), "lblMail");
    // The signal is emitted directly rather than clicked. With opens still failing, it is the
    // fourth URL and gives the second message.
    emit mail->linkActivated(QStringLiteral("mailto:info@klv-steuerungstechnik.example"));
    ASSERT_EQ(m_opened.size(), 4u);
    EXPECT_EQ(m_opened[3].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(m_messages.size(), 2u);
}

// Built on a host that already has a layout, the tabs add their page control to that layout after
// the memo instead of replacing it.
TEST(ModelTabs, JoinTheLayoutTheDescriptionTabHasAndOpenNothingForAnUnknownCode) {
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* memo = new QPlainTextEdit;
    layout->addWidget(memo, 1);
    QtFileSystem fs;
    IdentityTranslator tr;
    int shown = 0;
    TModelTabs tabs(
        &host,
        [] {
            // The data-sheet place used here is a folder that does not exist, the ".pdf" suffix
            // and an empty last member. The resolved path therefore stays in that folder.
            return TDataSheetPlace{"/nowhere/doc", ".pdf", {}};
        },
        fs, tr, [](const std::function<void()>& f) { f(); }, &host, [&shown](Tfpdf&) { ++shown; });
    EXPECT_EQ(host.layout(), layout);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), memo);
    EXPECT_EQ(layout->itemAt(1)->widget(), tabs.PageControl());

    // Only exact model codes name a sheet. The empty code, an unknown code and a lower-case code
    // show no viewer.
    for (const char* code : {"", "KS-21X", "ks-20r"})
        tabs.ShowDataSheet(code);
    EXPECT_EQ(shown, 0);
    tabs.ShowDataSheet("KU-20L");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(tabs.Viewer().Path(), QStringLiteral("/nowhere/doc/ku20l_td.pdf"));
}
