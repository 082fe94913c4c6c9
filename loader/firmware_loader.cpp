#include "loader/firmware_loader.h"

#include "protocol/messages.h"
#include "protocol/sequences.h"

namespace klv {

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

// ------------------------------------------------------------ dialog life

void TFirmwareLoader::FormCreate(const std::string& loaderPortName) {
    LoaderCancel = false;
    LoaderBusy = false;
    LoaderLinkReady = false;
    EndAcknowledged = false;
    LoaderPortName = loaderPortName;
    m_view = TLoaderView{};
    m_setup = ReadLoaderKeys(m_fs, m_programDir, m_firmwareDir);
    m_view.edFile = FileNamePart(m_setup.File);
    // A firmware file is a regular file; the folder alone is not one.
    FirmwareFileValid = m_fs.Size(m_setup.File).has_value();
}

void TFirmwareLoader::FormShow() {
    if (m_c.Link.LinkKind == lkSerial) {
        std::string error;
        m_rx.clear();
        LoaderLinkReady = m_serial.Open(LoaderPortName, error);
    } else {
        LoaderLinkReady = true;
    }
    if (!LoaderLinkReady) {
        Info("Download nicht moeglich!", TColor::Red);
        m_view.btnUpdateEnabled = false;
        m_clock.PumpPending();
        m_view.lblInfoColor = TColor::Navy;
    }
}

void TFirmwareLoader::FormCloseQuery() {
    LoaderCancel = true;
    m_setupWritten = WriteLoaderKeys(m_fs, m_programDir, m_setup);
}

void TFirmwareLoader::FormClose() {
    if (m_c.Link.LinkKind == lkSerial)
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
    const std::string presetName = FileNamePart(m_setup.File);
    const auto chosen = m_dialogs.ChooseFirmwareFile(m_firmwareDir, presetName);
    if (!chosen)
        return;
    if (!m_fs.Size(*chosen).has_value()) {
        m_dialogs.Message(m_c.T("File read error !"));
        return;
    }
    FirmwareFileValid = true;
    m_setup.File = *chosen;
    m_view.edFile = FileNamePart(*chosen);
}

void TFirmwareLoader::btnUpdateClick() {
    if (FirmwareFileValid)
        Programing(m_setup.File);
    else
        m_dialogs.Message(m_c.T("No valid hex file specified !"));
}

// ------------------------------------------------------------ the download

bool TFirmwareLoader::SendToLink(std::string_view bytes) {
    switch (m_c.Link.LinkKind) {
    case lkSerial:
        return m_serial.Write(bytes);
    case lkMac:
        return m_c.Transport->UdpBroadcast(m_c.Link.MacPrefix + std::string(bytes),
                                           m_c.Net.MacPort);
    case lkIp:
        return m_c.Transport->UdpSend(bytes, m_c.Link.PeerIp, m_c.Link.PeerPort);
    case lkNone:
        break;
    }
    return false;
}

void TFirmwareLoader::SendRestart() {
    switch (m_c.Link.LinkKind) {
    case lkSerial:
        SendToLink(CmdRestart() + "\r");
        break;
    case lkMac:
        SendToLink(CmdRestart());
        break;
    case lkIp:
        LoaderReply.clear();
        SendToLink(CmdRestart() + "\r");
        break;
    case lkNone:
        break;
    }
}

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
        m_readTimeoutMs = kTransferReadMs;
        return found;
    }
    while (!LoaderCancel) {
        LoaderReply.clear();
        LoaderReplyArrived = false;
        SendToLink(search);
        WaitLoaderReply(kNetSearchWaitMs);
        if (!LoaderReply.empty() && static_cast<unsigned char>(LoaderReply[0]) == kLoaderFoundByte)
            return true;
    }
    return false;
}

void TFirmwareLoader::Programing(const std::string& path) {
    if (LoaderBusy)
        return;
    m_view.Progress = 0;
    LoaderBusy = true;
    EndAcknowledged = false;
    if (LoaderLinkReady) {
        Info("Searching for bootloader.", TColor::Navy);
        SendRestart();
        LoaderCancel = false;
        const bool found = SearchBootLoader();
        // An answer that came with the cancel does not start a transfer the
        // person no longer wants.
        if (found && !LoaderCancel)
            Transfer(path);
        else
            Info("Cancel of searching for bootloader.", TColor::Red);
    }
    LoaderBusy = false;
}

bool TFirmwareLoader::Transfer(const std::string& path) {
    Info("Writing, please wait !", TColor::Navy);
    // One read: the line count and the lines sent come from the same content
    // even when the file changes meanwhile.
    const std::optional<Bytes> content = m_fs.ReadAll(path);
    bool failed = false;
    if (!content) {
        m_dialogs.Message(m_c.T("File read error !"));
        failed = true;
    }
    const std::vector<std::string> lines =
        content ? SplitFirmwareLines(*content) : std::vector<std::string>{};
    const std::size_t count = lines.size();
    for (std::size_t j = 1; j <= count && !failed; ++j) {
        // A cancel ends the transfer before the next line leaves.
        if (LoaderCancel) {
            failed = true;
            break;
        }
        const std::string& text = lines[j - 1];
        m_view.Progress = static_cast<int>(j * 100 / count);
        if (text.empty()) {
            m_dialogs.Message(m_c.T("Empty Line !"));
            failed = true;
        } else if (text[0] != ':') {
            m_dialogs.Message(m_c.T("Missing colon !"));
            failed = true;
        } else if (text.size() + 1 > kMaxLineWithCr) {
            // The line and its CR must fit the transfer area whole: a cut line
            // would be programmed wrongly.
            m_dialogs.Message(m_c.T("Line too long for the boot loader ! Line:") + " " +
                              std::to_string(j));
            failed = true;
        } else if (!Communication(text + "\r")) {
            failed = true;
        }
    }
    bool ok = false;
    if (!failed) {
        if (EndAcknowledged) {
            ok = true;
            m_view.Progress = 100;
            Info("All OK !", TColor::Green);
            LoaderPause(kSuccessPauseMs);
            m_dialogs.CloseDialog();
        } else {
            failed = true;
        }
    }
    if (!ok) {
        if (LoaderCancel)
            Info("Cancel of writing !", TColor::Red);
        else
            Info("Wrong writing !", TColor::Red);
    }
    return ok;
}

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
        m_clock.PumpPending();
        SerialPurge();
        m_serial.Write(line);
        const auto b = ReadSerialByte(m_readTimeoutMs);
        if (b)
            accepted = IsLineAck(*b);
        else if (!LoaderCancel)
            m_dialogs.Message(m_c.T("Timeout!"));
        SerialPurge();
    } else {
        LoaderReply.clear();
        LoaderReplyArrived = false;
        SendToLink(line);
        WaitLoaderReply(kNetLineWaitMs);
        if (!LoaderReply.empty())
            accepted = IsLineAck(static_cast<unsigned char>(LoaderReply[0]));
        if (!accepted && !LoaderCancel)
            m_dialogs.Message(m_c.T("Timeout!"));
    }
    return accepted && !LoaderCancel;
}

// ------------------------------------------------------------ arrivals and waits

void TFirmwareLoader::NetworkReply(std::string_view text) {
    LoaderReply.assign(text.substr(0, kLoaderReplyMax));
    LoaderReplyArrived = true;
}

void TFirmwareLoader::SerialBytesArrived(std::string_view bytes) {
    m_rx.append(bytes);
}

void TFirmwareLoader::SerialPurge() {
    m_serial.Purge();
    m_rx.clear();
}

void TFirmwareLoader::WaitLoaderReply(int ms) {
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
    auto& link = c.Link;
    auto& f = c.Flags;
    // The last IP connection found no module: the download goes by IP.
    if (link.LoaderIpFallback)
        link.LinkKind = lkIp;
    switch (link.LinkKind) {
    case lkSerial: {
        f.LoaderActive = true;
        serialChannel.Discard();
        serialChannel.Close();
        waits.DelayPumping(kSerialHandOverMs);
        runner.RunLoaderDialog(link.ComPortName);
        std::string error;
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
    if (f.LoaderActive) {
        f.LoaderActive = false;
        RestartModule(c);
    }
}

} // namespace klv
