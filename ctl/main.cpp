// klvctl: the configurator's operations from the command line, for
// production lines and scripts. A console program on the same core sequences
// as klvset, with the same Qt channels and the same waits on the event loop.
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "core/version.h"
#include "ctl/ctl_args.h"
#include "ctl/ctl_docs.h"
#include "ctl/ctl_runner.h"
#include "ctl/doctor_command.h"
#include "ctl/exit_codes.h"
#include "ctl/firmware_check.h"
#include "ctl/json_writer.h"
#include "ctl/link_arg.h"
#include "ctl/qt_batch.h"
#include "ctl/qt_interrupt.h"
#include "ctl/qt_report_pdf.h"
#include "doctor/qt_doctor_probe.h"
#include "files/qt_file_system.h"
#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "link/serial_access.h"
#include "loader/qt_loader_port.h"
#include "protocol/dispatcher.h"
#include "ui/qt_language.h"

using namespace klv;

int main(int argc, char** argv) {
    // The arguments without the program name; the same list is searched for --json further down.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The devices found, so that a device given as LINK is answered with its
    // COM name.
    const ComPortMap found = ScanComPortDevices();
    // Environment variables reach the parser only through this callback; an unset variable gives
    // nullopt.
    const ctl::TCtlRequest request = ctl::ParseCtlArgs(
        args,
        [](const char* name) -> std::optional<std::string> {
            if (const char* v = std::getenv(name))
                return std::string(v);
            return std::nullopt;
        },
        found.Entries());
    // Help, version and man page are answered before any error check, so they work even on a
    // faulty command line.
    if (request.Help) {
        std::cout << (request.Command == ctl::TCtlCommand::None
                          ? ctl::CtlUsage()
                          : ctl::CommandUsage(request.Command));
        return ctl::ecSuccess;
    }
    if (request.Version) {
        std::cout << "klvctl " << VersionText() << "\n";
        return ctl::ecSuccess;
    }
    if (request.ManPage) {
        std::cout << ctl::ManPage(VersionText());
        return ctl::ecSuccess;
    }
    // Completion and the COM-name list need a request without errors; otherwise they fall through
    // to the error report.
    if (!request.Completion.empty() && request.Errors.empty()) {
        if (request.Completion != "bash") {
            std::cerr << "klvctl: --completion: only bash\n";
            return ctl::ecRefused;
        }
        std::cout << ctl::BashCompletion();
        return ctl::ecSuccess;
    }
    if (request.ComNames && request.Errors.empty()) {
        // The listed names are the scanned devices plus the request's own COM map entries.
        ComPortMap map = found;
        map.AddUserEntries(request.Link.ComMap);
        for (const auto& entry : map.Entries())
            std::cout << "COM" << entry.first << "\n";
        return ctl::ecSuccess;
    }
    if (!request.Errors.empty()) {
        std::string message;
        for (const auto& e : request.Errors) {
            std::cerr << "klvctl: " << e << "\n";
            message += (message.empty() ? "" : "; ") + e;
        }
        // --json wherever it stands: a script that asked for JSON gets it.
        if (std::find(args.begin(), args.end(), "--json") != args.end()) {
            // The error object carries link, exit_code, step and message; link is empty when no
            // target was parsed.
            ctl::TJsonWriter json;
            json.BeginObject()
                .String("link", request.Target ? ctl::LinkName(*request.Target) : "")
                .Number("exit_code", ctl::ecRefused)
                .String("step", "arguments")
                .String("message", message)
                .EndObject();
            std::cout << json.Text() << "\n";
        }
        return ctl::ecRefused;
    }

    QtFileSystem fs;
    // firmware --check needs no Qt application and no link: it only reads the file.
    if (request.Command == ctl::TCtlCommand::Firmware && request.FirmwareCheck)
        return ctl::RunFirmwareCheck(fs, request.File, std::cout, std::cerr);
    if (request.Command == ctl::TCtlCommand::Report) {
        // Fonts and the PDF printer need the GUI layer, not a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The GUI application must exist while the report is rendered, and it lives until
        // RunReportCommand returns.
        QGuiApplication app(argc, argv);
        return ctl::RunReportCommand(request, fs, std::cout, std::cerr);
    }
    // Every command from here on runs with a core application behind the waits on the event loop.
    QCoreApplication app(argc, argv);
    // The notes on COM ports that cannot be used are the window's texts, in
    // the language of --lang or the locale.
    QtLanguage lang;
    // An unknown language stops here with exit code 1, before any link is opened.
    if (!lang.SelectLanguage(request.Lang)) {
        std::cerr << "klvctl: no catalogue for the language " << request.Lang << "\n";
        return ctl::ecFailed;
    }
    if (request.Command == ctl::TCtlCommand::Doctor) {
        // Doctor and batch build their own COM maps with the user entries and return before the
        // single-link objects below are made.
        ComPortMap comMap = found;
        comMap.AddUserEntries(request.Link.ComMap); // checked while parsing
        QtDoctorProbe probe(std::move(comMap));
        return ctl::RunDoctorCommand(request, probe, std::cout);
    }
    if (request.Command == ctl::TCtlCommand::Batch) {
        ComPortMap map = found;
        map.AddUserEntries(request.Link.ComMap); // checked while parsing
        return ctl::RunBatch(request, map, fs, std::cout, std::cerr);
    }

    // Each object is built after those it takes references to, so as locals they are destroyed in
    // reverse order once main returns.
    QtClock clock;
    TWaits waits(clock);
    TConfigurator c;
    // The network settings are copied in before the UDP channel is built from c.Net.
    c.EditNet() = request.Link.Net;
    TLineAssembler lines;
    ComPortMap map = found;
    map.AddUserEntries(request.Link.ComMap); // checked while parsing
    QtSerialChannel serial(map, c.Flags, lines);
    QtUdpChannel udp(c.Net);
    QtTransport transport(serial, udp);
    c.SetTransport(transport);
    Tnet net(c, waits, udp);
    TLinkSelection links(c, waits, net, serial, lines);
    // Serial lines go straight to the reply dispatcher; UDP datagrams go through net, which also
    // gets the sender's address.
    serial.OnLine = [&c](std::string_view line) { DispatchReply(c, line); };
    udp.OnDatagram = [&net](std::string_view d, const std::string& from) {
        net.udpServerUDPRead(d, from);
    };
    QtLoaderSerialPort loaderPort(serial.Map());

    ctl::TCtlParts parts{c,
                         waits,
                         net,
                         links,
                         serial,
                         loaderPort,
                         fs,
                         [&serial](int n) { return serial.Map().Device(n).value_or(""); },
                         [&serial, &lang] {
                             // Each access note becomes a COM name with the window's text on why
                             // it cannot be used, in the language selected above.
                             std::vector<ctl::TScanEntry> blocked;
                             for (const auto& note : SerialAccessNotes(serial.Map()))
                                 blocked.push_back({"COM" + std::to_string(note.ComNumber),
                                                    SerialAccessText(note, lang)});
                             return blocked;
                         }};
    ctl::TCtlRunner runner(parts, std::cout, std::cerr);
    // The progress bar is drawn only when stderr is a terminal, so logs and pipes get no redraws.
    runner.ProgressBar = ::isatty(STDERR_FILENO) != 0;
    loaderPort.OnBytes = [&runner](std::string_view b) { runner.LoaderSerialBytes(b); };
    // ShowProgress runs before each event-loop pump the clock makes, so progress stays current
    // during waits.
    clock.SetBeforePump([&runner] { runner.ShowProgress(); });

    // Ctrl-C and SIGTERM stop between two commands (see QtInterrupt).
    ctl::QtInterrupt interrupt([&runner](int signal) { runner.Interrupt(signal); });
    // The interrupt handler lives for the whole run; a signal is passed on to the runner.
    const int rc = runner.Run(request);
    // The serial port is closed and UDP deactivated after the run, whatever its result.
    serial.Close();
    udp.Deactivate();
    return rc;
}
