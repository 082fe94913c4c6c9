#include "ctl/qt_batch.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sstream>

#include "core/ansi_text.h"
#include "ctl/apply.h"
#include "ctl/batch_report.h"
#include "ctl/datagram_router.h"
#include "ctl/exit_codes.h"
#include "ctl/inventory.h"
#include "ctl/link_arg.h"
#include "ctl/qt_interrupt.h"
#include "files/qt_file_system.h"
#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "loader/qt_loader_port.h"
#include "protocol/dispatcher.h"

namespace klv::ctl {

namespace {

constexpr int kSharedReceiveBuffer = 4 * 1024 * 1024;
// Modules start this far apart, so that their reads (13 replies each and
// more) do not all arrive in the same instant; 50 modules take a quarter of
// a second longer.
constexpr int kStartSpacingMs = 5;

// A module's side of the shared socket: datagrams are handed to the main
// thread, which owns the socket, and sent there before the call returns (the
// engine reads a failed send at once). The socket is opened once for all and
// stays open, so the engine's open and close do nothing here. The serial
// link is the module's own port.
class TSharedUdpPort final : public ITransportPort, public IUdpSocket {
  public:
    TSharedUdpPort(QtUdpChannel& shared, bool sharedActive, QtSerialChannel& serial)
        : m_shared(shared), m_active(sharedActive), m_serial(serial) {}

    bool SerialWrite(std::string_view bytes) override { return m_serial.Write(bytes); }
    bool UdpBroadcast(std::string_view bytes, std::uint16_t port) override {
        return OnSharedSocket([&] { return m_shared.Broadcast(bytes, port); });
    }
    bool UdpSend(std::string_view bytes, const std::string& address, std::uint16_t port) override {
        return OnSharedSocket([&] { return m_shared.SendTo(bytes, address, port); });
    }
    bool Activate() override { return m_active; }
    void Deactivate() override {}
    // Every broadcast is allowed for its own send (QtUdpChannel::Broadcast).
    void AllowBroadcast(bool) override {}

  private:
    template <class F> bool OnSharedSocket(F send) {
        if (!m_active)
            return false;
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_shared, [&] { ok = send(); }, Qt::BlockingQueuedConnection);
        return ok;
    }

    QtUdpChannel& m_shared;
    const bool m_active;
    QtSerialChannel& m_serial;
};

struct TSlot {
    TBatchResult Result;
    std::string ErrText; // what the module's operation said on standard error
    QThread* Thread = nullptr;
    // Lives in the module's thread: replies are queued to it and handled
    // there, inside the operation's waits.
    QObject* Inbox = nullptr;
    // Set and called in the module's thread only, while its operation runs.
    std::function<void(std::string_view, const std::string&)> Deliver;
    std::function<void(int)> Interrupt; // a signal for the module's runner
};

const char* SignalWord(int signal) {
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}

// The module's whole operation, in its own thread: the same parts as the
// single-link program, on the shared socket.
void RunModule(TSlot& slot, const TCtlRequest& r, const ComPortMap& map, QtUdpChannel& shared,
               bool sharedActive) {
    QtClock clock;
    TWaits waits(clock);
    TConfigurator c;
    c.EditNet() = r.Link.Net;
    TLineAssembler lines;
    QtSerialChannel serial(map, c.Flags, lines);
    TSharedUdpPort port(shared, sharedActive, serial);
    c.SetTransport(port);
    Tnet net(c, waits, port);
    TLinkSelection links(c, waits, net, serial, lines);
    serial.OnLine = [&c](std::string_view line) { DispatchReply(c, line); };
    slot.Deliver = [&net](std::string_view d, const std::string& from) {
        net.udpServerUDPRead(d, from);
    };
    QtLoaderSerialPort loaderPort(serial.Map());
    QtFileSystem fs;
    std::ostringstream out, err;
    TCtlParts parts{
        c,      waits,      net, links,
        serial, loaderPort, fs,  [&serial](int n) { return serial.Map().Device(n).value_or(""); },
        {}};
    {
        TCtlRunner runner(parts, out, err);
        const TInventoryLine& line = slot.Result.Line;
        const std::string linkName = LinkName(*line.Link);
        runner.SetLinkName(linkName);
        // Queued to this thread: it runs inside the operation's waits.
        slot.Interrupt = [&runner](int signal) { runner.Interrupt(signal); };
        const std::int64_t start = clock.NowMs();
        TApplyOutcome& o = slot.Result.Outcome;
        o = ApplyConfiguration(runner, {*line.Link, line.File, line.Name, std::nullopt, false});
        if (runner.Interrupted()) {
            // What reached the module and what it holds now, as a single
            // apply says it; its lines become the module's message.
            TCtlRequest request;
            request.Command = TCtlCommand::Apply;
            request.Target = line.Link;
            request.File = line.File;
            request.Name = line.Name;
            const std::size_t mark = err.str().size();
            o.Code = runner.ReportInterrupt(request);
            if (c.Flags.ModuleIdentified)
                o.NameAfter = AnsiToUtf8(c.Model.Identity.ModuleName);
            std::istringstream said(err.str().substr(mark));
            const std::string prefix = "klvctl: " + linkName + ": apply: ";
            std::string text, message;
            while (std::getline(said, text))
                if (text.rfind(prefix, 0) == 0)
                    message += (message.empty() ? "" : "; ") + text.substr(prefix.size());
            o.Failure = message;
        }
        slot.Result.Seconds = static_cast<double>(clock.NowMs() - start) / 1000.0;
        slot.Result.Ran = true;
        slot.Interrupt = nullptr;
    }
    slot.Deliver = nullptr;
    serial.Close();
    slot.ErrText = err.str();
}

} // namespace

int RunBatch(const TCtlRequest& r, const ComPortMap& comPorts, IFileSystem& fs, std::ostream& out,
             std::ostream& err) {
    const auto text = fs.ReadAll(r.File);
    if (!text) {
        err << "klvctl: batch: cannot read the inventory " << r.File << "\n";
        return ecFileError;
    }
    const auto slash = r.File.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : r.File.substr(0, slash);
    std::string error;
    const std::vector<TInventoryLine> lines = ParseInventory(*text, folder, error);
    if (!error.empty()) {
        err << "klvctl: batch: " << r.File << ": " << error << "\n";
        return ecFileError;
    }

    std::vector<TSlot> modules(lines.size());
    std::vector<int> runnable;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        modules[i].Result.Line = lines[i];
        if (lines[i].Error.empty())
            runnable.push_back(static_cast<int>(i));
    }
    const int jobs = std::max(
        1, std::min(r.Jobs > 0 ? r.Jobs : kDefaultBatchJobs, static_cast<int>(runnable.size())));

    QtUdpChannel shared(r.Link.Net);
    const bool sharedActive = shared.Activate();
    // Every module's read brings 13 replies or more, and many modules read at
    // once: room for all of them while the event loop catches up.
    shared.SetReceiveBufferSize(kSharedReceiveBuffer);
    TDatagramRouter router;
    shared.OnDatagram = [&](std::string_view d, const std::string& from) {
        const auto at = router.Route(d, from);
        if (!at)
            return;
        TSlot& s = modules[static_cast<std::size_t>(*at)];
        QMetaObject::invokeMethod(
            s.Inbox,
            [&s, data = std::string(d), from] {
                if (s.Deliver)
                    s.Deliver(data, from);
            },
            Qt::QueuedConnection);
    };

    QEventLoop loop;
    std::size_t next = 0;
    int running = 0;
    int stopSignal = 0; // a first SIGINT or SIGTERM: no module starts any more
    std::function<void(int)> finished;
    auto start = [&](int i) {
        TSlot& s = modules[static_cast<std::size_t>(i)];
        const TLinkTarget& link = *s.Result.Line.Link;
        if (link.Kind == lkMac)
            router.AddMac(MacTextToPrefix(link.MacText), i);
        else if (link.Kind == lkIp)
            router.AddIp(link.Ip, i);
        s.Inbox = new QObject;
        s.Thread = QThread::create([&s, &r, &comPorts, &shared, sharedActive] {
            RunModule(s, r, comPorts, shared, sharedActive);
        });
        s.Inbox->moveToThread(s.Thread);
        QObject::connect(
            s.Thread, &QThread::finished, &loop, [&finished, i] { finished(i); },
            Qt::QueuedConnection);
        ++running;
        s.Thread->start();
    };
    QTimer spacing;
    spacing.setSingleShot(true);
    spacing.setInterval(kStartSpacingMs);
    auto startNext = [&] {
        if (spacing.isActive() || running >= jobs || next >= runnable.size() || stopSignal != 0)
            return;
        start(runnable[next++]);
        if (next < runnable.size())
            spacing.start();
    };
    QObject::connect(&spacing, &QTimer::timeout, startNext);
    finished = [&](int i) {
        TSlot& s = modules[static_cast<std::size_t>(i)];
        router.Remove(i);
        s.Thread->wait();
        delete s.Inbox;
        delete s.Thread;
        s.Inbox = nullptr;
        s.Thread = nullptr;
        --running;
        startNext();
        // Done when nothing runs and nothing waits for its start (a module
        // may end before the spacing lets the next one start).
        if (running == 0 && (next >= runnable.size() || stopSignal != 0))
            loop.quit();
    };

    // Ctrl-C or SIGTERM: every running module stops at its next point
    // between two commands and says what reached it; those not started yet
    // stay untouched. A second signal ends klvctl at once.
    QtInterrupt interrupt([&](int signal) {
        stopSignal = signal;
        err << "klvctl: batch: " << SignalWord(signal)
            << ": stopping every module between two commands (a second signal ends klvctl at "
               "once)\n";
        err.flush();
        for (auto& s : modules)
            if (s.Inbox)
                QMetaObject::invokeMethod(
                    s.Inbox,
                    [&s, signal] {
                        if (s.Interrupt)
                            s.Interrupt(signal);
                    },
                    Qt::QueuedConnection);
        if (running == 0)
            loop.quit();
    });

    QtClock clock;
    const std::int64_t begin = clock.NowMs();
    startNext();
    if (running > 0)
        loop.exec();
    shared.Deactivate();
    const double seconds = static_cast<double>(clock.NowMs() - begin) / 1000.0;

    std::vector<TBatchResult> results;
    for (auto& s : modules) {
        if (!s.Result.Ran && s.Result.Line.Error.empty()) {
            s.Result.Outcome.Code = ecInterrupted;
            s.Result.Outcome.Failure =
                std::string("not started: ") + SignalWord(stopSignal) + " came first";
        }
        err << s.ErrText;
        results.push_back(std::move(s.Result));
    }
    err.flush();
    TBatchSummary summary = Summarise(results, seconds, jobs);
    summary.Interrupted = stopSignal != 0;
    out << (r.Json ? BatchJson(results, summary) : BatchWords(results, summary));
    out.flush();
    if (!r.CsvFile.empty()) {
        if (const std::string why = fs.WriteAtomic(r.CsvFile, BatchCsv(results)); !why.empty()) {
            err << "klvctl: batch: cannot write " << r.CsvFile << ": " << why << "\n";
            return ecFileError;
        }
    }
    return BatchExitCode(summary);
}

} // namespace klv::ctl
