// The window's "Firmware Update" against klvsim over each link kind (a
// pseudo-terminal, loopback UDP by MAC and by IP): the menu entry opens the
// dialog, "Search" takes a HEX file, "Update" loads it, the dialog shows
// "All OK !" and closes itself; the link is open again afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "loader/qt_loader_dialog.h"
#include "shell/program.h"
#include "support/loader_rig.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

struct LoaderCase {
    TLinkKind link;
    bool english;
};

class LoaderWindowE2E : public ::testing::TestWithParam<LoaderCase> {
  protected:
    void SetUp() override { Start(false); }
    // inBootLoader: the modules start as after a cut download.
    void Start(bool inBootLoader) {
        klvsim::SimOptions o = klv::test::SimWithFreePorts(true, 1);
        o.engine.startInLoader = inBootLoader;
        sim = std::make_unique<klvsim::Simulator>(o);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        TShellOptions options = klv::test::LoopbackOptions(
            dir.path().toStdString(), {"--com", "3=" + sim->serialPath().toStdString()},
            {sim->discoveryPort(), sim->macPort(), sim->ipPort()});
        ASSERT_TRUE(options.Errors.empty());
        TShellPorts ports;
        ports.ShowMessage = [](const QString&, bool) {};
        ports.ScanLinks = [](TMain&) {};
        program = std::make_unique<TProgram>(options, ports);
        klv::test::ScaleForTests(program->Clock()); // before show() starts the timers
        program->Main().show();
        // Only the reads the test starts (see WindowE2E): no watch tick or
        // read retry in between on the scaled clock.
        program->Main().Config().EditFlags().WatchHoldOff = 1000;
        program->Tim().StopRetryTimer();
    }
    void TearDown() override {
        if (program)
            program->Main().close();
    }

    QTemporaryDir dir;
    std::unique_ptr<klvsim::Simulator> sim;
    std::unique_ptr<TProgram> program;
};

TEST_P(LoaderWindowE2E, MenuSearchUpdateShowsAllOkAndClosesItself) {
    TMain& main = program->Main();
    TConfigurator& c = main.Config();
    const TLinkKind link = GetParam().link;
    if (GetParam().english)
        main.findChild<QAction*>(QStringLiteral("mnEnglish"))->trigger();
    main.Handle([&] {
        auto& links = program->Links().Links();
        if (link == lkSerial) {
            links.OpenSerialLink(3);
            return;
        }
        links.ComPortLimit = 0;
        links.ScanLinks();
        if (link == lkMac && !c.View.mnMAC.empty())
            links.mnComClick(c.View.mnMAC[0]);
        else if (link == lkIp)
            links.Open(TLinkTarget::IpAddress("127.0.0.1"));
    });
    program->Waits().WaitForFlag(klv::test::kPatientMs, c.Flags.ModuleIdentified);
    ASSERT_TRUE(c.Flags.ModuleIdentified);

    const QString hexPath = dir.filePath("firmware/klv.hex");
    QtFileSystem fs;
    fs.WriteAtomic(hexPath.toStdString(), klv::test::MakeHexFile(2048));

    auto* dialog = main.findChild<TDLoader*>(QStringLiteral("TDLoader"));
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> messages;
    dialog->OnMessage = [&](const std::string& m) { messages.push_back(m); };
    dialog->OnChooseFile = [&](const std::string& folder, const std::string&) {
        EXPECT_EQ(folder, dir.filePath("firmware").toStdString());
        return std::optional<std::string>(hexPath.toStdString());
    };
    QString seenInfo;
    QString summaryBeforeUpdate;
    bool sawWriting = false;
    bool updateEnabledWhileWriting = false;
    bool seenLoaderActive = false;
    // The serial channel is handed over first; the clicks wait for the dialog.
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        shown.stop();
        seenLoaderActive = c.Flags.LoaderActive;
        dialog->findChild<QPushButton*>(QStringLiteral("btnFileSearch"))->click();
        // "All OK !" is shown during the pause before the dialog closes.
        auto* watch = new QTimer(dialog);
        QObject::connect(watch, &QTimer::timeout, dialog, [&, watch] {
            auto* info = dialog->findChild<QLabel*>(QStringLiteral("lblInfo"));
            if (info->text() == QStringLiteral("Writing, please wait !")) {
                sawWriting = true;
                updateEnabledWhileWriting =
                    updateEnabledWhileWriting ||
                    dialog->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->isEnabled();
            }
            if (info->text() == QStringLiteral("All OK !")) {
                seenInfo = info->text();
                watch->stop();
                const QByteArray shots = qgetenv("KLV_LOADER_SHOT_DIR");
                if (!shots.isEmpty())
                    dialog->grab().save(QString::fromLocal8Bit(shots) +
                                        (GetParam().english ? "/loader_en.png" : "/loader_de.png"));
            }
        });
        watch->start(50);
        // The search never gives up on its own: should the module's boot
        // window be missed (the machine busy), cancel it, so that the test
        // fails instead of hanging.
        QTimer::singleShot(klv::test::RealMs(klv::test::kPatientMs), dialog, [&] {
            auto* info = dialog->findChild<QLabel*>(QStringLiteral("lblInfo"));
            if (info->text() != QStringLiteral("All OK !"))
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        summaryBeforeUpdate = dialog->findChild<QLabel*>(QStringLiteral("lblDetail"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->click();
    });
    shown.start(50);
    main.findChild<QAction*>(QStringLiteral("ModulProgDL"))->trigger();

    EXPECT_TRUE(seenLoaderActive);
    EXPECT_EQ(seenInfo, QStringLiteral("All OK !"))
        << "the dialog said: "
        << dialog->findChild<QLabel*>(QStringLiteral("lblInfo"))->text().toStdString() << " / "
        << dialog->findChild<QLabel*>(QStringLiteral("lblDetail"))->text().toStdString();
    // Before "Update" the info area showed what the file holds; while the
    // lines went out, "Update" could not be pressed.
    EXPECT_TRUE(summaryBeforeUpdate.contains(QStringLiteral("CRC-32")))
        << summaryBeforeUpdate.toStdString();
    EXPECT_TRUE(sawWriting);
    EXPECT_FALSE(updateEnabledWhileWriting);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(c.Flags.LoaderActive);
    EXPECT_TRUE(c.Flags.LinkOpen);
    const klvsim::ModuleEngine& module =
        link == lkSerial ? *sim->serialModule() : *sim->netModule(0);
    EXPECT_EQ(module.loaderStats().dataBytes, 2048u);
    // The chosen file is kept for the next time.
    const auto ini = fs.ReadAll(dir.filePath("settings.ini").toStdString());
    ASSERT_TRUE(ini.has_value());
    EXPECT_NE(ini->find("klv.hex"), std::string::npos);
}

// The person's way after a cut download: the module, left in its boot
// loader, does not answer on the serial link; the dialog says so beside what
// the file holds, every line of it visible, and "Update" loads the file again.
class LoaderRecoveryWindowE2E : public LoaderWindowE2E {
  protected:
    void SetUp() override { Start(true); }
};

TEST_P(LoaderRecoveryWindowE2E, AModuleLeftInItsBootLoaderIsLoadedAgainFromTheWindow) {
    TMain& main = program->Main();
    if (GetParam().english)
        main.findChild<QAction*>(QStringLiteral("mnEnglish"))->trigger();
    main.Handle([&] { program->Links().Links().OpenSerialLink(3); });
    ASSERT_TRUE(main.Config().Flags.LinkOpen);

    const QString hexPath = dir.filePath("firmware/klv.hex");
    QtFileSystem fs;
    fs.WriteAtomic(hexPath.toStdString(), klv::test::MakeHexFile(2048));
    auto* dialog = main.findChild<TDLoader*>(QStringLiteral("TDLoader"));
    ASSERT_NE(dialog, nullptr);
    dialog->OnMessage = [](const std::string&) {};
    dialog->OnChooseFile = [&](const std::string&, const std::string&) {
        return std::optional<std::string>(hexPath.toStdString());
    };
    auto* detail = dialog->findChild<QLabel*>(QStringLiteral("lblDetail"));
    auto* info = dialog->findChild<QLabel*>(QStringLiteral("lblInfo"));
    // Runs `act` once the dialog opened by the menu entry is shown.
    auto openDialog = [&](const std::function<void()>& act) {
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, dialog, [&] {
            if (!dialog->isVisible())
                return;
            shown.stop();
            act();
        });
        shown.start(50);
        main.findChild<QAction*>(QStringLiteral("ModulProgDL"))->trigger();
    };
    // The first time the file is chosen and the dialog closed again; the
    // second time the dialog knows the file when it opens.
    openDialog([&] {
        dialog->findChild<QPushButton*>(QStringLiteral("btnFileSearch"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    QString explained;
    bool allShown = false;
    bool allOk = false;
    openDialog([&] {
        explained = detail->text();
        allShown = detail->heightForWidth(detail->width()) <= detail->height() &&
                   dialog->rect().contains(detail->geometry());
        auto* watch = new QTimer(dialog);
        QObject::connect(watch, &QTimer::timeout, dialog, [&, watch] {
            if (info->text() == QStringLiteral("All OK !")) {
                allOk = true;
                watch->stop();
            }
        });
        watch->start(50);
        QTimer::singleShot(klv::test::RealMs(klv::test::kPatientMs), dialog, [&] {
            if (!allOk)
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->click();
    });

    EXPECT_TRUE(explained.contains(QStringLiteral("CRC-32"))) << explained.toStdString();
    EXPECT_TRUE(explained.contains(GetParam().english ? QStringLiteral("boot loader")
                                                      : QStringLiteral("Bootloader")))
        << explained.toStdString();
    EXPECT_TRUE(allShown) << "lines of the explanation are cut off: " << explained.toStdString();
    EXPECT_TRUE(allOk) << info->text().toStdString() << " / " << detail->text().toStdString();
    EXPECT_EQ(sim->serialModule()->loaderStats().dataBytes, 2048u);
}

INSTANTIATE_TEST_SUITE_P(Languages, LoaderRecoveryWindowE2E,
                         ::testing::Values(LoaderCase{lkSerial, false}, LoaderCase{lkSerial, true}),
                         [](const auto& p) { return p.param.english ? "English" : "German"; });

INSTANTIATE_TEST_SUITE_P(Links, LoaderWindowE2E,
                         ::testing::Values(LoaderCase{lkSerial, false}, LoaderCase{lkSerial, true},
                                           LoaderCase{lkMac, false}, LoaderCase{lkIp, true}),
                         [](const auto& p) {
                             const char* link = p.param.link == lkSerial ? "Serial"
                                                : p.param.link == lkMac  ? "Mac"
                                                                         : "Ip";
                             return std::string(link) + (p.param.english ? "English" : "German");
                         });

} // namespace
