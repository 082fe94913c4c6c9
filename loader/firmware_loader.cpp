/*
 * Runs the firmware download dialog. FormCreate loads the saved keys and checks the HEX file, and
 * FormShow opens the link. btnUpdateClick leads to Programing: it checks the file again, finds the
 * boot loader by probing or by a restart and search, and then Transfer sends the checked lines one
 * at a time through Communication, each waiting for one answer byte. Replies come in through
 * NetworkReply and SerialBytesArrived while the waits pump the clock on the one shared timer
 * m_delay250. LoaderCancel, set by Cancel, by Search or on closing, ends every loop.
 * ModulProgDLClick is the menu entry around the dialog.
 */
#include "loader/firmware_loader.h"

#include "protocol/messages.h"
#include "protocol/sequences.h"

namespace klv {

// CR, LF and CRLF each end a line; a blank line between terminators is kept, and a last line
// without one is kept. Example: "a\r\nb\n\nc" gives "a", "b", "", "c".
std::vector<std::string> SplitFirmwareLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const char ch = content[i];
        if (ch == '\r' || ch == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            if (ch == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < content.size())
        lines.emplace_back(content.substr(start));
    return lines;
}

// Both kinds of slash separate folders; a path without either is returned whole.
std::string FileNamePart(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

TFirmwareLoader::TFirmwareLoader(TConfigurator& c, IClock& clock, ILoaderSerialPort& serial,
                                 ILoaderDialogs& dialogs, IFileSystem& fs, std::string programDir,
                                 std::string firmwareDir)
    : m_c(c), m_clock(clock), m_serial(serial), m_dialogs(dialogs), m_fs(fs),
      m_programDir(std::move(programDir)), m_firmwareDir(std::move(firmwareDir)) {
    m_delay250 = m_clock.CreateTimer([this] { delay250Timer(); });
}

TFirmwareLoader::~TFirmwareLoader() {
    // The timer's handler captures this, so it must not fire after the loader is gone.
    m_clock.StopTimer(m_delay250);
}

void TFirmwareLoader::delay250Timer() {
    m_clock.StopTimer(m_delay250);
    m_delayFired = true;
}

void TFirmwareLoader::Info(std::string_view id, TColor color) {
    m_view.lblInfo = m_c.T(id);
    m_view.lblInfoColor = color;
}

// An empty result means the link can carry a download; a serial link always passes here, because
// opening the port is left to FormShow.
std::string LoaderLinkProblem(const TConfigurator& c) {
    const TLinkState& link = c.Link;
    switch (link.LinkKind) {
    case lkSerial:
        return {};
    case lkMac:
        // After the start-up discovery the link is "MAC" with no module
        // chosen: a download would go to every module on the segment.
        if (!link.MacPrefix.empty())
            return {};
        break;
    case lkIp:
        if (!link.PeerIp.empty())
            return {};
        return c.T("The module cannot be reached: the last IP connection found no module. A "
                   "module waiting in its boot loader does not answer by IP; choose it by its "
                   "MAC address in the menu Connection.");
    case lkNone:
        break;
    }
    // Reached for lkNone and for a MAC link with no module prefix.
    return c.T("No link is chosen: choose the module's COM port, MAC or IP address in the menu "
               "Connection, then open Firmware Update again.");
}

namespace {

// Joins two texts on separate lines, with no stray newline when either is empty.
std::string Lines(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + "\n" + b;
}

} // namespace

// ------------------------------------------------------------ dialog life

void TFirmwareLoader::FormCreate(const std::string& loaderPortName) {
    // All state is reset, so one loader object can serve each opening of the dialog.
    LoaderCancel = false;
    LoaderBusy = false;
    LoaderLinkReady = false;
    EndAcknowledged = false;
    LoaderPortName = loaderPortName;
    m_view = TLoaderView{};
    m_check.reset();
    m_leftInBootLoader = false;
    m_sendFailed = false;
    m_setup = ReadLoaderKeys(m_fs, m_programDir, m_firmwareDir);
    m_view.edFile = FileNamePart(m_setup.File);
    // A firmware file is a regular file; the folder alone is not one.
    FirmwareFileValid = m_fs.Size(m_setup.File).has_value();
    if (FirmwareFileValid)
        CheckFile(m_setup.File);
    else
        Info("Choose a HEX file with Search.", TColor::Navy);
}

void TFirmwareLoader::FormShow() {
    const std::string problem = LoaderLinkProblem(m_c);
    if (!problem.empty()) {
        LoaderLinkReady = false;
    } else if (m_c.Link.LinkKind == lkSerial) {
        std::string error;
        // Bytes left from an earlier session must not be read as the boot loader's answer.
        m_rx.clear();
        LoaderLinkReady = m_serial.Open(LoaderPortName, error);
    } else {
        LoaderLinkReady = true;
    }
    if (!LoaderLinkReady) {
        Info("Download nicht moeglich!", TColor::Red);
        // The link problem is put in front of whatever CheckFile left in the detail, such as the
        // file summary.
        Detail(Lines(problem, m_view.lblDetail));
        m_view.btnUpdateEnabled = false;
        // Pending events are handled once while the label is red, and afterwards its color goes
        // back to Navy.
        m_clock.PumpPending();
        m_view.lblInfoColor = TColor::Navy;
    } else if (!m_c.Flags.ModuleIdentified) {
        Detail(Lines(m_view.lblDetail,
                     m_c.T("The module does not answer on this link. If a download was cut off, "
                           "it waits in its boot loader: Update finds it there and loads the "
                           "file again.")));
    }
}

void TFirmwareLoader::FormCloseQuery() {
    LoaderCancel = true;
    // The keys are written on every close, and the result is kept in m_setupWritten.
    m_setupWritten = WriteLoaderKeys(m_fs, m_programDir, m_setup);
}

void TFirmwareLoader::FormClose() {
    // The port is closed only when FormShow opened it.
    if (m_c.Link.LinkKind == lkSerial && LoaderLinkReady)
        m_serial.Close();
    m_rx.clear();
}

void TFirmwareLoader::btnCancelClick() {
    LoaderCancel = true;
    m_dialogs.CloseDialog();
}

void TFirmwareLoader::FileSearch() {
    // A running search or transfer stops: the file it reads may be replaced.
    LoaderCancel = true;
    // The name is offered only when the file lies in the firmware folder:
    // the dialog opens there, and a name from elsewhere would pick another
    // file of the same name.
    const auto cut = m_setup.File.find_last_of("/\\");
    const std::string folder =
        cut == std::string::npos ? std::string() : m_setup.File.substr(0, cut);
    const auto trimmed = [](std::string f) {
        // Trailing separators are removed except for a lone one, so "fw/" and "fw" compare equal.
        while (f.size() > 1 && (f.back() == '/' || f.back() == '\\'))
            f.pop_back();
        return f;
    };
    const std::string presetName =
        trimmed(folder) == trimmed(m_firmwareDir) ? FileNamePart(m_setup.File) : std::string();
    const auto chosen = m_dialogs.ChooseFirmwareFile(m_firmwareDir, presetName);
    if (!chosen)
        return;
    // A chosen file that has no size is refused, and the file chosen before stays selected.
    if (!m_fs.Size(*chosen).has_value()) {
        m_dialogs.Message(m_c.T("File read error !"));
        return;
    }
    FirmwareFileValid = true;
    m_setup.File = *chosen;
    m_view.edFile = FileNamePart(*chosen);
    // During a running download the new name is only stored, and Transfer keeps sending the lines
    // it checked.
    if (!LoaderBusy) {
        CheckFile(*chosen);
        m_view.btnUpdateEnabled = LoaderLinkReady;
    }
}

void TFirmwareLoader::btnUpdateClick() {
    if (FirmwareFileValid)
        Programing(m_setup.File);
    else
        m_dialogs.Message(m_c.T("No valid hex file specified !"));
}

bool TFirmwareLoader::CheckFile(const std::string& path) {
    const std::optional<Bytes> content = m_fs.ReadAll(path);
    if (!content) {
        m_check.reset();
        Info("File read error !", TColor::Red);
        Detail({});
        return false;
    }
    // m_check holds the lines Transfer will send; a read failure resets it.
    m_check = CheckHexFile(*content);
    const THexWords words = [this](std::string_view id) { return m_c.T(id); };
    if (m_check->Fault) {
        Info("Faulty HEX file: nothing is sent.", TColor::Red);
        Detail(HexFaultText(*m_check->Fault, words));
        return false;
    }
    Info("Ready to load:", TColor::Navy);
    Detail(HexSummaryText(m_check->Summary, words));
    return true;
}

// ------------------------------------------------------------ the download

bool TFirmwareLoader::SendToLink(std::string_view bytes) {
    bool sent = false;
    switch (m_c.Link.LinkKind) {
    case lkSerial:
        // A serial write failure is returned but does not set m_sendFailed.
        return m_serial.Write(bytes);
    case lkMac:
        sent =
            !m_c.Link.MacPrefix.empty() &&
            m_c.Transport->UdpBroadcast(m_c.Link.MacPrefix + std::string(bytes), m_c.Net.MacPort);
        break;
    case lkIp:
        sent = !m_c.Link.PeerIp.empty() &&
               m_c.Transport->UdpSend(bytes, m_c.Link.PeerIp, m_c.Link.PeerPort);
        break;
    case lkNone:
        break;
    }
    // A datagram that cannot leave never reaches the module: waiting for its
    // answer would wait for ever.
    if (!sent)
        m_sendFailed = true;
    return sent;
}

bool TFirmwareLoader::SendRestart() {
    switch (m_c.Link.LinkKind) {
    case lkSerial:
        // Serial and IP end the restart with a CR, and MAC sends it without one.
        return SendToLink(CmdRestart() + "\r");
    case lkMac:
        return SendToLink(CmdRestart());
    case lkIp:
        LoaderReply.clear();
        return SendToLink(CmdRestart() + "\r");
    case lkNone:
        break;
    }
    return false;
}

void TFirmwareLoader::Unreachable(const std::string& why) {
    Info("The module cannot be reached.", TColor::Red);
    Detail(why);
}

bool TFirmwareLoader::ProbeBootLoader() {
    const std::string search(1, static_cast<char>(kLoaderSearchByte));
    // At most kProbeSearches tries are made. Each serial try waits kSearchReadMs for a byte, and
    // the network tries share kNetSearchWaitMs evenly.
    for (int i = 0; i < kProbeSearches && !LoaderCancel; ++i) {
        if (m_c.Link.LinkKind == lkSerial) {
            // Pumping first lets a Cancel click that is waiting in the queue stop the loop before
            // the next byte goes out.
            m_clock.PumpPending();
            if (LoaderCancel)
                break;
            // Purging first means the byte read next can only answer this search.
            SerialPurge();
            m_serial.Write(search);
            const auto b = ReadSerialByte(kSearchReadMs);
            if (b && *b == kLoaderFoundByte)
                return true;
            continue;
        }
        LoaderReply.clear();
        LoaderReplyArrived = false;
        // SendToLink has already set m_sendFailed, and Programing reports it.
        if (!SendToLink(search))
            return false;
        WaitLoaderReply(kNetSearchWaitMs / kProbeSearches);
        if (!LoaderReply.empty() && static_cast<unsigned char>(LoaderReply[0]) == kLoaderFoundByte)
            return true;
    }
    // A running firmware took the search bytes as the start of a line: a CR
    // ends that line, so that the restart that follows is read as one.
    if (m_c.Link.LinkKind == lkSerial && !LoaderCancel)
        m_serial.Write("\r");
    return false;
}

// Unlike ProbeBootLoader, this has no limit on tries: only an answer, a cancel or a failed network
// send ends it.
bool TFirmwareLoader::SearchBootLoader() {
    const std::string search(1, static_cast<char>(kLoaderSearchByte));
    if (m_c.Link.LinkKind == lkSerial) {
        m_readTimeoutMs = kSearchReadMs;
        bool found = false;
        while (!found && !LoaderCancel) {
            m_clock.PumpPending();
            if (LoaderCancel)
                break;
            SerialPurge();
            m_serial.Write(search);
            const auto b = ReadSerialByte(m_readTimeoutMs);
            found = b && *b == kLoaderFoundByte;
        }
        // Communication reads with m_readTimeoutMs, so the transfer timeout is put back.
        m_readTimeoutMs = kTransferReadMs;
        return found;
    }
    while (!LoaderCancel) {
        LoaderReply.clear();
        LoaderReplyArrived = false;
        if (!SendToLink(search))
            return false;
        WaitLoaderReply(kNetSearchWaitMs);
        if (!LoaderReply.empty() && static_cast<unsigned char>(LoaderReply[0]) == kLoaderFoundByte)
            return true;
    }
    return false;
}

void TFirmwareLoader::Programing(const std::string& path) {
    // Events pumped during the waits may click Update again; the busy flag ignores that.
    if (LoaderBusy)
        return;
    m_view.Progress = 0;
    LoaderBusy = true;
    EndAcknowledged = false;
    m_sendFailed = false;
    m_view.btnUpdateEnabled = false;
    // The file is read and checked whole before the module hears anything:
    // a file the boot loader refuses halfway would leave it without firmware.
    if (LoaderLinkReady && CheckFile(path)) {
        // The file summary is kept, so later notes can be added below it.
        const std::string summary = m_view.lblDetail;
        Info("Searching for bootloader.", TColor::Navy);
        // The cancel is cleared only here, because a Search or Cancel before this click has left
        // it set.
        LoaderCancel = false;
        bool found = false;
        // A module that did not answer on the link may be waiting in its boot
        // loader since a download was cut off: its boot loader answers the
        // search without a restart.
        if (!m_c.Flags.ModuleIdentified || m_leftInBootLoader) {
            found = ProbeBootLoader();
            if (found)
                Detail(Lines(summary, m_c.T("The module was waiting in its boot loader: the file "
                                            "is loaded again.")));
        }
        // The restart is sent only when the probe did not find the boot loader and nothing has
        // failed; the search then waits for the boot loader to answer.
        if (!found && !LoaderCancel && !m_sendFailed && SendRestart())
            found = SearchBootLoader();
        if (m_sendFailed) {
            Unreachable(m_c.T("The link could not send to the module; nothing was sent. Choose "
                              "the module's link again in the menu Connection."));
        } else if (found && !LoaderCancel) {
            // An answer that came with the cancel does not start a transfer
            // the person no longer wants.
            Transfer();
        } else {
            Info("Cancel of searching for bootloader.", TColor::Red);
            // When the module was left in its boot loader, the note Transfer wrote about it stays.
            if (!m_leftInBootLoader)
                Detail(Lines(summary, m_c.T("The boot loader did not answer; nothing was "
                                            "sent.")));
        }
    }
    LoaderBusy = false;
    // Whatever the outcome, Update is enabled again only when the link is ready.
    m_view.btnUpdateEnabled = LoaderLinkReady;
}

bool TFirmwareLoader::Transfer() {
    Info("Writing, please wait !", TColor::Navy);
    const std::string summary =
        HexSummaryText(m_check->Summary, [this](std::string_view id) { return m_c.T(id); });
    // The lines that were checked are the lines sent, even when the file
    // changes meanwhile.
    const std::vector<std::string>& lines = m_check->Lines;
    const std::size_t count = lines.size();
    bool failed = false;
    bool sentAny = false;
    for (std::size_t j = 1; j <= count && !failed; ++j) {
        // A cancel ends the transfer before the next line leaves.
        if (LoaderCancel) {
            failed = true;
            break;
        }
        const std::string& text = lines[j - 1];
        m_view.Progress = static_cast<int>(j * 100 / count);
        sentAny = true;
        if (!Communication(text + "\r"))
            failed = true;
    }
    bool ok = false;
    // Success needs every line accepted and, at some point, the end acknowledgement.
    if (!failed && EndAcknowledged) {
        ok = true;
        m_leftInBootLoader = false;
        m_view.Progress = 100;
        Info("All OK !", TColor::Green);
        // The menu restarts the module afterwards; over the network links
        // its read goes out while the module restarts and nothing repeats it.
        if (m_c.Link.LinkKind == lkMac || m_c.Link.LinkKind == lkIp)
            Detail(Lines(summary, m_c.T("Over MAC and IP the module is not read again: once it "
                                        "has restarted, read it with Module > Read.")));
        else
            Detail(summary);
        // The pause pumps events, so "All OK !" stays visible before the dialog closes.
        LoaderPause(kSuccessPauseMs);
        m_dialogs.CloseDialog();
        return true;
    }
    if (LoaderCancel)
        Info("Cancel of writing !", TColor::Red);
    else
        Info("Wrong writing !", TColor::Red);
    // Once any line has left, the module's firmware may be partial; the flag stays set until a
    // download ends with "All OK !".
    if (sentAny)
        m_leftInBootLoader = true;
    if (m_leftInBootLoader)
        Detail(m_c.T("The module waits in its boot loader without complete firmware and stays "
                     "there until a download ends with \"All OK !\". Press Update to load the "
                     "file again."));
    return ok;
}

// The end acknowledgement also sets EndAcknowledged; the other listed bytes only accept the line,
// and any other byte rejects it.
bool TFirmwareLoader::IsLineAck(unsigned char b) {
    switch (b) {
    case kLoaderAckEnd:
        EndAcknowledged = true;
        return true;
    case kLoaderAckData:
    case kLoaderAckOther:
    case kLoaderFoundByte:
        return true;
    default:
        return false;
    }
}

bool TFirmwareLoader::Communication(const std::string& line) {
    // The transfer area holds the line, its CR and a terminating zero.
    if (line.size() > kMaxLineWithCr)
        return false;
    bool accepted = false;
    if (m_c.Link.LinkKind == lkSerial) {
        // Pending events run first, so a cancel is seen before the line leaves.
        m_clock.PumpPending();
        SerialPurge();
        m_serial.Write(line);
        const auto b = ReadSerialByte(m_readTimeoutMs);
        if (b)
            accepted = IsLineAck(*b);
        else if (!LoaderCancel)
            m_dialogs.Message(m_c.T("Timeout!"));
        // Bytes after the answer are dropped, so they cannot be read as the next line's answer.
        SerialPurge();
    } else {
        LoaderReply.clear();
        LoaderReplyArrived = false;
        // A failed send is not checked here; SendToLink sets m_sendFailed and the wait then runs
        // out with no reply.
        SendToLink(line);
        WaitLoaderReply(kNetLineWaitMs);
        if (!LoaderReply.empty())
            accepted = IsLineAck(static_cast<unsigned char>(LoaderReply[0]));
        if (!accepted && !LoaderCancel)
            m_dialogs.Message(m_c.T("Timeout!"));
    }
    // A cancel during the wait rejects even a line that was accepted.
    return accepted && !LoaderCancel;
}

// ------------------------------------------------------------ arrivals and waits

void TFirmwareLoader::NetworkReply(std::string_view text) {
    // Each reply replaces the previous one, cut to kLoaderReplyMax bytes.
    LoaderReply.assign(text.substr(0, kLoaderReplyMax));
    LoaderReplyArrived = true;
}

void TFirmwareLoader::SerialBytesArrived(std::string_view bytes) {
    // ReadSerialByte takes bytes from the front of this buffer.
    m_rx.append(bytes);
}

void TFirmwareLoader::SerialPurge() {
    m_serial.Purge();
    m_rx.clear();
}

void TFirmwareLoader::WaitLoaderReply(int ms) {
    // Every wait shares m_delay250, so starting one ends any wait that is running.
    m_clock.StopTimer(m_delay250);
    m_delayFired = false;
    m_clock.StartTimer(m_delay250, ms);
    while (!m_delayFired) {
        m_clock.PumpOnce();
        // A cancel need not wait for a reply that no longer matters.
        if (LoaderReplyArrived || LoaderCancel) {
            m_clock.StopTimer(m_delay250);
            m_delayFired = true;
            return;
        }
    }
}

void TFirmwareLoader::LoaderPause(int ms) {
    m_clock.StopTimer(m_delay250);
    m_delayFired = false;
    m_clock.StartTimer(m_delay250, ms);
    while (!m_delayFired)
        m_clock.PumpOnce();
}

std::optional<unsigned char> TFirmwareLoader::ReadSerialByte(int ms) {
    if (m_rx.empty()) {
        m_clock.StopTimer(m_delay250);
        m_delayFired = false;
        m_clock.StartTimer(m_delay250, ms);
        // The wait ends at the first byte, when the timer fires, or on a cancel.
        while (!m_delayFired && m_rx.empty() && !LoaderCancel)
            m_clock.PumpOnce();
        m_clock.StopTimer(m_delay250);
        m_delayFired = true;
    }
    if (m_rx.empty())
        return std::nullopt;
    const auto b = static_cast<unsigned char>(m_rx.front());
    m_rx.erase(0, 1);
    return b;
}

// ------------------------------------------------------------ the menu entry

void ModulProgDLClick(TConfigurator& c, TWaits& waits, ISerialPort& serialChannel,
                      ILoaderDialogRunner& runner) {
    auto& link = c.EditLink();
    auto& f = c.EditFlags();
    // The last IP connection found no module: the download goes by IP.
    if (link.LoaderIpFallback)
        link.LinkKind = lkIp;
    // A link that cannot carry the download: the dialog says why, nothing
    // is sent, not even the restart afterwards.
    if (!LoaderLinkProblem(c).empty()) {
        // The dialog opens without a port name, so FormShow finds the problem and shows it.
        runner.RunLoaderDialog({});
        return;
    }
    switch (link.LinkKind) {
    case lkSerial: {
        f.LoaderActive = true;
        // The main channel lets go of the port, and the pause pumps events so the dialog can open
        // the same device.
        serialChannel.Discard();
        serialChannel.Close();
        waits.DelayPumping(kSerialHandOverMs);
        runner.RunLoaderDialog(link.ComPortName);
        std::string error;
        // The main channel is reopened by port number after the dialog; a failure marks the link
        // closed.
        if (!serialChannel.Open(link.ComPortNumber, error))
            f.LinkOpen = false;
        break;
    }
    case lkMac:
    case lkIp:
        f.LoaderActive = true;
        runner.RunLoaderDialog({});
        break;
    case lkNone:
        break;
    }
    // Only serial, MAC and IP set LoaderActive, so only a dialog that could send is followed by a
    // restart.
    if (f.LoaderActive) {
        f.LoaderActive = false;
        // A stop asked from outside ends the download between two lines and
        // sends nothing more.
        if (!waits.StopRequested())
            RestartModule(c);
    }
}

} // namespace klv
