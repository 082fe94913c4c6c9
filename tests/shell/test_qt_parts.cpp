// The Qt parts under the main window: the JPEG decoder, the module pictures,
// the catalogues, the Qt clock, the splash, the top-level error handler and
// the end requested from outside.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>

#include <csignal>
#include <map>

#include <stdexcept>

#include "core/module_attr.h"
#include "link/qt_clock.h"
#include "link/waits.h"
#include "report/report_texts.h"
#include "shell/captions.h"
#include "shell/error_report.h"
#include "shell/qt_file_report.h"
#include "shell/qt_store_messages.h"
#include "shell/splash_screen.h"
#include "shell/termination_signals.h"
#include "ui/jpeg_image.h"
#include "ui/module_pictures.h"
#include "ui/qt_language.h"

using namespace klv;

namespace {

QImage Fixture() {
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(200, 30, 30));
    QPainter p(&image);
    p.fillRect(32, 0, 32, 48, QColor(20, 40, 220));
    return image;
}

} // namespace

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    const QByteArray jpeg = EncodeJpeg(Fixture(), 95);
    ASSERT_FALSE(jpeg.isEmpty());
    const TJpegResult decoded = DecodeJpeg(jpeg);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error.toStdString();
    ASSERT_EQ(decoded.Image.size(), QSize(64, 48));
    const QColor left = decoded.Image.pixelColor(8, 24);
    const QColor right = decoded.Image.pixelColor(56, 24);
    EXPECT_NEAR(left.red(), 200, 12);
    EXPECT_NEAR(right.blue(), 220, 12);
}

TEST(Jpeg, DamagedDataIsAnErrorNotAPicture) {
    const QByteArray good = EncodeJpeg(Fixture(), 95);
    QByteArray badHeader = good;
    badHeader[2] = '\x00'; // the first marker is no marker any more
    QByteArray corrupt = good;
    for (qsizetype i = good.size() / 2; i < good.size() - 2; i += 7)
        corrupt[i] = '\xFF';
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a plain text, not a picture")},
        {"start marker only", good.left(2)},
        {"truncated in the header", good.left(100)},
        {"truncated in the data", good.left(good.size() * 2 / 3)},
        {"bad header", badHeader},
        {"corrupt data", corrupt},
    };
    for (const auto& c : cases) {
        const TJpegResult r = DecodeJpeg(c.bytes);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_TRUE(r.Image.isNull()) << c.what;
    }
    EXPECT_FALSE(LoadJpegFile(QStringLiteral("/nonexistent/klv.jpg")).Ok());
}

TEST(ModulePictures, EveryModelHasADecodablePicture) {
    for (const auto& attr : ModuleAttrList()) {
        const TJpegResult r = ModulePicture(attr.PictureFile);
        ASSERT_TRUE(r.Ok()) << attr.PictureFile << ": " << r.Error.toStdString();
        EXPECT_EQ(r.Image.size(), QSize(320, 240)) << attr.PictureFile;
    }
}

TEST(Catalogues, EveryIdHasAnEnglishEntryAndGermanShowsTheId) {
    QTranslator en;
    ASSERT_TRUE(en.load(QStringLiteral(":/i18n/klvset_en.qm")));
    std::vector<std::string> ids;
    for (const auto& e : RetranslatedCaptions())
        ids.push_back(e.Id);
    for (const char* id : SharedMessageIds())
        ids.push_back(id);
    for (const char* id : StoreOutcomeMessageIds())
        ids.push_back(id);
    for (const char* id : ReportMessageIds())
        ids.push_back(id);
    for (const char* id : FileReportMessageIds())
        ids.push_back(id);
    // the configuration files, the description and the label register
    for (const char* id :
         {"Neuanlage einer Konfiguration", "Laden einer archivierten Konfiguration",
          "Archivieren der aktuellen Konfiguration", "Konfigurationsdatei",
          "Konfiguration speichern", "Beschriftung", "Beschreibung", "Beschreibung loeschen",
          "Beschreibung speichern", "Serien-Nummer: ", "MB_Ja", "MB_Nein",
          "Bereits vorhanden, erneut eintragen?", "Ueberschreiben?", "Format",
          "Formatfehler: das Format muss vier Texte (%s) aufnehmen; nichts "
          "eingetragen"})
        ids.push_back(id);
    // texts the core and the window compose at run time
    for (const char* id : {"Modul mit Halbleiter-Ausgang",
                           "Modul mit Relais-Ausgang",
                           "Modul-Typ",
                           "Watchdog Signal",
                           "Verbinde mit MAC ",
                           "Verbinde mit IP ",
                           "Uebertrage Kanal",
                           "Firmware-Version nicht lesbar",
                           "Ethernet Interface",
                           "Ausgang",
                           "Freier Modulname",
                           "Modulbezeichner max. 20 Zeichen",
                           "Modul-Name",
                           "Anwender",
                           "Passwort",
                           "Hilfe-Datei nicht gefunden",
                           "Arbeits-Einstellungen nicht vollstaendig gelesen",
                           "Arbeits-Einstellungen nicht gespeichert",
                           "Datei",
                           "Neu",
                           "Laden",
                           "Speichern",
                           "Speichern als ..",
                           "Drucken",
                           "Beenden",
                           "Deutsch",
                           "Englisch",
                           "Auslesen",
                           "Programmieren",
                           "Loeschen",
                           "WatchDog setzen",
                           "Firmware Update",
                           "Vexo Update",
                           "KLV-Hilfe",
                           "Homepage",
                           "Zum Shop ..",
                           "Info ..",
                           "Uebertrage Meldung",
                           "Lese Meldung",
                           "Modul antwortet nicht! Abbruch!",
                           "Alle Telegramme loeschen?",
                           "MB_Bestaetigung",
                           "MB_Ja",
                           "MB_Nein",
                           "Keine gueltige Hexadezimalzahl in",
                           "Spalte",
                           "E",
                           "Anzeige",
                           "Dez",
                           "Automatische Meldungen",
                           "Alle Aus",
                           "Daten-Telegramm",
                           "Ausgaenge Aus",
                           "Unzulaessige Kombination!",
                           "Anfangswerte vorbesetzen"})
        ids.push_back(id);
    // the help window, the data-sheet viewer, the About box and the web links
    for (const char* id : {"Inhalt", "Zurueck", "Vor", "Datenblatt nicht gefunden",
                           "Datenblatt kann nicht gelesen werden", "Info", "Telefon", "Fax",
                           "Kein Programm zum Oeffnen der Adresse gefunden"})
        ids.push_back(id);
    for (const auto& id : ids)
        EXPECT_FALSE(en.translate(kTranslationContext, id.c_str()).isEmpty())
            << "no English for " << id;

    // German shows each text as a German writes it: the id spelled with
    // umlauts and sharp s, a few typing errors of the ids set right.
    QtLanguage lang;
    ASSERT_TRUE(lang.SelectLanguage("de"));
    EXPECT_EQ(lang.Translate("Einstellungen veraendert"), "Einstellungen verändert");
    const std::map<std::string, std::string> respelled = {
        {"MAC Adresse waehlen", "MAC-Adresse wählen"},
        {"MAC Adresse durch Klick uebernehmen ...", "MAC-Adresse durch Klick übernehmen ..."},
        {"Serienummer eintragen", "Seriennummer eintragen"},
        // Ids of the message box buttons, not German text themselves.
        {"MB_Bestaetigung", "Bestätigung"},
        {"MB_Ja", "Ja"},
        {"MB_Nein", "Nein"},
    };
    auto transliterated = [](std::string text) {
        static const std::pair<const char*, const char*> letters[] = {
            {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"},
            {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"}};
        for (const auto& [letter, ascii] : letters)
            for (std::size_t at; (at = text.find(letter)) != std::string::npos;)
                text.replace(at, std::string_view(letter).size(), ascii);
        return text;
    };
    for (const auto& id : ids) {
        const std::string german = lang.Translate(id);
        if (const auto r = respelled.find(id); r != respelled.end())
            EXPECT_EQ(german, r->second);
        else
            EXPECT_EQ(transliterated(german), id) << "German text for " << id;
    }
    ASSERT_TRUE(lang.SelectLanguage("en"));
    EXPECT_EQ(lang.Translate("Einstellungen veraendert"), "Settings changed");
    EXPECT_EQ(lang.Translate("kein Eintrag"), "kein Eintrag"); // a missing entry shows the id
    EXPECT_FALSE(lang.SelectLanguage("fr"));
    EXPECT_EQ(lang.Translate("Einstellungen veraendert"), "Einstellungen veraendert");
}

TEST(QtClock, WaitsSleepInTheEventLoopForTheirTime) {
    QtClock clock;
    TWaits waits(clock);
    QElapsedTimer elapsed;
    elapsed.start();
    waits.DelayPumping(200);
    EXPECT_GE(elapsed.elapsed(), 199); // never early
    EXPECT_TRUE(waits.DelayElapsed());

    // A flag set by an event ends WaitForFlag early and stops `delay`: an
    // event due long after the flag, and long before the wait's end, has not
    // come when the wait returns.
    QObject scope; // ends the timers below with the test
    bool flag = false;
    bool later = false;
    QTimer::singleShot(50, &scope, [&] { flag = true; });
    QTimer::singleShot(60000, &scope, [&] { later = true; });
    waits.WaitForFlag(120000, flag);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(later);
    EXPECT_TRUE(waits.DelayElapsed());

    int ticks = 0;
    const auto id = clock.CreateTimer([&] { ++ticks; });
    int afterTimer = 0;
    clock.SetAfterTimer([&] { ++afterTimer; });
    clock.StartTimer(id, 20, true);
    EXPECT_TRUE(clock.TimerActive(id));
    waits.DelayPumping(120);
    EXPECT_EQ(ticks, 1); // single shot
    EXPECT_FALSE(clock.TimerActive(id));
    EXPECT_GE(afterTimer, 2); // the tick and the end of the wait were both followed by the hook
}

TEST(QtClock, AScaledClockRunsFasterAndCountsProgramTime) {
    constexpr int kScale = 20;
    QtClock clock;
    EXPECT_EQ(clock.TimeScale(), 1); // the program's clock runs in real time
    clock.SetTimeScale(kScale);
    TWaits waits(clock);
    QElapsedTimer real;
    real.start();
    const std::int64_t start = clock.NowMs();
    waits.DelayPumping(2000);
    EXPECT_GE(real.elapsed(), 2000 / kScale - 1);    // a twentieth in real time, never less
    EXPECT_GE(clock.NowMs() - start, 2000 - kScale); // the full wait in program time

    // Program time goes on across a change of scale, and a running timer
    // takes its interval in the new scale: ten minutes become a tenth of a
    // second.
    bool fired = false;
    const auto id = clock.CreateTimer([&] { fired = true; });
    clock.StartTimer(id, 600000, true);
    const std::int64_t before = clock.NowMs();
    clock.SetTimeScale(6000);
    EXPECT_GE(clock.NowMs(), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 60000));
    EXPECT_GE(clock.NowMs() - before, 600000 - 6000);

    clock.SetTimeScale(0); // not a scale: real time
    EXPECT_EQ(clock.TimeScale(), 1);
}

TEST(Splash, StaysForItsTimeAndUntilStartupCompletes) {
    // Start-up faster than the minimum: the splash waits for its timer. (No
    // event is handled before the checks, so the timer cannot have fired.)
    QPointer<TSplashScreen> fast = new TSplashScreen(150);
    fast->show();
    EXPECT_EQ(fast->size(), QSize(800, 600));
    fast->StartupCompleted();
    EXPECT_FALSE(fast->close()); // refused while the timer runs
    EXPECT_TRUE(fast->Gate().TimerRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fast.isNull(); }, 30000));

    // Start-up slower than the minimum: the splash waits for completion.
    QPointer<TSplashScreen> slow = new TSplashScreen(20);
    slow->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slow->Gate().TimerRunning(); }, 30000));
    EXPECT_FALSE(slow.isNull());
    EXPECT_TRUE(slow->isVisible());
    slow->StartupCompleted();
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.isNull(); }, 30000));
}

namespace {

class Thrower final : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("channel table broken");
        return QObject::event(e);
    }
};

} // namespace

TEST(ErrorReport, ExceptionsFromHandlersAreShownAndLogged) {
    QTemporaryDir dir;
    SetErrorLogDir(dir.path());
    std::vector<QString> shown;
    SetErrorPresenter([&](const QString& text) { shown.push_back(text); });
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User)); // the program goes on
    QCoreApplication::sendPostedEvents(&thrower);
    SetErrorPresenter({});
    SetErrorLogDir({});

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], QStringLiteral("channel table broken"));
    QFile log(dir.filePath(QStringLiteral("klvset-error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("channel table broken"), 2);
}

TEST(ErrorReportDeathTest, TerminateReportsTheActiveExceptionBeforeAborting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying child runs this test again in a new process: the folder must
    // have a name that both processes know, and one of this run only (other
    // runs of the suite may share the temporary folder). The parent names it
    // and hands the name down in the environment.
    const char* const kDirVariable = "KLV_TEST_TERMINATE_DIR";
    if (qEnvironmentVariableIsEmpty(kDirVariable))
        qputenv(kDirVariable, QDir::temp()
                                  .filePath(QStringLiteral("klvset-terminate-test-%1")
                                                .arg(QCoreApplication::applicationPid()))
                                  .toLocal8Bit());
    QDir dir(qEnvironmentVariable(kDirVariable));
    dir.removeRecursively();
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const QString log = dir.filePath(QStringLiteral("klvset-error.log"));
    EXPECT_DEATH(
        {
            SetErrorLogDir(dir.path());
            SetErrorPresenter([](const QString&) {});
            InstallTerminateHandler();
            try {
                throw std::runtime_error("sysfile record lost");
            } catch (...) {
                std::terminate();
            }
        },
        "terminate called: sysfile record lost");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("terminate called: sysfile record lost"));
    dir.removeRecursively();
    qunsetenv(kDirVariable);
}

TEST(TerminationSignals, ASignalBecomesARequestOnTheEventLoop) {
    int requests = 0;
    ASSERT_TRUE(InstallTerminationHandler([&requests] { ++requests; }));
    ::raise(SIGHUP);
    EXPECT_EQ(requests, 0); // never from inside the signal handler
    EXPECT_TRUE(QTest::qWaitFor([&requests] { return requests == 1; }, 30000));
}

// klvset ended from outside closes like a person closing it: the close-time
// stores are written (iplist.txt is written at close only).
namespace {

// The environment and arguments of a klvset started by a test: no KLV_
// settings of the caller, loopback only, the program's clock ten times as
// fast (the discovery wait at the first show, which the close waits for,
// takes a tenth of its time). In the sanitizer build the exit code must tell
// how the close went, not what the system libraries keep at exit; the window
// tests in this process check the program's own objects for leaks.
QProcessEnvironment KlvsetEnvironment(const QString& platform) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QStringLiteral("KLV_")))
            env.remove(key);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    env.insert(QString::fromLatin1(kTestTimeScaleVariable), QStringLiteral("10"));
    return env;
}

QStringList KlvsetArguments(const QTemporaryDir& dir) {
    auto freePort = [] {
        QUdpSocket s;
        s.bind(QHostAddress::LocalHost, 0);
        return QString::number(s.localPort());
    };
    return {"--data-dir",      dir.path(),         "--no-splash", "--broadcast",
            "127.255.255.255", "--discovery-port", freePort(),    "--mac-port",
            freePort(),        "--ip-port",        freePort()};
}

// Starts klvset and waits for a store written at start-up: the signal
// handler is in before the first one, so a signal may come from then on.
void StartKlvset(QProcess& klvset, const QTemporaryDir& dir) {
    klvset.start(QStringLiteral(KLVSET_PATH), KlvsetArguments(dir));
    ASSERT_TRUE(klvset.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&dir] { return QFile::exists(dir.filePath(QStringLiteral("sysfile.cfg"))); }, 60000));
    // iplist.txt is written at close only.
    ASSERT_FALSE(QFile::exists(dir.filePath(QStringLiteral("iplist.txt"))));
}

} // namespace

TEST(TerminationSignals, KlvsetSavesItsStateOnSigterm) {
    QTemporaryDir dir;
    QProcess klvset;
    klvset.setProcessEnvironment(KlvsetEnvironment(QStringLiteral("offscreen")));
    StartKlvset(klvset, dir);
    klvset.terminate();
    ASSERT_TRUE(klvset.waitForFinished(60000));
    EXPECT_EQ(klvset.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(klvset.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("iplist.txt"))));
}

// Stopped together with its display (as `timeout` stops a whole process
// group): the stores are written from the state before the window, which
// may lose its display at any moment, begins to close.
TEST(TerminationSignals, KlvsetSavesItsStateWhenItsDisplayGoesToo) {
    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbProgram.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    // -displayfd 1: the server picks a free display and prints its number.
    xvfb.start(xvfbProgram, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    ASSERT_TRUE(xvfb.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor([&xvfb] { return xvfb.canReadLine(); }, 30000));
    const QString display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine()).trimmed();

    QTemporaryDir dir;
    QProcess klvset;
    QProcessEnvironment env = KlvsetEnvironment(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    klvset.setProcessEnvironment(env);
    StartKlvset(klvset, dir);

    // Both at once, the display first.
    xvfb.terminate();
    klvset.terminate();
    ASSERT_TRUE(klvset.waitForFinished(60000));
    xvfb.waitForFinished(30000);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("iplist.txt"))));
}
