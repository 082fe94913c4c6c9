// The device browser window "Scoutbox": the list of the devices the two
// refresh objects find, the operation buttons and the upload menu, the status
// bar with its progress bar, and the operation engine that drives the device
// objects in two stages (connect, then command or load), one selected row
// after another. It ends with "Select" (only for exactly one chosen VexOS
// device, never in standalone mode; Output becomes its MAC) or with "Close",
// the close box or Esc (end code 2).
#pragma once

#include "browser/browse_dlg.h"
#include "browser/device_record.h"

#include <QDialog>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace rt417 {

class TProgressWindow;
class TEventSink;

// Dialog units of the window templates in pixels of a widget's font.
QRect DluRect(const QWidget& w, int x, int y, int width, int height);
QSize DluSize(const QWidget& w, int width, int height);

// An advised event connection: the connection point and its cookie.
struct TAdviseLink {
    ComPtr<IConnectionPoint> Point;
    DWORD Cookie = 0;
    bool Advise(IUnknown* object, const IID& events, IDispatch* sink);
    void Unadvise();
};

class TBrowseWindow : public QDialog {
    Q_OBJECT
  public:
    // Operation codes; 0 idle, 1 refreshing, 2 an operation is starting.
    enum TOperation {
        opSerialLegacy = 3,
        opSerialFirmware = 4,
        opSerialApplication = 5,
        opNetServerFirmware = 6,
        opNetVexOSFirmware = 7,
        opNetApplication = 8,
        opBuzz = 9,
        opChangeIp = 10,
        opChangeMac = 11,
        opRebootVexOS = 12,
        opRebootServer = 13,
    };

    TBrowseWindow(TBrowseDlgState& state, QWidget* owner);
    ~TBrowseWindow() override;

    // Status-bar part 0; at most 260 characters are shown.
    void ShowStatus(const QString& text);
    void SetFileProgress(int percent);
    void SetOverallProgress(int percent);
    void UpdateButtons();
    void ShowSelectionStatus();
    int BrowserState() const { return m_browserState; }

    QTreeWidget* lvDevices;
    QPushButton* btnRefresh;
    QPushButton* btnBuzz;
    QPushButton* btnChangeMac;
    QPushButton* btnChangeIp;
    QPushButton* btnUpload;
    QPushButton* btnReboot;
    QPushButton* btnAbort;
    QPushButton* btnSelect;
    QPushButton* btnClose;
    QStatusBar* sbStatus;
    QLabel* lbStatus;
    QProgressBar* pbProgress;
    QMenu* mnUpload;
    QAction* acNetFirmware;
    QAction* acNetApplication;
    QAction* acSerialFirmware;
    QAction* acSerialApplication;
    QAction* acSerialLegacy;

  signals:
    // Every text shown in status-bar part 0, as shown.
    void StatusShown(const QString& text);

  public slots:
    void reject() override; // close box and Esc: end code 2
    void Refresh();
    void StopAll();
    void BuzzClicked();
    void RebootClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The list
    static DeviceRecord* RecordOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* RowOf(int kind, int id) const;
    DeviceRecord* SelectedRecord() const;
    void UpdateRow(QTreeWidgetItem* row, DeviceRecord& record);
    void SortByColumn(int column);
    void SelectionChanged();
    void SelectClicked();
    void DragTo(int y);

    // Refresh events
    void OnRefreshEvent(int kind, DISPID id, const DISPPARAMS& params);
    void OnDeviceSeen(int kind, int id);
    void OnDeviceGone(int kind, int id);

    // The operation engine
    bool CreateOperationObject(const std::string& progId, bool loader);
    void ReleaseOperationObjects(bool stop);
    void StartBatch(std::function<void(DeviceRecord&)> step);
    bool NextBatchStep();
    void BuzzStep(DeviceRecord& r);
    void RebootStep(DeviceRecord& r);
    void NetFirmwareStep(DeviceRecord& r);
    void NetApplicationStep(DeviceRecord& r);
    void ConnectTo(const std::string& target);
    void ChangeIpClicked();
    void ChangeMacClicked();
    void UploadClicked();
    void NetworkUpload(bool application);
    void SerialUpload(int code);
    void OnOperationEvent(DISPID id, const DISPPARAMS& params);
    void OnConnectResult(int code, const QString& text);
    void OnLoadProgress(int percent);
    void OnLoadDone(int code, const QString& text);
    void OnReply(int code, const QString& status, const QString& reply);
    void FinishCommand();
    void EndProgressWindow(int code);
    void QueueRefresh();
    void ErrorBox(const QString& text, const QString& caption);

    TBrowseDlgState& m_state;
    int m_browserState = 0;
    int m_operationCode = 0;

    struct TRefreshObject {
        ComPtr<IUdpRefresh> Object;
        TAdviseLink Link;
        ComPtr<TEventSink> Sink;
        int Percent = 0;
    };
    TRefreshObject m_refresh[2]; // orlan (VexOS devices), vds (device servers)
    int m_outstanding = 0;
    std::list<std::unique_ptr<DeviceRecord>> m_records; // insertion order
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_dragAnchor = -1;
    std::optional<std::string> m_preselectMac;
    QString m_pendingMessage;

    ComPtr<TEventSink> m_opSink;
    ComPtr<IDeviceLoader> m_loader;
    TAdviseLink m_loaderLink;
    ComPtr<IDeviceCommand> m_command;
    TAdviseLink m_commandLink;
    ComPtr<ICmdTarget> m_target;
    TAdviseLink m_targetLink;
    std::string m_loginAddress;
    std::string m_commandText;
    std::string m_newIpText;
    std::function<void(DeviceRecord&)> m_batchStep;
    int m_batchDone = 0;
    int m_batchTotal = 0;
    int m_batchRow = -1;
    TProgressWindow* m_progress = nullptr;
};

// Runs the browser window modally for a dialog object, owned by the calling
// thread's active window. Makes the Qt application object when the host has
// none (and ends it afterwards); -1 when no window can be made.
int RunBrowserWindow(TBrowseDlgState& state);

} // namespace rt417
