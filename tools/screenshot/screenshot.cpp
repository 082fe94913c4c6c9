// Draws the configurator with a module read from klvsim, for the README and
// for a person to look at: starts klvsim in-process (a serial module on a
// pseudo-terminal, mapped to COM 3, and a network module on loopback ports),
// opens the link directly (as choosing its menu entry or button does), waits
// for the read and saves a picture. No discovery leaves loopback: the
// broadcast address is the loopback one and every port is a free loopback
// port.
//
//   klv_screenshot OUT.png [en] [mac|ip] [screen|window] [TARGET]
//       en: switched to English first; mac, ip: the module is read over the
//       network (its MAC found by the module search, or its IP typed in)
//       instead of COM 3; screen: the picture is the whole screen, so a
//       dialog shows where it stands over the main window; window: the
//       window as the display shows it (its pixels read back from the
//       screen, not drawn anew).
//       TARGET: the page to show by its component name (tsChannel, the
//       default; tsWire, tsMemo, tsEther, tsEthList, tsENH, tsService), with
//       the module's telegrams read first for tsENH and the network tabs
//       shown; or a dialog: TPrnList (the print preview "Drucken" opens),
//       help (the help window as F1 opens it), about (the About box), sheet
//       (the data sheet of KS-20R from the description tab), reset (Modul >
//       Loeschen), watchdog (Modul > WatchDog setzen), firmware (Modul >
//       Firmware Update).
//       For tsWire a few labels are typed and the I/O monitor runs while
//       klvsim walks an input across E0..E7, so the LEDs are live.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "protocol/wiring_view.h"
#include "shell/program.h"
#include "tools/klvsim/simulator.h"

namespace {

enum class TGrab { Widget, Screen, Window };

// The whole screen (where windows stand over each other), the window as the
// screen shows it, or the widget drawn into a picture.
bool Save(QWidget* widget, TGrab grab, const QString& out) {
    if (grab != TGrab::Widget)
        if (QScreen* s = widget->screen())
            return s->grabWindow(grab == TGrab::Screen ? 0 : widget->winId()).save(out, "PNG");
    return widget->grab().save(out, "PNG");
}

// Runs `open`, which shows a modal dialog, saves a picture of the dialog
// once it is drawn and closes it. False when no dialog opened.
bool SaveModal(const std::function<void()>& open, TGrab grab, const QString& out) {
    bool saved = false;
    QPointer<QWidget> dialog;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog) {
            poll.stop();
            saved = Save(dialog, grab, out);
            if (auto* d = qobject_cast<QDialog*>(dialog.data()))
                d->reject();
            else
                dialog->close();
        } else {
            dialog = QApplication::activeModalWidget(); // drawn at the next tick
        }
    });
    poll.start();
    open();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool english = false;
    TGrab grab = TGrab::Widget;
    klv::TLinkKind link = klv::lkSerial;
    QString tab = QStringLiteral("tsChannel");
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "en")
            english = true;
        else if (arg == "mac")
            link = klv::lkMac;
        else if (arg == "ip")
            link = klv::lkIp;
        else if (arg == "screen")
            grab = TGrab::Screen;
        else if (arg == "window")
            grab = TGrab::Window;
        else
            tab = QString::fromLocal8Bit(argv[i]);
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: klv_screenshot OUT.png [en] [mac|ip] [screen|window] [TARGET]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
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
    // One network module on loopback ports the system picks.
    o.netModules = 1;
    o.bindAddress = QHostAddress::LocalHost;
    o.discoveryPort = 0;
    o.macPort = 0;
    o.ipPort = 0;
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
                                  std::to_string(sim.discoveryPort()),
                                  "--mac-port",
                                  std::to_string(sim.macPort()),
                                  "--ip-port",
                                  std::to_string(sim.ipPort()),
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
    // The link scan (COM probe and discovery) is left out: the link is
    // opened directly below.
    ports.ScanLinks = [](klv::TMain&) {};
    // The help files and data sheets the build wrote beside klvset.
    ports.ShippedFolders = [] { return std::vector<std::string>{KLV_PROGRAM_BINARY_DIR}; };
    klv::TProgram program(options, ports);
    klv::TMain& main = program.Main();
    main.show();
    if (english)
        main.findChild<QAction*>(QStringLiteral("mnEnglish"))->trigger();
    auto& c = main.Config();
    auto& links = program.Links().Links();
    switch (link) {
    case klv::lkMac:
        main.Handle([&] { links.btnMacScanClick(); });
        program.Waits().DelayPumping(1500);
        if (c.View.lbMAC.empty()) {
            std::fprintf(stderr, "the module search found no module\n");
            return 1;
        }
        main.Handle([&] { links.lbMACClick(0); });
        main.Handle([&] { links.btnMacConClick(); });
        break;
    case klv::lkIp: {
        // Typed into the four fields, then "Verbinden", as the user does.
        const char* parts[] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i)
            main.findChild<QLineEdit*>(QStringLiteral("edUDPIP%1").arg(i + 1))
                ->setText(QString::fromLatin1(parts[i]));
        main.findChild<QPushButton*>(QStringLiteral("btnUDPCon"))->click();
        break;
    }
    default:
        main.Handle([&] { links.OpenSerialLink(3); });
        break;
    }
    program.Waits().WaitForFlag(5000, c.Flags.ModuleIdentified);
    if (!c.Flags.ModuleIdentified) {
        std::fprintf(stderr, "the module did not answer\n");
        return 1;
    }
    program.Waits().DelayPumping(300);
    const auto trigger = [&main](const char* name) {
        return [&main, name] { main.findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    };
    const auto modal = [&](const std::function<void()>& open) {
        const bool ok = SaveModal(open, grab, out);
        main.close();
        if (!ok)
            std::fprintf(stderr, "no dialog opened\n");
        return ok ? 0 : 1;
    };
    if (tab == QStringLiteral("TPrnList"))
        return modal(trigger("mnPrint"));
    if (tab == QStringLiteral("about"))
        return modal(trigger("mnAbout"));
    if (tab == QStringLiteral("reset"))
        return modal(trigger("mnClear"));
    if (tab == QStringLiteral("watchdog"))
        return modal(trigger("mnSetWD"));
    if (tab == QStringLiteral("firmware"))
        return modal(trigger("ModulProgDL"));
    if (tab == QStringLiteral("sheet"))
        return modal([&] {
            main.PageControl()->setCurrentWidget(
                main.PageControl()->findChild<QWidget*>(QStringLiteral("tsMemo")));
            main.findChild<QTabWidget*>(QStringLiteral("pcLR"))->setCurrentIndex(1);
            auto* picture = main.findChild<QWidget*>(QStringLiteral("LMDLImage5"));
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(picture, &press);
            QApplication::sendEvent(picture, &release);
        });
    if (tab == QStringLiteral("help")) {
        trigger("mnHelpF1")();
        auto* help = main.findChild<QWidget*>(QStringLiteral("HelpWindow"));
        if (!help || !help->isVisible()) {
            std::fprintf(stderr, "the help window did not open\n");
            return 1;
        }
        program.Waits().DelayPumping(300);
        const bool ok = Save(help, grab, out);
        main.close();
        return ok ? 0 : 1;
    }
    auto* page = main.PageControl()->findChild<QWidget*>(tab);
    if (!page) {
        std::fprintf(stderr, "no page %s\n", qPrintable(tab));
        return 2;
    }
    c.View.tsEtherVisible = c.View.tsEthListVisible = true;
    main.Render();
    if (tab == QStringLiteral("tsENH"))
        if (auto* read = page->findChild<QPushButton*>(QStringLiteral("btnSgReceive")))
            read->click();
    main.PageControl()->setCurrentWidget(page);
    c.View.ActiveTab = main.PageControl()->currentIndex();
    if (tab == QStringLiteral("tsWire")) {
        // Showing the tab releases the monitor button; press it afterwards.
        program.Waits().DelayPumping(100);
        main.Handle([&] {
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
    main.Render();
    const bool ok = Save(&main, grab, out);
    main.close();
    return ok ? 0 : 1;
}
