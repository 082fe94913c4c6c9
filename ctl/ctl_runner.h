// klvctl's operations: each opens the link as the link menu would, waits for
// the module to identify itself, runs the configurator's own sequence and
// says on standard output what the module holds afterwards. Failures go to
// standard error naming the link and the step, and end in an exit code
// (ctl/exit_codes.h).
//
//   open link ─> read (S reply) ─> sequence (write, clear, d, t/T, loader, c/a/p)
//                                   └─> restart and read again where the
//                                       sequence ends so, then compare
//
// Plain C++ against the ports: the program wires it to the Qt channels and
// the event-loop clock.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "ctl/ctl_args.h"
#include "ctl/module_words.h"
#include "ctl/sent_steps.h"
#include "editing/interface_settings.h"
#include "loader/firmware_loader.h"
#include "protocol/link_selection.h"

namespace klv::ctl {

// How long a module gets to identify itself after a read was sent: the
// configurator's retry period.
inline constexpr int kAnswerWaitMs = 5000;
// The boot loader must answer the search within this time; the dialog
// searches until the person cancels, a script cannot.
inline constexpr int kBootSearchLimitMs = 20000;

struct TCtlParts {
    TConfigurator& c;
    TWaits& waits;
    Tnet& net;
    TLinkSelection& links;
    ISerialPort& serial;
    ILoaderSerialPort& loaderSerial;
    IFileSystem& fs;
    // The device behind COM n, for the scan's list; empty when unknown.
    std::function<std::string(int)> ComDevice;
    // The COM ports that have a device this user cannot use, each with the
    // reason and the fix (see link/serial_access.h).
    std::function<std::vector<TScanEntry>()> BlockedComPorts;
};

class TCtlRunner final : public ILoaderDialogRunner {
  public:
    TCtlRunner(TCtlParts parts, std::ostream& out, std::ostream& err);
    ~TCtlRunner() override;

    // Runs the request; with --json, standard output gets one JSON object
    // whatever the outcome (a failure adds exit_code, step and message).
    int Run(const TCtlRequest& request);

    // The first SIGINT or SIGTERM, handed over by the event loop: the
    // operation stops at its next point between two commands, says which
    // steps reached the module, reads back what the module then holds and
    // ends with ecInterrupted. Nothing more is sent after it but that read.
    void Interrupt(int signal);
    bool Interrupted() const { return m_signal != 0; }

    // Bytes from the loader's own serial port.
    void LoaderSerialBytes(std::string_view bytes);
    // Called before every pump: draws the firmware progress bar.
    void ShowProgress();
    // Standard error is a terminal: the firmware download shows a bar.
    bool ProgressBar = false;

    void RunLoaderDialog(const std::string& loaderPortName) override;

    // What every operation uses (a new command is a function in
    // ctl_runner.cpp on these and a case in Run):
    // opens the link and waits for the module's read; an exit code.
    int OpenLink(const TLinkTarget& link, bool needAnswer = true);
    // Waits for the answer to the read a sequence has just sent.
    bool AwaitRead();
    // Names the link and the step on standard error; returns code.
    int Fail(int code, const std::string& step, const std::string& message);
    void PrintModule(const TCtlRequest& r, const std::string& extraJson = {});
    const TCtlParts& Parts() const { return m_p; }
    std::ostream& Out() { return m_out; }

  private:
    class THooks;
    class TLoaderDialogs;

    int Scan(const TCtlRequest& r);
    int Read(const TCtlRequest& r);
    int Write(const TCtlRequest& r);
    int Clear(const TCtlRequest& r);
    int Watchdog(const TCtlRequest& r);
    int Telegrams(const TCtlRequest& r);
    int Firmware(const TCtlRequest& r);
    int Net(const TCtlRequest& r);
    int Dispatch(const TCtlRequest& r);
    // After an interrupt: the report, the read back, ecInterrupted.
    int ReportInterrupt(const TCtlRequest& r);
    void Say(const std::string& step, const std::string& text);
    // With --json the object is kept and printed at the end of Run.
    void EmitJson(std::string object);
    void FinishJson(const TCtlRequest& r, int code);

    TCtlParts m_p;
    std::unique_ptr<TSentSteps> m_sent;
    ITransportPort* m_transport = nullptr; // the link's own, under m_sent
    const TCtlRequest* m_request = nullptr;
    int m_signal = 0;
    bool m_reporting = false;
    // What the firmware download had reached when it was interrupted.
    bool m_firmwareStarted = false;
    bool m_firmwareLeftInLoader = false;
    int m_firmwareProgress = 0;
    std::string m_json;     // the object --json prints
    std::string m_failStep; // the last failure, for --json
    std::string m_failMessage;
    std::string m_failJson; // more members of a failure's object
    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_linkName;
    std::unique_ptr<THooks> m_hooks;
    TInterfaceSettings m_settings;
    std::unique_ptr<TLoaderDialogs> m_loaderDialogs;
    std::unique_ptr<IFileSystem> m_firmwareFs;
    std::unique_ptr<TFirmwareLoader> m_loader;
    std::string m_firmwarePath;
    bool m_searchGivenUp = false;
    int m_lastProgress = -1;
};

} // namespace klv::ctl
