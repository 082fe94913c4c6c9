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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>

#include <csignal>

#include <stdexcept>

#include "link/qt_clock.h"
#include "link/waits.h"
#include "shell/captions.h"
#include "shell/error_report.h"
#include "ui/jpeg_image.h"
#include "core/module_attr.h"
#include "ui/module_pictures.h"
#include "shell/qt_language.h"
#include "shell/qt_store_messages.h"
#include "shell/splash_screen.h"
#include "shell/termination_signals.h"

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
    for (const auto& id : ids)
        EXPECT_FALSE(en.translate(kTranslationContext, id.c_str()).isEmpty())
            << "no English for " << id;

    QtLanguage lang;
    ASSERT_TRUE(lang.SelectLanguage("de"));
    EXPECT_EQ(lang.Translate("Einstellungen veraendert"), "Einstellungen veraendert");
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
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_TRUE(waits.DelayElapsed());

    // A flag set by an event ends WaitForFlag early and stops `delay`.
    bool flag = false;
    QTimer::singleShot(50, [&] { flag = true; });
    elapsed.restart();
    waits.WaitForFlag(3000, flag);
    EXPECT_TRUE(flag);
    EXPECT_LT(elapsed.elapsed(), 1000);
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

TEST(Splash, StaysForItsTimeAndUntilStartupCompletes) {
    // Start-up faster than the minimum: the splash waits for its timer.
    QPointer<TSplashScreen> fast = new TSplashScreen(150);
    fast->show();
    EXPECT_EQ(fast->size(), QSize(800, 600));
    fast->StartupCompleted();
    EXPECT_FALSE(fast->close()); // refused while the timer runs
    QTest::qWait(20);
    EXPECT_FALSE(fast.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fast.isNull(); }, 3000));

    // Start-up slower than the minimum: the splash waits for completion.
    QPointer<TSplashScreen> slow = new TSplashScreen(20);
    slow->show();
    QTest::qWait(100);
    EXPECT_FALSE(slow.isNull());
    EXPECT_TRUE(slow->isVisible());
    slow->StartupCompleted();
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.isNull(); }, 3000));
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
    // have a name that both processes know.
    QDir dir(QDir::temp().filePath(QStringLiteral("klvset-terminate-test")));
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
}

TEST(TerminationSignals, ASignalBecomesARequestOnTheEventLoop) {
    int requests = 0;
    ASSERT_TRUE(InstallTerminationHandler([&requests] { ++requests; }));
    ::raise(SIGHUP);
    EXPECT_EQ(requests, 0); // never from inside the signal handler
    EXPECT_TRUE(QTest::qWaitFor([&requests] { return requests == 1; }, 2000));
}

// klvset ended from outside closes like a person closing it: the close-time
// stores are written (iplist.txt is written at close only).
TEST(TerminationSignals, KlvsetSavesItsStateOnSigterm) {
    QTemporaryDir dir;
    auto freePort = [] {
        QUdpSocket s;
        s.bind(QHostAddress::LocalHost, 0);
        return QString::number(s.localPort());
    };
    QProcess klvset;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QStringLiteral("KLV_")))
            env.remove(key);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In the sanitizer build the exit code must tell how the close went, not
    // what the system libraries keep at exit; the window tests in this
    // process check the program's own objects for leaks.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    klvset.setProcessEnvironment(env);
    klvset.start(QStringLiteral(KLVSET_PATH),
                 {"--data-dir", dir.path(), "--no-splash", "--broadcast", "127.255.255.255",
                  "--discovery-port", freePort(), "--mac-port", freePort(), "--ip-port",
                  freePort()});
    ASSERT_TRUE(klvset.waitForStarted(10000));
    const QString iplist = dir.filePath(QStringLiteral("iplist.txt"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&dir] { return QFile::exists(dir.filePath(QStringLiteral("sysfile.cfg"))); }, 20000));
    EXPECT_FALSE(QFile::exists(iplist));
    QTest::qWait(500); // into the event loop (the discovery wait at the first show)
    klvset.terminate();
    ASSERT_TRUE(klvset.waitForFinished(20000));
    EXPECT_EQ(klvset.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(klvset.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(iplist));
}
