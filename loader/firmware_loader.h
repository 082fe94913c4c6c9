// The firmware download into the module's boot loader, as plain state and
// procedures: the dialog "Firmware Update" renders TLoaderView and forwards
// its clicks here.
//
//   configurator                         module
//   "X" (restart)           ---------->  restarts into its boot loader
//   0xEA (search), again... ---------->
//                           <----------  0xEB: the boot loader is ready
//   ":10000000...\r"        ---------->
//                           <----------  0xE0 / 0xE7 / 0xEB: line taken
//   ...                                  0xED: taken, download complete
//
// Every line waits for its one acknowledgement byte; the first line that is
// not taken ends the transfer. The waits pump the event queue, so "Abort",
// "Search" and closing the dialog take effect between bytes and lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_state.h"
#include "files/settings_store.h"
#include "link/waits.h"
#include "loader/hex_check.h"
#include "ports/clock.h"
#include "ports/file_system.h"
#include "ports/serial_port.h"
#include "protocol/configurator.h"

namespace klv {

// Bytes of the boot-loader exchange.
inline constexpr unsigned char kLoaderSearchByte = 0xEA; // configurator -> module
inline constexpr unsigned char kLoaderFoundByte = 0xEB;  // answer to the search; also takes a line
inline constexpr unsigned char kLoaderAckData = 0xE0;
inline constexpr unsigned char kLoaderAckOther = 0xE7;
inline constexpr unsigned char kLoaderAckEnd = 0xED; // taken, and the download is complete

// The transfer area of one line: the line with its CR and a terminating zero.
inline constexpr std::size_t kLineBufferSize = 64;
inline constexpr std::size_t kMaxLineWithCr = kLineBufferSize - 1;
// A network reply kept for the loader; longer ones are cut.
inline constexpr std::size_t kLoaderReplyMax = 255;

// One-byte serial reads: while searching the boot loader a read gives up
// quickly so that the search byte is repeated; once found, a line may take
// the boot loader a while to program.
inline constexpr int kSearchReadMs = 101;
inline constexpr int kTransferReadMs = 5100;
// Network waits for the answer to a search byte and to a line.
inline constexpr int kNetSearchWaitMs = 2000;
inline constexpr int kNetLineWaitMs = 5000;
// Before the restart, a module that did not answer on the link is asked
// whether its boot loader is already there: this many search bytes.
inline constexpr int kProbeSearches = 3;
// How long "All OK !" stays before the dialog closes itself.
inline constexpr int kSuccessPauseMs = 5000;
// The serial channel gets this long to let go of the device.
inline constexpr int kSerialHandOverMs = 500;
inline constexpr int kDelay250Ms = 250;

// The loader's own access to the serial device: 9600 8N1, raw bytes, XON/XOFF
// on output only, no hardware flow control, both queues purged after opening.
// Received bytes are handed to TFirmwareLoader::SerialBytesArrived.
class ILoaderSerialPort {
  public:
    virtual ~ILoaderSerialPort() = default;
    // portName is the serial link's ComPortName ("\\.\COM3"). False, with a
    // reason, when any step of opening fails; nothing is left open then.
    virtual bool Open(const std::string& portName, std::string& error) = 0;
    virtual void Close() = 0;
    // Drops what was received but not yet handed on, and what a write that
    // timed out left waiting to be sent.
    virtual bool Purge() = 0;
    virtual bool Write(std::string_view bytes) = 0;
};

// What the loader asks of the person in front of it.
class ILoaderDialogs {
  public:
    virtual ~ILoaderDialogs() = default;
    // A modal message box with a question icon and the button OK.
    virtual void Message(const std::string& text) = 0;
    // The file-open dialog for "*.hex" in dir with name preset; the chosen
    // path, or nullopt when the person cancelled.
    virtual std::optional<std::string> ChooseFirmwareFile(const std::string& dir,
                                                          const std::string& name) = 0;
    // Closes the dialog (it runs FormCloseQuery and FormClose on the way).
    virtual void CloseDialog() = 0;
};

// What the dialog shows.
struct TLoaderView {
    std::string edFile; // the name part of the firmware file
    std::string lblInfo;
    TColor lblInfoColor = TColor::Navy;
    // Below lblInfo, translated: what the file holds, what is wrong with it,
    // what state the module is in and what to do.
    std::string lblDetail;
    int Progress = 0; // 0..100
    bool btnUpdateEnabled = true;
};

// Why the current link cannot carry a download; empty when it can. Nothing
// is sent over a link that has a reason here.
std::string LoaderLinkProblem(const TConfigurator& c);

// The lines of a firmware file as a text reader sees them: CR, LF and CR LF
// each end a line; a last line without an end counts, an end at the very end
// of the file does not start another line.
std::vector<std::string> SplitFirmwareLines(std::string_view content);

// The name part of a path ('/' or '\' separated).
std::string FileNamePart(std::string_view path);

class TFirmwareLoader {
  public:
    TFirmwareLoader(TConfigurator& c, IClock& clock, ILoaderSerialPort& serial,
                    ILoaderDialogs& dialogs, IFileSystem& fs, std::string programDir = {},
                    std::string firmwareDir = {});
    ~TFirmwareLoader();
    TFirmwareLoader(const TFirmwareLoader&) = delete;
    TFirmwareLoader& operator=(const TFirmwareLoader&) = delete;

    // The dialog's life: created, shown, closing (may be asked more than
    // once), closed. loaderPortName is the serial link's port name.
    void FormCreate(const std::string& loaderPortName = {});
    // Where settings.ini and the firmware files are (known once the program
    // has chosen its folder).
    void SetFolders(std::string programDir, std::string firmwareDir) {
        m_programDir = std::move(programDir);
        m_firmwareDir = std::move(firmwareDir);
    }
    void FormShow();
    void FormCloseQuery();
    void FormClose();

    void btnFileSearchClick() { FileSearch(); }
    void btnUpdateClick();
    void btnCancelClick();

    void FileSearch();
    void Programing(const std::string& path);
    // Sends one line (ending with CR); true when the boot loader took it and
    // no cancel came meanwhile.
    bool Communication(const std::string& line);

    // The firmware file as it will be sent, checked; nullopt until a file was
    // read.
    const std::optional<THexCheck>& FileCheck() const { return m_check; }
    // True after a download that reached the boot loader and did not end
    // with "All OK !": the module waits there without complete firmware.
    bool LeftInBootLoader() const { return m_leftInBootLoader; }

    // A network reply while the loader owns the link.
    void NetworkReply(std::string_view text);
    // Bytes from the loader's serial port.
    void SerialBytesArrived(std::string_view bytes);

    const TLoaderView& View() const { return m_view; }
    const TLoaderKeys& Setup() const { return m_setup; }
    // The outcome of the last write of the settings at close.
    const TStoreOutcome& SetupWriteOutcome() const { return m_setupWritten; }

    bool FirmwareFileValid = false;
    bool LoaderLinkReady = false;
    bool LoaderBusy = false;
    bool LoaderCancel = false;
    bool EndAcknowledged = false;
    std::string LoaderReply; // the last network reply, at most kLoaderReplyMax characters
    bool LoaderReplyArrived = false;
    std::string LoaderPortName;

  private:
    void Info(std::string_view id, TColor color);
    void Detail(std::string text) { m_view.lblDetail = std::move(text); }
    // Reads and checks the file; shows its summary or its fault. False when
    // it cannot be sent.
    bool CheckFile(const std::string& path);
    // A few search bytes without the restart: true when a boot loader
    // answered.
    bool ProbeBootLoader();
    // Stops with the reason that the module cannot be reached.
    void Unreachable(const std::string& why);
    // Sends bytes over the current link, framed for it.
    bool SendToLink(std::string_view bytes);
    bool SendRestart();
    bool SearchBootLoader();
    // Runs the transfer; true when it ended with "All OK !".
    bool Transfer();
    bool IsLineAck(unsigned char b);
    void WaitLoaderReply(int ms);
    void LoaderPause(int ms);
    // One byte from the serial port within ms.
    std::optional<unsigned char> ReadSerialByte(int ms);
    void SerialPurge();
    void delay250Timer();

    TConfigurator& m_c;
    IClock& m_clock;
    ILoaderSerialPort& m_serial;
    ILoaderDialogs& m_dialogs;
    IFileSystem& m_fs;
    std::string m_programDir;
    std::string m_firmwareDir;
    IClock::TimerId m_delay250;
    bool m_delayFired = true;
    std::string m_rx; // serial bytes received and not yet read
    int m_readTimeoutMs = kTransferReadMs;
    TLoaderKeys m_setup;
    TStoreOutcome m_setupWritten;
    TLoaderView m_view;
    std::optional<THexCheck> m_check;
    bool m_leftInBootLoader = false;
    bool m_sendFailed = false; // a network send did not leave: nothing reaches the module
};

// Runs the dialog modally: created with the given port name, shown, closed.
class ILoaderDialogRunner {
  public:
    virtual ~ILoaderDialogRunner() = default;
    virtual void RunLoaderDialog(const std::string& loaderPortName) = 0;
};

// The module menu's "Firmware Update": hands the current link to the loader
// for the dialog's life, then restarts the module and reads it again. With no
// usable link the dialog still opens, to say why; nothing is sent then.
void ModulProgDLClick(TConfigurator& c, TWaits& waits, ISerialPort& serialChannel,
                      ILoaderDialogRunner& runner);

} // namespace klv
