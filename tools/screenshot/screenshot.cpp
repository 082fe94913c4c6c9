// Draws the main window offscreen with a module read, for the README: starts
// klvsim in-process (a serial module on a pseudo-terminal), maps it to COM 3,
// opens that link directly (as choosing the COM 3 menu entry does), waits for
// the read and saves a picture of the tab "Konfiguration". No discovery is
// sent, and the network settings are pinned to the loopback broadcast address
// and to free loopback ports, so nothing could leave 127.0.0.0/8 anyway.
//
//   klv_screenshot OUT.png [en] [TAB]
//       en: switched to English first; TAB: the page to show by its component
//       name (tsChannel, the default; tsWire, tsEther, tsENH, ...), with the
//       module's telegrams read first for tsENH and the network tabs shown;
//       TPrnList: the print preview that "Drucken" opens, instead of a page.
//       "help": the help window as F1 opens it, "about": the About box,
//       "sheet": the data sheet of KS-20R from the description tab.
//       for tsWire a few labels are typed and the I/O monitor runs while
//       klvsim walks an input across E0..E7, so the LEDs are live.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/wiring_view.h"
#include "shell/program.h"
#include "tools/klvsim/simulator.h"

namespace {

// A UDP port on loopback that nothing listens on right now.
std::string FreeLoopbackPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return std::to_string(s.localPort());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool english = false;
    QString tab = QStringLiteral("tsChannel");
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "en")
            english = true;
        else
            tab = QString::fromLocal8Bit(argv[i]);
    }
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: klv_screenshot OUT.png [en] [TAB]\n");
        return 2;
    }
    klvsim::SimOptions o;
    o.serial = true;
    o.serialState = klvsim::DefaultSerialModule();
    // A configured module, so that the panels show something to read.
    auto& ch = o.serialState->channels;
    ch[0].Func() = klv::cfOnDelay, ch[0].InputMask() = 0x01, ch[0].T1Value() = 15,
    ch[0].T1Base() = klv::tb100ms;
    ch[1].Func() = klv::cfPulsePause, ch[1].T1Value() = 2, ch[1].T2Value() = 8;
    ch[2].Func() = klv::cfOffDelay, ch[2].InputMask() = 0x06, ch[2].T1Value() = 30,
    ch[2].T1Base() = klv::tbMin;
    ch[3].Func() = klv::cfDirect, ch[3].InputMask() = 0x08, ch[3].Negate() = 255;
    ch[5].Func() = klv::cfRemote, ch[5].InputMask() = 0x20;
    o.serialState->name = "Halle 2 Tor";
    if (tab == QStringLiteral("tsWire"))
        o.inputWalkMs = 300;
    klvsim::Simulator sim(o);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "klvsim: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    std::vector<std::string> args{"--data-dir",
                                  dir.path().toStdString(),
                                  "--broadcast",
                                  "127.255.255.255",
                                  "--discovery-port",
                                  FreeLoopbackPort(),
                                  "--mac-port",
                                  FreeLoopbackPort(),
                                  "--ip-port",
                                  FreeLoopbackPort(),
                                  "--com",
                                  "3=" + sim.serialPath().toStdString()};
    if (tab == QStringLiteral("tsService"))
        args.push_back("-debug"); // the tab exists only in service mode
    const auto options = klv::ParseShellOptions(args, nullptr);
    if (!options.Errors.empty()) {
        std::fprintf(stderr, "klv_screenshot: %s\n", options.Errors.front().c_str());
        return 1;
    }
    klv::TShellPorts ports;
    ports.ShowMessage = [](const QString&, bool) {};
    // The picture needs the serial module only: the link scan (COM probe and
    // discovery) is left out and COM 3 is opened directly below.
    ports.ScanLinks = [](klv::TMain&) {};
    // The help files and data sheets the build wrote beside klvset.
    ports.ShippedFolders = [] { return std::vector<std::string>{KLV_PROGRAM_BINARY_DIR}; };
    klv::TProgram program(options, ports);
    program.Main().show();
    if (english)
        program.Main().findChild<QAction*>(QStringLiteral("mnEnglish"))->trigger();
    program.Main().Handle([&] { program.Links().Links().OpenSerialLink(3); });
    auto& c = program.Main().Config();
    program.Waits().WaitForFlag(5000, c.Flags.ModuleIdentified);
    if (!c.Flags.ModuleIdentified) {
        std::fprintf(stderr, "the module did not answer\n");
        return 1;
    }
    if (tab == QStringLiteral("TPrnList")) {
        // The preview is modal: it is drawn and closed from inside its loop.
        bool saved = false;
        QTimer::singleShot(500, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                saved = preview->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
                preview->close();
            }
        });
        program.Main().findChild<QAction*>(QStringLiteral("mnPrint"))->trigger();
        program.Main().close();
        return saved ? 0 : 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (tab == QStringLiteral("help")) {
        program.Main().findChild<QAction*>(QStringLiteral("mnHelpF1"))->trigger();
        auto* help = program.Main().findChild<QWidget*>(QStringLiteral("HelpWindow"));
        if (!help || !help->isVisible()) {
            std::fprintf(stderr, "the help window did not open\n");
            return 1;
        }
        program.Waits().DelayPumping(300);
        const bool ok = help->grab().save(out, "PNG");
        program.Main().close();
        return ok ? 0 : 1;
    }
    if (tab == QStringLiteral("about") || tab == QStringLiteral("sheet")) {
        const bool about = tab == QStringLiteral("about");
        auto* dialog = program.Main().findChild<QDialog*>(about ? QStringLiteral("FAbout")
                                                                : QStringLiteral("fpdf"));
        bool ok = false;
        QTimer::singleShot(500, dialog, [&] {
            ok = dialog->grab().save(out, "PNG");
            dialog->reject();
        });
        if (about) {
            program.Main().findChild<QAction*>(QStringLiteral("mnAbout"))->trigger();
        } else {
            program.Main().PageControl()->setCurrentWidget(
                program.Main().PageControl()->findChild<QWidget*>(QStringLiteral("tsMemo")));
            program.Main().findChild<QTabWidget*>(QStringLiteral("pcLR"))->setCurrentIndex(1);
            auto* picture = program.Main().findChild<QWidget*>(QStringLiteral("LMDLImage5"));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                              picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                                picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(picture, &press);
            QApplication::sendEvent(picture, &release);
        }
        program.Main().close();
        return ok ? 0 : 1;
    }
    auto* page = program.Main().PageControl()->findChild<QWidget*>(tab);
    if (!page) {
        std::fprintf(stderr, "no page %s\n", qPrintable(tab));
        return 2;
    }
    c.View.tsEtherVisible = c.View.tsEthListVisible = true;
    program.Main().Render();
    if (tab == QStringLiteral("tsENH"))
        if (auto* read = page->findChild<QPushButton*>(QStringLiteral("btnSgReceive")))
            read->click();
    program.Main().PageControl()->setCurrentWidget(page);
    c.View.ActiveTab = program.Main().PageControl()->currentIndex();
    if (tab == QStringLiteral("tsWire")) {
        // Showing the tab releases the monitor button; press it afterwards.
        program.Waits().DelayPumping(100);
        program.Main().Handle([&] {
            klv::sgWireLabelEditChange(c, 4, "Pumpe Nordhalle");
            klv::sgWireLabelEditChange(c, 6, "Luefter Dach");
            klv::sgWireLabelEditChange(c, 20, "Taster Tor auf");
            klv::sgWireLabelEditChange(c, 22, "Endschalter oben");
        });
        if (auto* monitor = page->findChild<QPushButton*>(QStringLiteral("btnMonitor")))
            monitor->click();
        program.Waits().DelayPumping(1200);
    }
    program.Waits().DelayPumping(300);
    program.Main().Render();
    const bool ok = program.Main().grab().save(out, "PNG");
    program.Main().close();
    return ok ? 0 : 1;
}
