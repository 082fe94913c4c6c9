/*
 * Carries out one parsed klvctl request on the parts handed in as TCtlParts, writing results to
 * the output stream and messages to the error stream. Run remembers the request and link name,
 * Dispatch calls the command's method, and FinishJson prints the single JSON object a method left
 * with EmitJson, adding the failure fields Fail recorded. The constructor routes every outgoing
 * command through a TSentSteps record and installs THooks, which note which channels replied and
 * whether interface settings were reported; the destructor puts both back. Interrupt, called on a
 * signal, stops the waits, and the running method or Fail then hands over to ReportInterrupt,
 * which compares the steps sent with the steps planned and reads back what the module holds.
 */
#include "ctl/ctl_runner.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sstream>

#include "core/ansi_text.h"
#include "core/text.h"
#include "ctl/apply.h"
#include "ctl/exit_codes.h"
#include "ctl/firmware_check.h"
#include "ctl/no_file_dialogs.h"
#include "files/config_file.h"
#include "files/config_files.h"
#include "files/store_file.h"
#include "files/sysfile.h"
#include "files/telegram_store.h"
#include "protocol/messages.h"
#include "protocol/sequences.h"
#include "protocol/telegrams.h"
#include "protocol/watchdog.h"
#include "protocol/wiring_view.h"

namespace klv::ctl {

namespace {

// Longest password Net accepts, counted in bytes after conversion with Utf8ToAnsi.
constexpr std::size_t kInterfaceTextMax = 16;
// Width of the progress bar in characters: at 55 % ShowProgress draws 55*40/100 = 22 '#' and 18
// '.'.
constexpr int kProgressWidth = 40;

// The firmware file as the loader reads it: the one file, read once before
// the module is touched. Nothing is written (the loader's settings stay
// klvset's business).
class TOneFileSystem final : public IFileSystem {
  public:
    TOneFileSystem(std::string path, Bytes content)
        : m_path(std::move(path)), m_content(std::move(content)) {}
    // Reads match the stored path by exact string comparison; any other path reads as absent, has
    // no size and does not exist.
    std::optional<Bytes> ReadAll(const std::string& path) override {
        if (path != m_path)
            return std::nullopt;
        return m_content;
    }
    bool Exists(const std::string& path) override { return path == m_path; }
    std::optional<std::int64_t> Size(const std::string& path) override {
        if (path != m_path)
            return std::nullopt;
        return static_cast<std::int64_t>(m_content.size());
    }
    // A non-empty reason means the write was refused, so every write fails here; MakePath reports
    // failure as well.
    std::string WriteAtomic(const std::string&, std::string_view) override {
        return "klvctl writes no loader settings";
    }
    bool MakePath(const std::string&) override { return false; }

  private:
    std::string m_path;
    Bytes m_content;
};

std::string AddressText(const std::array<int, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

// The settings an interface module reports, as fields of the open JSON object.
TJsonWriter& InterfaceSettingsJson(TJsonWriter& json, const TEthernetSettings& now) {
    // Writes five fields into the object the caller has open and returns the writer, so the caller
    // can close the object in the same chain.
    return json.Bool("dhcp", now.Dhcp)
        .String("ip", AddressText(now.Ip))
        .String("mask", AddressText(now.NetMask))
        .String("gw", AddressText(now.Gateway))
        .String("target", AddressText(now.TargetIp));
}

// The text before the first CR or LF: without either it is the whole content, and content starting
// with a line break gives an empty text.
std::string FirstLine(const Bytes& content) {
    const auto end = content.find_first_of("\r\n");
    return content.substr(0, end);
}

// Name used in the messages; any other signal reads as "a signal".
const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

// Items joined with ", " for messages: {"name","A0"} gives "name, A0".
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A JSON array of quoted strings; the size test looks past the "[", so a comma goes before every
// item but the first: {"name","A0"} gives ["name","A0"] in JsonQuote's quoting.
std::string JsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const auto& item : items)
        out += (out.size() > 1 ? "," : "") + JsonQuote(item);
    return out + "]";
}

// The steps an operation sends that change the module, in order.
std::vector<std::string> PlannedSteps(const TCtlRequest& r) {
    // ReportInterrupt matches these names against the names TSentSteps records by equal text, so
    // both must use the same words. For clear with KeyOnly and key "AA0" the plan is name, variant
    // key, restart; an empty key drops the variant key step.
    std::vector<std::string> plan;
    const auto channels = [&plan] {
        for (int i = 0; i < kChannelCount; ++i)
            plan.push_back("A" + std::to_string(i));
    };
    switch (r.Command) {
    case TCtlCommand::Write:
        plan.push_back("name");
        channels();
        plan.push_back("restart");
        break;
    case TCtlCommand::Clear:
        plan.push_back("name");
        if (!r.KeyOnly) {
            channels();
            plan.push_back("watchdog");
        }
        if (!r.Key.empty())
            plan.push_back("variant key");
        plan.push_back("restart");
        break;
    case TCtlCommand::Watchdog:
        plan.push_back("watchdog");
        break;
    case TCtlCommand::Telegrams:
        // Only a write changes the module: two halves per telegram, "E0 half 1", "E0 half 2", "E1
        // half 1" and so on; reading plans no step.
        if (r.TelegramsWrite)
            for (int k = 0; k < kTelegramCount; ++k)
                for (const char* half : {" half 1", " half 2"})
                    plan.push_back("E" + std::to_string(k) + half);
        break;
    // The order user, password, addresses is the order Net sends them in.
    case TCtlCommand::Net:
        if (r.Net.User)
            plan.push_back("user");
        if (!r.Net.PasswordFile.empty())
            plan.push_back("password");
        if (r.Net.Ip || r.Net.NetMask || r.Net.Gateway || r.Net.TargetIp || r.Net.Dhcp)
            plan.push_back("addresses");
        break;
    default:
        break;
    }
    return plan;
}

} // namespace

// The display hooks of a program without a window: the plain-data defaults,
// and what the operations look at afterwards: which channels the module
// reported and whether the interface module reported its settings.
class TCtlRunner::THooks final : public IDisplayHooks {
  public:
    // The settings are the runner's own and are held by reference; the warning function prints
    // through the runner.
    THooks(TInterfaceSettings& settings, std::function<void(const std::string&)> warn)
        : m_settings(settings), m_warn(std::move(warn)) {}
    // As the window's message: the fields that went out with '?'.
    void LostCharacters(TConfigurator&, const std::vector<std::string>& fields) override {
        for (const std::string& f : fields)
            m_warn(f + ": characters without a Windows-1252 form were sent as ?");
    }
    // Net reads InterfaceReported after OpenLink and refuses to go on while it is false.
    void EnableInterfaceSettings(TConfigurator&, bool enable) override {
        m_settings.EnableInterfaceSettings(enable);
        InterfaceReported = enable;
    }
    bool InterfaceReported = false;
    // A Z reply refreshes its channel's panel; the watchdog's reservation
    // refreshes panels too, which does not count as a reply.
    void RefreshChannelPanel(TConfigurator& c, int channel) override {
        // A channel number outside 0 to kChannelCount-1 is not recorded, but the default refresh
        // still runs.
        if (!m_inWatchdog && channel >= 0 && channel < kChannelCount)
            Reported[static_cast<std::size_t>(channel)] = true;
        IDisplayHooks::RefreshChannelPanel(c, channel);
    }
    void ShowWatchdogState(TConfigurator& c) override {
        // The flag holds only for the duration of the base call, so refreshes outside it count as
        // replies again.
        m_inWatchdog = true;
        IDisplayHooks::ShowWatchdogState(c);
        m_inWatchdog = false;
    }
    // One flag per channel, set by that channel's reply; ClearReported and Write reset it before a
    // read, and Write's verify names each channel still false.
    std::array<bool, kChannelCount> Reported{};

  private:
    TInterfaceSettings& m_settings;
    std::function<void(const std::string&)> m_warn;
    bool m_inWatchdog = false;
};

// Loader dialogs without a window: messages are collected and printed on the error stream after
// the download, and no file is ever chosen, so the loader uses the path it was given.
class TCtlRunner::TLoaderDialogs final : public ILoaderDialogs {
  public:
    explicit TLoaderDialogs(TCtlRunner& runner) : m_runner(runner) {}
    void Message(const std::string& text) override { Messages.push_back(text); }
    std::optional<std::string> ChooseFirmwareFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void CloseDialog() override {}
    std::vector<std::string> Messages;

  private:
    [[maybe_unused]] TCtlRunner& m_runner;
};

// The original transport is kept in m_transport before the step record, which passes commands on
// to it, takes its place. The warning function puts the link name in front once Run has set it.
TCtlRunner::TCtlRunner(TCtlParts parts, std::ostream& out, std::ostream& err)
    : m_p(std::move(parts)), m_out(out), m_err(err), m_settings(m_p.c) {
    // Every command on its way to the link passes the step record.
    m_transport = m_p.c.Transport;
    m_sent = std::make_unique<TSentSteps>(m_p.c.Link, *m_transport);
    m_p.c.SetTransport(*m_sent);
    m_hooks = std::make_unique<THooks>(m_settings, [this](const std::string& text) {
        m_err << "klvctl: " << (m_linkName.empty() ? std::string() : m_linkName + ": ") << text
              << "\n";
    });
    m_p.c.SetHooks(*m_hooks.get());
    m_loaderDialogs = std::make_unique<TLoaderDialogs>(*this);
}

// The default hooks replace THooks before it is destroyed; the transport is switched back only
// while the step record is still in use, so a transport set meanwhile stays.
TCtlRunner::~TCtlRunner() {
    m_p.c.SetHooks(DefaultDisplayHooks());
    if (m_p.c.Transport == m_sent.get())
        m_p.c.SetTransport(*m_transport);
}

// Flushed at once so each message appears when it happens rather than at exit.
void TCtlRunner::Say(const std::string& step, const std::string& text) {
    m_err << "klvctl: " << (m_linkName.empty() ? std::string() : m_linkName + ": ") << step << ": "
          << text << "\n";
    m_err.flush();
}

void TCtlRunner::ClearReported() {
    m_hooks->Reported.fill(false);
}

const std::array<bool, kChannelCount>& TCtlRunner::ReportedChannels() const {
    return m_hooks->Reported;
}

// m_reporting keeps a failure inside ReportInterrupt from starting another report, and m_request
// is set only during Run. Otherwise step and message are kept for the JSON that FinishJson adds.
int TCtlRunner::Fail(int code, const std::string& step, const std::string& message) {
    // A wait cut short by an interrupt is no failure of the module.
    if (m_signal != 0 && !m_reporting && m_request)
        return ReportInterrupt(*m_request);
    Say(step, message);
    m_failStep = step;
    m_failMessage = message;
    return code;
}

// Only the last object given is printed; FinishJson prints it after the command returns.
void TCtlRunner::EmitJson(std::string object) {
    m_json = std::move(object);
}

// On failure the exit_code, step and message fields are written as an object, its braces cut off
// with substr, and the interrupt fields from m_failJson appended. They are inserted before the
// last character of the command's object, which must therefore end with '}'; with no object they
// form one of their own, which then also names the link. {"link":"COM3"} becomes
// {"link":"COM3","exit_code":N,"step":...,"message":...}.
void TCtlRunner::FinishJson(const TCtlRequest& r, int code) {
    if (!r.Json)
        return;
    std::string text = m_json;
    if (code != ecSuccess) {
        TJsonWriter json;
        json.BeginObject();
        if (text.empty())
            json.String("link", m_linkName);
        json.Number("exit_code", code).String("step", m_failStep).String("message", m_failMessage);
        json.EndObject();
        std::string fields = json.Text().substr(1, json.Text().size() - 2);
        if (!m_failJson.empty())
            fields += "," + m_failJson;
        if (text.empty())
            text = "{" + fields + "}";
        else
            text.insert(text.size() - 1, "," + fields);
    }
    if (!text.empty())
        m_out << text << "\n";
    m_out.flush();
}

// Only the first call acts; later ones return at once. RequestStop makes the current and later
// waits end early, and a busy firmware loader is cancelled.
void TCtlRunner::Interrupt(int signal) {
    if (m_signal != 0)
        return;
    m_signal = signal;
    m_p.waits.RequestStop();
    // The download stops before its next line.
    if (m_loader && m_loader->LoaderBusy)
        m_loader->btnCancelClick();
    m_err << "klvctl: " << (m_linkName.empty() ? std::string() : m_linkName + ": ")
          << SignalName(signal)
          << ": stopping between two commands (a second signal ends klvctl at once)\n";
    m_err.flush();
}

// m_request lets Fail and OpenLink turn a wait cut short by a signal into ReportInterrupt; it is
// cleared before returning because it points at the caller's request.
int TCtlRunner::Run(const TCtlRequest& r) {
    if (r.Target)
        m_linkName = LinkName(*r.Target);
    m_request = &r;
    const int code = Dispatch(r);
    FinishJson(r, code);
    m_request = nullptr;
    return code;
}

// Each planned step removes one equal entry from the sent list, and a planned step with no such
// entry is not sent: sent {name, A0} against the plan {name, A0, A1, restart} gives not sent {A1,
// restart}. m_planned replaces PlannedSteps when a command has set it.
int TCtlRunner::ReportInterrupt(const TCtlRequest& r) {
    auto& c = m_p.c;
    m_reporting = true;
    // The read back needs its waits again.
    m_p.waits.ClearStop();
    const std::string op = CtlCommandName(r.Command);
    const std::string signal = SignalName(m_signal);
    const std::vector<std::string> sent = m_sent->Steps();
    std::vector<std::string> notSent;
    std::vector<std::string> left = sent;
    for (const auto& step : m_planned.empty() ? PlannedSteps(r) : m_planned) {
        const auto it = std::find(left.begin(), left.end(), step);
        if (it != left.end())
            left.erase(it);
        else
            notSent.push_back(step);
    }
    Say(op, "interrupted by " + signal + ", between two commands");
    m_failStep = op;
    m_failMessage = "interrupted by " + signal;
    m_failJson = "\"interrupted\":" + JsonQuote(signal) + ",\"sent\":" + JsonList(sent) +
                 ",\"not_sent\":" + JsonList(notSent);

    // A download that began and left the module in its boot loader is not read back, since the
    // module then has no complete firmware to answer with; otherwise the read below shows whether
    // the old firmware answers.
    if (r.Command == TCtlCommand::Firmware && m_firmwareStarted) {
        if (m_firmwareLeftInLoader) {
            Say(op, "the download stopped at " + std::to_string(m_firmwareProgress) +
                        " % of the file: the module waits in its boot loader without complete "
                        "firmware; run the same firmware command again to load the file");
            m_failJson += ",\"in_boot_loader\":true";
            return ecInterrupted;
        }
        Say(op, "no line of the file was sent; the module was restarted to look for its boot "
                "loader");
    } else if (sent.empty()) {
        // With nothing sent the module is as before, so no read back is tried.
        Say(op, "nothing that changes the module was sent");
        return ecInterrupted;
    } else {
        Say(op, "reached the module: " + Joined(sent));
        if (!notSent.empty())
            Say(op, "not sent: " + Joined(notSent));
    }

    // What the module holds now, as far as the link allows a read.
    bool readBack = false;
    // A read needs an open serial port or a network link; without either, read_back stays false.
    if (c.Flags.LinkOpen || c.Link.LinkKind == lkMac || c.Link.LinkKind == lkIp) {
        if (r.Command == TCtlCommand::Telegrams) {
            if (ReadTelegramTable(c, m_p.waits)) {
                readBack = true;
                if (r.Json) {
                    TJsonWriter json;
                    json.BeginObject().String("link", m_linkName);
                    TelegramsJson(json, c.Model.Telegrams);
                    json.EndObject();
                    EmitJson(json.Text());
                } else {
                    m_out << "Telegrams the module holds:\n" << TelegramWords(c.Model.Telegrams);
                    m_out.flush();
                }
            }
        } else if (r.Command == TCtlCommand::Net) {
            // The interface module is asked again, and its reply is awaited through the network
            // reply wait rather than the identification flag.
            c.Send(CmdReadInterfaceSettings());
            if (m_p.net.WaitNetReply(kMacConnectWaitMs)) {
                readBack = true;
                const TEthernetSettings& now = c.Model.Ethernet;
                if (r.Json) {
                    TJsonWriter json;
                    json.BeginObject().String("link", m_linkName).BeginObject("reported");
                    InterfaceSettingsJson(json, now).EndObject().EndObject();
                    EmitJson(json.Text());
                } else {
                    m_out << "The interface module reports: DHCP " << (now.Dhcp ? "on" : "off")
                          << ", IP " << AddressText(now.Ip) << ", mask " << AddressText(now.NetMask)
                          << ", gateway " << AddressText(now.Gateway) << ", RTU target IP "
                          << AddressText(now.TargetIp) << "\n";
                    m_out.flush();
                }
            }
        } else {
            // Other commands read the whole module and print it as the command itself would.
            ReadModule(c);
            if (AwaitRead()) {
                readBack = true;
                PrintModule(r);
            }
        }
    }
    m_failJson += std::string(",\"read_back\":") + (readBack ? "true" : "false");
    if (r.Command == TCtlCommand::Firmware) {
        Say(op, readBack ? "the module answers with its firmware as before"
                         : "the module does not answer: it may wait in its boot loader; run the "
                           "same firmware command again to load the file");
        return ecInterrupted;
    }
    // The advice to run the command again is added only when some planned step was not sent.
    const std::string finish =
        notSent.empty() ? std::string() : "; run the same " + op + " command again to finish";
    if (readBack)
        Say(op, "the module now holds what is printed on standard output" + finish);
    else
        Say(op, "the module did not answer the read: what it holds is not known" + finish);
    return ecInterrupted;
}

// A command without its own case here fails as refused with "not available".
int TCtlRunner::Dispatch(const TCtlRequest& r) {
    switch (r.Command) {
    case TCtlCommand::Scan:
        return Scan(r);
    case TCtlCommand::Read:
        return Read(r);
    case TCtlCommand::Clear:
        return Clear(r);
    case TCtlCommand::Watchdog:
        return Watchdog(r);
    case TCtlCommand::Telegrams:
        return Telegrams(r);
    case TCtlCommand::Firmware:
        return Firmware(r);
    case TCtlCommand::Net:
        return Net(r);
    case TCtlCommand::Write:
        return Write(r);
    case TCtlCommand::Diff: {
        const int code = RunDiff(*this, r);
        return Interrupted() ? ReportInterrupt(r) : code;
    }
    case TCtlCommand::Apply: {
        const int code = RunApply(*this, r);
        return Interrupted() ? ReportInterrupt(r) : code;
    }
    case TCtlCommand::Batch: // the program runs it: it needs a thread per module
    case TCtlCommand::Report:
    case TCtlCommand::Doctor: // run by the program on its own probe
    case TCtlCommand::None:
        break;
    }
    return Fail(ecRefused, "command", "not available");
}

// ------------------------------------------------------------ link and reads

int TCtlRunner::OpenLink(const TLinkTarget& link, bool needAnswer) {
    auto& c = m_p.c;
    // Cleared first so only an identification that answers this open counts.
    c.EditFlags().ModuleIdentified = false;
    if (link.Kind == lkNone)
        return Fail(ecRefused, "open", "no link");
    // The step record counts reads; a MAC connect that found a module sends one, so an unchanged
    // count means no module answered.
    const int readsBefore = m_sent->Reads();
    m_p.links.Open(link);
    if (link.Kind == lkSerial && !c.Flags.LinkOpen) {
        // ComDevice maps the COM number to a device; an empty name means no device has that
        // number.
        const std::string device = m_p.ComDevice ? m_p.ComDevice(link.ComPort) : "";
        return Fail(ecNoAnswer, "open",
                    device.empty() ? "no such serial port (--com N=DEVICE names one)"
                                   : "the serial port " + device + " cannot be opened");
    }
    // A network connect waits for the module itself; when it found none (no
    // read went out, or the IP link was dropped) there is nothing to wait for.
    const bool connectFailed = (link.Kind == lkMac && m_sent->Reads() == readsBefore) ||
                               (link.Kind == lkIp && c.Link.LinkKind == lkNone);
    if (!c.Flags.ModuleIdentified && !connectFailed)
        m_p.waits.WaitForFlag(kAnswerWaitMs, c.Flags.ModuleIdentified);
    if (Interrupted() && m_request)
        return ReportInterrupt(*m_request);
    // With needAnswer false, as for firmware, a silent module is no failure and the caller checks
    // ModuleIdentified itself.
    if (!c.Flags.ModuleIdentified && needAnswer)
        return Fail(ecNoAnswer, "read", "no answer from the module");
    return ecSuccess;
}

// The flag is cleared before the wait, so only an identification arriving within kAnswerWaitMs
// counts; the caller must have sent the read or restart before.
bool TCtlRunner::AwaitRead() {
    auto& c = m_p.c;
    c.EditFlags().ModuleIdentified = false;
    m_p.waits.WaitForFlag(kAnswerWaitMs, c.Flags.ModuleIdentified);
    return c.Flags.ModuleIdentified;
}

// extraJson holds bare fields that are spliced in before the object's closing brace, such as
// "verified":true.
void TCtlRunner::PrintModule(const TCtlRequest& r, const std::string& extraJson) {
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject();
        ModuleJson(json, m_linkName, m_p.c.Model);
        json.EndObject();
        std::string text = json.Text();
        if (!extraJson.empty())
            text.insert(text.size() - 1, "," + extraJson);
        EmitJson(std::move(text));
    } else {
        m_out << ModuleWords(m_linkName, m_p.c.Model);
    }
    m_out.flush();
}

// ------------------------------------------------------------ scan

int TCtlRunner::Scan(const TCtlRequest& r) {
    auto& c = m_p.c;
    // ScanLinks tries COM numbers up to kMaxComPort; each COM entry carries its device name when
    // ComDevice is set.
    m_p.links.ComPortLimit = kMaxComPort;
    m_p.links.ScanLinks();
    std::vector<TScanEntry> com, mac;
    for (const int n : c.Link.ComPorts)
        com.push_back(
            {"COM" + std::to_string(n), m_p.ComDevice ? m_p.ComDevice(n) : std::string()});
    // The answers as the MAC submenu lists them: in list order, the first of
    // them.
    for (const auto& module : c.Link.Discovered) {
        // At most kMaxMenuEntries answers are listed; an answer whose MAC has no menu text is
        // skipped and does not count toward the limit.
        if (mac.size() >= static_cast<std::size_t>(kMaxMenuEntries))
            break;
        const auto menu = MacToMenuText(module.MacText);
        if (!menu)
            continue;
        mac.push_back({"mac:" + *menu, module.AnsweredFrom});
    }
    // The blocked COM ports come from the parts when they provide a function for them; otherwise
    // the list is empty.
    const std::vector<TScanEntry> blocked =
        m_p.BlockedComPorts ? m_p.BlockedComPorts() : std::vector<TScanEntry>();
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject();
        ScanJson(json, com, mac, blocked);
        json.EndObject();
        EmitJson(json.Text());
    } else {
        m_out << ScanWords(com, mac, blocked);
    }
    m_out.flush();
    return ecSuccess;
}

// ------------------------------------------------------------ read

int TCtlRunner::Read(const TCtlRequest& r) {
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;
    // The module is printed before the save, so a failed save still leaves the read on standard
    // output.
    PrintModule(r);
    if (r.SaveFile.empty())
        return ecSuccess;
    const auto& m = m_p.c.Model;
    // The record as "Speichern" builds it, with the channels the module
    // holds and the wiring tab's labels for its output kind.
    TSaveRequest save{m, m.ModuleChannels,
                      WiringLabels(m, MakeDefaultWireLabels(m.Identity.OutputKind, *m_p.c.Tr)),
                      TerminalNames(m.Identity.OutputKind)};
    FixChannel0Mode(save.Channels);
    std::vector<std::string> lossy;
    TConfigFileRec rec = BuildConfigRecord(save, *m_p.c.Tr, lossy);
    // The record's file name is the path's file name converted with Utf8ToAnsi and cut to
    // kConfigFileNameCapacity bytes.
    rec.FileName = Utf8ToAnsi(FileNameOf(r.SaveFile)).substr(0, kConfigFileNameCapacity);
    const TStoreOutcome written = WriteStoreFile(m_p.fs, r.SaveFile, EncodeConfigFile(rec));
    // The reason is appended only when WriteStoreFile gives one.
    if (written.Failed())
        return Fail(ecFileError, "save",
                    "cannot write " + r.SaveFile +
                        (written.Reason.empty() ? std::string() : ": " + written.Reason));
    return ecSuccess;
}

int TCtlRunner::Write(const TCtlRequest& r) {
    auto& c = m_p.c;
    // The file first: a file that is no configuration must not reach the
    // module.
    const auto content = m_p.fs.ReadAll(r.File);
    if (!content)
        return Fail(ecFileError, "write", "cannot read " + r.File);
    const auto rec = DecodeConfigFile(*content);
    if (!rec)
        return Fail(ecFileError, "write",
                    r.File + " is not a configuration file (" + std::to_string(kConfigFileSize) +
                        " bytes)");
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;

    // As "Laden" puts the file into the editor; the interval list shows the
    // file's interval, so that channel 1 goes out as the file holds it.
    TNoFileDialogs dialogs;
    // TNoFileDialogs and a function returning an empty text let LoadConfigFile run without asking
    // anything; files it reports as unread are named on the error stream.
    TConfigFiles files(c, m_p.fs, dialogs, [] { return std::string(); });
    files.OnReport = [this](const TFileReport& report) {
        for (const auto& f : report.Failures)
            m_err << "klvctl: " << m_linkName << ": write: " << f.Path << ": not read\n";
    };
    files.LoadConfigFile(r.File);
    // The interval goes out as the file holds it; one outside the list
    // leaves the list at the module's, as the window shows it after the read.
    const auto inList = [](std::uint8_t i) { return i < kAutoMsgIntervals.size(); };
    // An interval index is in the list when it is below kAutoMsgIntervals.size(): the file's index
    // wins, then the module's, and 0 when neither is.
    const std::uint8_t fileInterval = c.Model.Channels[1].Extra();
    const std::uint8_t moduleInterval = c.Model.ModuleChannels[1].Extra();
    // The name is --name when given, otherwise the name the file holds.
    const TWriteRequest write{r.Name.value_or(ConfigNameText(*rec)), c.Model.Channels,
                              inList(fileInterval)     ? fileInterval
                              : inList(moduleInterval) ? moduleInterval
                                                       : 0};
    WriteConfiguration(c, m_p.waits, write);
    if (Interrupted())
        return ReportInterrupt(r);
    // Reported is cleared so the verify counts only channels that answer after the restart.
    m_hooks->Reported.fill(false);
    if (!AwaitRead())
        return Fail(ecNoAnswer, "write", "no answer from the module after its restart");
    if (!r.Verify) {
        PrintModule(r);
        return ecSuccess;
    }
    // What a module that took the file reports: the record as the write
    // sends it, normalised as a received record is.
    TChannelBlock expected = rec->Channels;
    // A channel-0 mode value at or above kAutoMsgModeCount is expected back as amStandard, as a
    // received record is normalised.
    if (expected[0].Extra() >= kAutoMsgModeCount)
        expected[0].Extra() = amStandard;
    for (int i = 0; i < kChannelCount; ++i)
        NormaliseChannelRec(expected[static_cast<std::size_t>(i)], i);
    std::vector<std::string> diff = ChannelDifferences(expected, c.Model.ModuleChannels);
    // A channel that did not report counts as a difference even when the model holds matching
    // values for it.
    for (int i = 0; i < kChannelCount; ++i)
        if (!m_hooks->Reported[static_cast<std::size_t>(i)])
            diff.push_back("A" + std::to_string(i) + ": the module did not report it");
    // The verified field goes into the JSON only; plain output prints the module, then the
    // differences on the error stream.
    PrintModule(r, r.Json ? std::string("\"verified\":") + (diff.empty() ? "true" : "false")
                          : std::string());
    for (const auto& d : diff)
        m_err << "klvctl: " << m_linkName << ": verify: " << d << "\n";
    if (!diff.empty())
        return Fail(ecMismatch, "verify",
                    std::to_string(diff.size()) + " channel(s) differ from " + r.File);
    if (!r.Json)
        m_out << "Verified: the module's channels equal " << r.File << "\n";
    return ecSuccess;
}

// ------------------------------------------------------------ clear

int TCtlRunner::Clear(const TCtlRequest& r) {
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;
    auto& c = m_p.c;
    TModuleResetRequest clear;
    // SendKey is always set; the key goes as the request gives it, "AA0" unless changed.
    clear.KeyText = r.Key;
    clear.SendKey = true;
    clear.KeyOnly = r.KeyOnly;
    ClearModule(c, m_p.waits, clear);
    if (Interrupted())
        return ReportInterrupt(r);
    if (!AwaitRead())
        return Fail(ecNoAnswer, "clear", "no answer from the module after its restart");
    PrintModule(r);
    // With KeyOnly the channels and watchdog are not checked, since only the variant key was sent.
    if (!r.KeyOnly) {
        // A cleared module holds the default channels and no watchdog.
        const auto diff = ChannelDifferences(DefaultChannelBlock(), c.Model.ModuleChannels);
        for (const auto& d : diff)
            m_err << "klvctl: " << m_linkName << ": clear: " << d << "\n";
        if (!diff.empty())
            return Fail(ecMismatch, "clear",
                        "the module still holds channels that are not cleared");
        if (c.Model.Watchdog.WatchdogTime != 0)
            return Fail(ecMismatch, "clear", "the module's watchdog is still on");
    }
    return ecSuccess;
}

// ------------------------------------------------------------ watchdog

int TCtlRunner::Watchdog(const TCtlRequest& r) {
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;
    auto& c = m_p.c;
    // The feature comes from the identification, so it is checked after OpenLink.
    if (!c.Model.Features.ffWatchdog)
        return Fail(ecFailed, "watchdog",
                    "the module's firmware (" + std::to_string(c.Model.Identity.FirmwareNumber) +
                        ") has no communication watchdog");
    // The ping flag is the network links' choice; the serial link sends the
    // module's flag back unchanged.
    const bool network = c.Link.LinkKind == lkMac || c.Link.LinkKind == lkIp;
    // The time is cast to uint8_t; ParseWatchdogTime keeps it at 200 tenths or less.
    const TWatchdogSetting sent{static_cast<std::uint8_t>(r.WatchdogTenths), r.WatchdogOutputs,
                                network ? r.WatchdogPing : c.Model.Watchdog.WatchdogPing};
    SetWatchdog(c, sent);
    // Not acknowledged: read the module again and compare.
    m_p.waits.DelayPumping(kWriteStepMs);
    if (Interrupted())
        return ReportInterrupt(r);
    ReadModule(c);
    if (!AwaitRead())
        return Fail(ecNoAnswer, "watchdog", "no answer from the module after the setting");
    PrintModule(r);
    const TWatchdogSetting& held = c.Model.Watchdog;
    // With time 0 the watchdog is off and outputs and ping are not compared; sending 25 tenths
    // with outputs 0x81 when the module then holds 25 tenths with 0x01 is a mismatch.
    const bool same = held.WatchdogTime == sent.WatchdogTime &&
                      (sent.WatchdogTime == 0 || (held.WatchdogOutputs == sent.WatchdogOutputs &&
                                                  held.WatchdogPing == sent.WatchdogPing));
    if (!same)
        return Fail(ecMismatch, "watchdog",
                    "the module holds " + WatchdogWords(held) + ", sent " + WatchdogWords(sent));
    return ecSuccess;
}

// ------------------------------------------------------------ telegrams

int TCtlRunner::Telegrams(const TCtlRequest& r) {
    auto& c = m_p.c;
    std::optional<TTelegramTable> table;
    if (r.TelegramsWrite) {
        // The file first: a bad file must not leave the module half written.
        const auto content = m_p.fs.ReadAll(r.File);
        if (!content)
            return Fail(ecFileError, "telegrams", "cannot read " + r.File);
        table = DecodeTelegramTable(*content);
        if (!table)
            return Fail(ecFileError, "telegrams",
                        r.File + " is not a telegram file (" + std::to_string(kTelegramTableSize) +
                            " bytes, the layout of emsg.bin)");
    }
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;
    // Checked after OpenLink, since the features come from the identification; a table to write
    // was decoded before.
    if (!c.Model.Features.ffTelegrams)
        return Fail(ecFailed, "telegrams",
                    "the module has no data telegrams (interface kind '" +
                        std::string(1, c.Model.Identity.InterfaceKind) + "')");
    if (r.TelegramsWrite) {
        SendTelegramTable(c, m_p.waits, *table);
        if (Interrupted())
            return ReportInterrupt(r);
    } else {
        // The read fills the model's telegram table, which is then written whole to the file with
        // WriteAtomic; a non-empty reason is a failure.
        if (!ReadTelegramTable(c, m_p.waits))
            return Fail(ecNoAnswer, "telegrams", "no answer for a telegram half");
        if (const std::string why =
                m_p.fs.WriteAtomic(r.File, EncodeTelegramTable(c.Model.Telegrams));
            !why.empty())
            return Fail(ecFileError, "telegrams", "cannot write " + r.File + ": " + why);
    }
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject()
            .String("link", m_linkName)
            .String("direction", r.TelegramsWrite ? "write" : "read")
            .String("file", r.File);
        TelegramsJson(json, c.Model.Telegrams);
        json.EndObject();
        EmitJson(json.Text());
    } else {
        m_out << (r.TelegramsWrite ? "Telegrams sent to " : "Telegrams read from ") << m_linkName
              << (r.TelegramsWrite ? " from " : " into ") << r.File << ":\n"
              << TelegramWords(c.Model.Telegrams);
    }
    m_out.flush();
    return ecSuccess;
}

// ------------------------------------------------------------ firmware

void TCtlRunner::LoaderSerialBytes(std::string_view bytes) {
    // Serial bytes reach the loader only while a download runs; otherwise they are dropped.
    if (m_loader)
        m_loader->SerialBytesArrived(bytes);
}

void TCtlRunner::ShowProgress() {
    // Redrawn only when the percentage changes; "\r" returns to the start of the line so each bar
    // overwrites the last.
    if (!ProgressBar || !m_loader || !m_loader->LoaderBusy)
        return;
    const int p = m_loader->View().Progress;
    if (p == m_lastProgress)
        return;
    m_lastProgress = p;
    const int filled = p * kProgressWidth / 100;
    m_err << "\r" << m_linkName << " firmware ["
          << std::string(static_cast<std::size_t>(filled), '#')
          << std::string(static_cast<std::size_t>(kProgressWidth - filled), '.') << "] " << p
          << "%";
    m_err.flush();
}

void TCtlRunner::RunLoaderDialog(const std::string& loaderPortName) {
    auto& loader = *m_loader;
    IClock& clock = m_p.waits.Clock();
    loader.FormCreate(loaderPortName);
    loader.FormShow();
    m_searchGivenUp = false;
    // The guard cancels the loader when it is still searching for the boot loader after
    // kBootSearchLimitMs and marks the search given up; it stops its own timer on its first run,
    // so it acts once.
    const IClock::TimerId guard = clock.CreateTimer([this, &loader, &clock, &guard] {
        clock.StopTimer(guard);
        if (loader.LoaderBusy && loader.View().lblInfo == m_p.c.T("Searching for bootloader.")) {
            m_searchGivenUp = true;
            loader.btnCancelClick();
        }
    });
    clock.StartTimer(guard, kBootSearchLimitMs, true);
    // An interrupt during the hand-over sends nothing more.
    if (loader.LoaderLinkReady && !Interrupted()) {
        // m_firmwareStarted tells ReportInterrupt that the download was begun.
        m_firmwareStarted = true;
        loader.Programing(m_firmwarePath);
    }
    clock.StopTimer(guard);
    // A bar was drawn once m_lastProgress left -1, so its line is ended.
    if (ProgressBar && m_lastProgress >= 0)
        m_err << "\n";
    loader.FormClose();
}

int TCtlRunner::Firmware(const TCtlRequest& r) {
    auto& c = m_p.c;
    // The file first, checked whole: a bad file must not leave the module
    // waiting in its boot loader.
    int code = ecSuccess;
    std::ostringstream fileError;
    // ReadFirmwareFile writes its complaint to fileError and sets code; the "klvctl: firmware: "
    // prefix and trailing newlines are removed so Fail can print the message under its own prefix.
    const auto check = ReadFirmwareFile(m_p.fs, r.File, fileError, code);
    if (!check) {
        // "klvctl: firmware: FILE line 3: ...": the step and the message.
        std::string message = fileError.str();
        const std::string head = "klvctl: firmware: ";
        if (message.rfind(head, 0) == 0)
            message.erase(0, head.size());
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        return Fail(code, "firmware", message);
    }
    // The content is read again to give the loader its one-file system.
    const auto content = m_p.fs.ReadAll(r.File);
    if (!content)
        return Fail(ecFileError, "firmware", "cannot read " + r.File);
    const std::vector<std::string>& lines = check->Lines;
    // The summary is printed for text output only; the JSON carries the file and its line count
    // instead.
    if (!r.Json)
        PrintFirmwareSummary(r.File, check->Summary, m_out);

    // A module whose firmware does not answer may still have its boot
    // loader (a download cut off leaves it there): the download goes on
    // without the read, and the loader asks for the boot loader first.
    if (const int rc = OpenLink(*r.Target, false); rc != ecSuccess)
        return rc;
    if (!c.Flags.ModuleIdentified) {
        if (r.Target->Kind == lkSerial && !c.Flags.LinkOpen)
            return Fail(ecNoAnswer, "open", "the serial port cannot be opened");
        m_err << "klvctl: " << m_linkName
              << ": read: no answer from the module; looking for its boot loader\n";
        if (r.Target->Kind == lkIp) {
            // The failed connection dropped the address; the download needs it.
            c.EditLink().PeerIp = r.Target->Ip;
            c.EditLink().PeerPort = c.Net.IpPort;
            c.EditLink().LinkKind = lkIp;
        }
    }

    m_firmwarePath = r.File;
    m_firmwareFs = std::make_unique<TOneFileSystem>(r.File, *content);
    // A loader is made for each download and reset after it; network loader replies are routed to
    // it only while it exists.
    m_loader = std::make_unique<TFirmwareLoader>(c, m_p.waits.Clock(), m_p.loaderSerial,
                                                 *m_loaderDialogs, *m_firmwareFs);
    m_p.net.OnLoaderReply = [this](std::string_view reply) { m_loader->NetworkReply(reply); };
    m_lastProgress = -1;
    ModulProgDLClick(c, m_p.waits, m_p.serial, *this);
    m_p.net.OnLoaderReply = nullptr;

    // Success is judged by the loader's info text equalling the translated "All OK !".
    const bool ok = m_loader->View().lblInfo == c.T("All OK !");
    const std::string info = m_loader->View().lblInfo;
    const bool linkReady = m_loader->LoaderLinkReady;
    // Copied before the loader is reset because ReportInterrupt reads them.
    const bool inBootLoader = m_loader->LeftInBootLoader();
    m_firmwareLeftInLoader = inBootLoader;
    m_firmwareProgress = m_loader->View().Progress;
    m_loader.reset();
    for (const auto& m : m_loaderDialogs->Messages)
        m_err << "klvctl: " << m_linkName << ": firmware: " << m << "\n";
    m_loaderDialogs->Messages.clear();
    // An interrupt is reported first, then the link, the boot loader search and the result, so the
    // first of these that failed decides the exit code.
    if (Interrupted())
        return ReportInterrupt(r);
    if (inBootLoader)
        m_err << "klvctl: " << m_linkName
              << ": firmware: the module waits in its boot loader without complete firmware; "
                 "run the same command again to load the file\n";
    if (!linkReady)
        return Fail(ecNoAnswer, "firmware", "the link cannot be opened for the download");
    if (m_searchGivenUp)
        return Fail(ecNoAnswer, "firmware", "the boot loader did not answer");
    if (!ok)
        return Fail(ecFailed, "firmware", info.empty() ? "the download did not end" : info);

    // The menu entry ends with a restart whose read the restarting module
    // does not hear; read again once it is back, as after a write.
    m_p.waits.DelayPumping(kWriteSettleMs);
    ReadModule(c);
    if (!AwaitRead())
        return Fail(ecNoAnswer, "firmware",
                    "download complete, but no answer from the module after its restart");
    if (r.Json) {
        PrintModule(r, "\"firmware_file\":" + JsonQuote(r.File) +
                           ",\"lines\":" + std::to_string(lines.size()));
    } else {
        m_out << "Firmware " << r.File << " loaded (" << lines.size() << " lines).\n";
        PrintModule(r);
    }
    return ecSuccess;
}

// ------------------------------------------------------------ net

int TCtlRunner::Net(const TCtlRequest& r) {
    auto& c = m_p.c;
    const TNetRequest& n = r.Net;
    std::string password;
    if (!n.PasswordFile.empty()) {
        const auto content = m_p.fs.ReadAll(n.PasswordFile);
        if (!content)
            return Fail(ecFileError, "net", "cannot read the password file " + n.PasswordFile);
        // Only the first line is the password; the length is counted in bytes after Utf8ToAnsi, so
        // 1 to 16 bytes pass.
        password = FirstLine(*content);
        if (password.empty() || Utf8ToAnsi(password).size() > kInterfaceTextMax)
            return Fail(ecFileError, "net",
                        "the password file must hold a password of 1 to 16 characters on its "
                        "first line");
    }
    if (const int rc = OpenLink(*r.Target); rc != ecSuccess)
        return rc;
    if (!m_hooks->InterfaceReported)
        return Fail(ecNoAnswer, "net", "the interface module did not report its settings");

    // The addresses given over those the interface module reported; user
    // and password go first, then DHCP and the addresses.
    TEthernetSettings eth = c.Model.Ethernet;
    // Each given address replaces the reported one; addresses not given go out as the interface
    // module reported them.
    for (const auto& [given, held] :
         {std::pair{&n.Ip, &eth.Ip}, std::pair{&n.NetMask, &eth.NetMask},
          std::pair{&n.Gateway, &eth.Gateway}, std::pair{&n.TargetIp, &eth.TargetIp}})
        if (*given)
            *held = **given;
    const bool sendAddresses = n.Ip || n.NetMask || n.Gateway || n.TargetIp || n.Dhcp;
    // Compared as text, so Ip {1,2,3,4} with TargetIp {1,2,3,4} is refused before anything is
    // sent.
    if (sendAddresses && AddressText(eth.Ip) == AddressText(eth.TargetIp))
        return Fail(ecRefused, "net",
                    "the IP address and the RTU target IP must differ (both " +
                        AddressText(eth.Ip) + ")");
    if (n.User) {
        m_settings.SendUser(*n.User);
        m_p.waits.DelayPumping(kWriteStepMs);
    }
    if (!password.empty() && !Interrupted()) {
        // The password is skipped when a signal came during the user step.
        m_settings.SendPassword(password);
        m_p.waits.DelayPumping(kWriteStepMs);
    }
    // The password's characters are overwritten with zeros once they have been handed on.
    password.assign(password.size(), '\0');
    if (Interrupted())
        return ReportInterrupt(r);
    if (sendAddresses) {
        // DHCP keeps the reported value unless the request sets it; SendAddresses may refuse the
        // settings and give its reason.
        eth.Dhcp = n.Dhcp.value_or(eth.Dhcp);
        if (const std::string refused = m_settings.SendAddresses(eth); !refused.empty())
            return Fail(ecRefused, "net", refused);
        m_p.waits.DelayPumping(kWriteStepMs);
        if (Interrupted())
            return ReportInterrupt(r);
    }

    // Nothing is acknowledged: ask the interface module what it holds now.
    c.Send(CmdReadInterfaceSettings());
    // No answer is still success; the output then says the interface module did not report again.
    const bool answered = m_p.net.WaitNetReply(kMacConnectWaitMs);
    const TEthernetSettings& now = c.Model.Ethernet;
    if (r.Json) {
        TJsonWriter json;
        json.BeginObject().String("link", m_linkName).BeginArray("sent");
        if (sendAddresses)
            json.String({}, "addresses");
        if (n.User)
            json.String({}, "user");
        if (!n.PasswordFile.empty())
            json.String({}, "password");
        json.EndArray();
        json.BeginObject("reported").Bool("answered", answered);
        InterfaceSettingsJson(json, now).EndObject().EndObject();
        EmitJson(json.Text());
    } else {
        m_out << "Interface settings sent to " << m_linkName << ":";
        if (sendAddresses)
            m_out << " addresses";
        if (n.User)
            m_out << " user";
        if (!n.PasswordFile.empty())
            m_out << " password";
        m_out << "\n";
        if (answered)
            m_out << "The interface module reports: DHCP " << (now.Dhcp ? "on" : "off") << ", IP "
                  << AddressText(now.Ip) << ", mask " << AddressText(now.NetMask) << ", gateway "
                  << AddressText(now.Gateway) << ", RTU target IP " << AddressText(now.TargetIp)
                  << "\n";
        else
            m_out << "The interface module did not report its settings again.\n";
    }
    m_out.flush();
    return ecSuccess;
}

} // namespace klv::ctl
