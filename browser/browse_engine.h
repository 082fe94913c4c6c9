// The device browser's engine, apart from any window: the rows the two
// refresh objects report, their order and selection, the texts of the status
// bar, which buttons are enabled, and the device operations, each driven in
// two stages through the device-access components (connect, then command or
// load), one selected row after another.
//
// The engine talks to its window only through TBrowseView: what to show, and
// questions (prompts, choosers, the progress window) that return the user's
// answer. It talks to devices only through the interfaces of
// browser/device_access.h, on objects it creates through a creation function
// (by ProgID, or fakes in tests).
//
// Phases and operations (TBrowserPhase, TOperation below):
//
//   Idle --Refresh--> Refreshing --last refresh object done--> Idle
//   Idle/Refreshing --operation button--> Connecting(op) --connected--> Running(op)
//   Running(op) --reply / load done / failure--> Idle
//   any --StopAll (Abort, failed connect, Cancel, window closing)--> Idle
//
// A password retry keeps the operation where it is. A batch (Buzz, Reboot,
// network uploads) runs Connecting -> Running -> Idle for each selected row.
#pragma once

#include "browser/browse_dlg.h"
#include "browser/device_record.h"
#include "browser/vex_dialog.h"

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt417 {

// Where the browser stands.
enum class TBrowserPhase {
    Idle,       // nothing runs
    Refreshing, // refresh objects are searching; operations may still start
    Connecting, // an operation's objects are made and connecting
    Running,    // connected: the operation's command or load runs
};

// The device operations, by their operation codes (3 to 13; 0 none).
enum class TOperation {
    None = 0,
    SerialLegacyFirmware = 3, // "vds.serialloader", X-Modem
    SerialFirmware = 4,
    SerialApplication = 5,
    NetServerFirmware = 6,
    NetVexOSFirmware = 7,
    NetApplication = 8,
    Buzz = 9,
    ChangeIp = 10,
    ChangeMac = 11,
    RebootVexOS = 12,
    RebootServer = 13,
};

// How a modal window ended (its end code).
enum class TDialogResult { Confirmed = 1, Cancelled = 2 };

// Work posted to the window, run after the current event has returned.
enum class TFollowUp { Refresh, Reboot };

enum class TUploadCommand {
    NetFirmware,
    NetApplication,
    SerialFirmware,
    SerialApplication,
    SerialLegacyFirmware,
};

enum class TMessageIcon { Information, Stop };
enum class TFileKind { Firmware, Application };
enum class TProgressKind { Single, Dual };

struct TButtonState {
    bool List = true, Refresh = true, Upload = true, Buzz = false, Reboot = false, ChangeIp = false,
         ChangeMac = false, Select = false, Abort = false;
    bool operator==(const TButtonState&) const = default;
};

struct TUploadMenuState {
    bool NetFirmware = false, NetApplication = false; // the serial entries are always there
};

// Where a drag-selection point lies: on a row, above the first row, or below
// the rows (also empty space beside them).
struct TDragPoint {
    enum TWhere { OnRow, AboveRows, BelowRows } Where = OnRow;
    int Row = -1;
};

// The list's columns: 0 image, 1 MAC, 2 IP, 3 version, 4 comment.
inline constexpr int kColumnCount = 5;
inline constexpr int kMaxStatusChars = 260;
inline constexpr int kNoRowImage = -1;

// A focus request with a selection shown by the engine.
inline constexpr int kKeepFocus = -2;
inline constexpr int kClearFocus = -1;

class TBrowseView {
  public:
    virtual ~TBrowseView() = default;

    // Rows; the engine has changed its rows when these are called, except
    // the "about to" calls.
    virtual void RowInserted(int row) = 0;
    virtual void RowRemoved(int row) = 0;
    virtual void RowChanged(int row) = 0;
    virtual void RowsAboutToBeReordered() = 0;
    // newIndex[old row] = its row now.
    virtual void RowsReordered(const std::vector<int>& newIndex) = 0;
    virtual void SortArrowChanged() = 0;
    // The engine chose the selection: show it; focus a row (and give the list
    // the keyboard focus), clear the focus mark, or keep it.
    virtual void ShowSelection(int focus) = 0;

    virtual void ShowStatus(const std::string& text) = 0; // at most 260 characters
    virtual void ShowButtons(const TButtonState& buttons) = 0;
    // Shown in an open progress window, else in the status bar (0 hides).
    virtual void SetFileProgress(int percent) = 0;
    virtual void SetOverallProgress(int percent) = 0;
    virtual void SetProgressLabel(const std::string& text) = 0;

    // Questions: nullopt when the user cancels.
    virtual std::optional<std::string> AskText(const std::string& caption, const std::string& label,
                                               const std::string& text) = 0;
    virtual std::optional<std::string> AskPassword() = 0;
    // A file to load; `path` is where the chooser starts.
    virtual std::optional<std::string> ChooseFile(TFileKind kind, const std::string& path) = 0;
    virtual std::optional<std::string> ChooseSerialPort(const std::string& preselected) = 0;
    virtual void ShowMessage(TMessageIcon icon, const std::string& caption,
                             const std::string& text) = 0;
    // Runs the modal progress window; `onOpen` runs once it shows. Component
    // events keep arriving while it is open.
    virtual TDialogResult RunProgressWindow(TProgressKind kind, const std::string& caption,
                                            const std::string& label1, const std::string& label2,
                                            const std::function<void()>& onOpen) = 0;
    virtual void EndProgressWindow(TDialogResult result) = 0;

    virtual void Queue(TFollowUp followUp) = 0;
    virtual void EndWindow(TDialogResult result) = 0;
};

// Creates a component by ProgID asking for `iid` (CreateByProgId, or fakes).
using TCreateComponent = std::function<HRESULT(const std::string& progId, REFIID iid, void** ppv)>;

class TEventSink;

class TBrowseEngine {
  public:
    TBrowseEngine(TBrowseDlgState& state, TBrowseView& view, TCreateComponent create);
    ~TBrowseEngine(); // StopAll, then the refresh objects go
    TBrowseEngine(const TBrowseEngine&) = delete;
    TBrowseEngine& operator=(const TBrowseEngine&) = delete;

    // Opening: the refresh objects, then the first Refresh.
    void Open();

    // ---- rows
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const DeviceRecord& Record(int row) const {
        return *m_rows[static_cast<std::size_t>(row)].Record;
    }
    // The text of a cell as shown (columns 2 to 4 are empty after a Refresh
    // until the device reports again).
    std::string CellText(int row, int column) const;
    int RowImage(int row) const; // kNoRowImage after a Refresh
    bool IsSelected(int row) const { return m_rows[static_cast<std::size_t>(row)].Selected; }
    int SelectedCount() const;
    // Exactly one row selected: its record.
    const DeviceRecord* SelectedRecord() const;
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }

    // ---- what the user does
    void SortBy(int column);
    // The list's selection changed (by the user): one flag per row.
    void SetSelection(const std::vector<bool>& selected);
    void ListClicked(); // reports the selection again
    void DragBegin(int row);
    void DragTo(const TDragPoint& point);
    void DragEnd();
    bool Dragging() const { return m_dragAnchor >= 0; }
    TUploadMenuState UploadMenu() const;
    void Refresh();
    void Buzz();
    void Reboot();
    void ChangeIp();
    void ChangeMac();
    void Upload(TUploadCommand command);
    void Select(); // "Select", Enter, double click
    void Close();  // "Close", close box, Esc
    void StopAll();
    void RunFollowUp(TFollowUp followUp);

    TBrowserPhase Phase() const { return m_phase; }
    TOperation Operation() const { return m_operation; }
    TButtonState Buttons() const;

    // ---- component events (their sinks call these)
    void OnRefreshProgress(int kind, int percent);
    void OnRefreshDone(int kind);
    void OnDeviceSeen(int kind, int id);
    void OnDeviceGone(int kind, int id);
    void OnConnectResult(int code, const std::string& text);
    void OnStatusText(const std::string& text);
    void OnLoadProgress(int percent);
    void OnLoadDone(int code, const std::string& text);
    void OnReply(int code, const std::string& status, const std::string& reply);

  private:
    enum class TBatchStep { None, Buzz, Reboot, NetFirmware, NetApplication };
    struct TRow {
        DeviceRecord* Record = nullptr;
        bool Selected = false;
        bool Cleared = false; // a Refresh emptied it; the next report fills it
    };
    struct TRefreshObject;
    struct TOperationObjects;

    void ShowStatus(const std::string& text);
    void UpdateButtons();
    void ShowSelectionStatus();
    void RowStateChanged();
    int RowOf(int kind, int id) const;
    void UpdateRow(int row);
    int Compare(int a, int b, int column) const;

    bool Busy() const {
        return m_phase == TBrowserPhase::Connecting || m_phase == TBrowserPhase::Running;
    }
    bool CreateOperationObject(const std::string& progId, bool loader);
    void ReleaseOperationObjects(bool stop);
    void Start(TOperation op, const std::string& status);
    void ConnectTo(const std::string& target);
    void SendCommand(const std::string& text);
    void StartBatch(TBatchStep step);
    bool NextBatchStep();
    void RunStep(TBatchStep step, const DeviceRecord& r);
    void BuzzStep(const DeviceRecord& r);
    void RebootStep(const DeviceRecord& r);
    void NetFirmwareStep(const DeviceRecord& r);
    void NetApplicationStep(const DeviceRecord& r);
    void NetworkUpload(bool application);
    void SerialUpload(TOperation op);
    void SecondStage();
    void FailOperation();
    TOperation Finish();
    void FinishCommand();

    TBrowseDlgState& m_state;
    TBrowseView& m_view;
    TCreateComponent m_create;

    TBrowserPhase m_phase = TBrowserPhase::Idle;
    TOperation m_operation = TOperation::None;

    std::unique_ptr<TRefreshObject> m_refresh[2]; // orlan (VexOS devices), vds (servers)
    int m_outstanding = 0;
    std::list<std::unique_ptr<DeviceRecord>> m_records; // insertion order
    std::vector<TRow> m_rows;                           // display order
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_dragAnchor = -1;
    std::optional<std::string> m_preselectMac;
    std::string m_pendingMessage;

    std::unique_ptr<TOperationObjects> m_op;
    std::string m_loginAddress;
    std::string m_commandText;
    std::string m_newIpText;
    TBatchStep m_batchStep = TBatchStep::None;
    int m_batchDone = 0;
    int m_batchTotal = 0;
    int m_batchRow = -1;
};

} // namespace rt417
