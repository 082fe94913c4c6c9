// The device browser window "Scoutbox": the list of devices, the operation
// buttons and the upload menu, the status bar with its progress bar. It draws
// what the engine (browse_engine.h) holds and hands every user action to it;
// the engine asks it questions through the prompts, choosers and the
// progress window of qt_aux_windows.h.
#pragma once

#include "browser/browse_engine.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QTreeView>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace rt417 {

class TProgressWindow;

// Dialog units of the window templates in pixels of a widget's font.
QRect DluRect(const QWidget& w, int x, int y, int width, int height);
QSize DluSize(const QWidget& w, int width, int height);

// The engine's rows as a table. Qt::UserRole of a column title: the sort
// arrow shown on it (0 up, 1 down), none on unsorted columns.
class TDeviceModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TDeviceModel(QObject* parent) : QAbstractTableModel(parent) {}
    void Attach(const TBrowseEngine* engine) { m_engine = engine; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void RowInserted(int row);
    void RowRemoved(int row);
    void RowChanged(int row);
    void RowsAboutToBeReordered();
    void RowsReordered(const std::vector<int>& newIndex);
    void SortArrowChanged();

  private:
    const TBrowseEngine* m_engine = nullptr;
    int m_rows = 0; // as the views know them, while the engine changes
};

// Column titles with the sort arrow right of the title.
class TDeviceHeader final : public QHeaderView {
    Q_OBJECT
  public:
    explicit TDeviceHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // Where the arrow of a section goes, in header coordinates; empty for a
    // section without one.
    QRect ArrowRect(int logicalIndex) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The device list: rows are selected by dragging from a row (the engine's
// drag rule), not by Qt's own drag selection.
class TDeviceList final : public QTreeView {
    Q_OBJECT
  public:
    explicit TDeviceList(QWidget* parent) : QTreeView(parent) {}
    std::function<void(int row)> OnDragBegin;
    std::function<void(const TDragPoint&)> OnDragTo;
    std::function<void()> OnDragEnd;
    std::function<bool()> Dragging;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

  private:
    bool m_dragMoved = false;
};

class TBrowseWindow final : public QDialog, private TBrowseView {
    Q_OBJECT
  public:
    TBrowseWindow(TBrowseDlgState& state, QWidget* owner,
                  TCreateComponent create = CreateByProgIdFunction());
    ~TBrowseWindow() override;

    TBrowseEngine& Engine() { return *m_engine; }
    static TCreateComponent CreateByProgIdFunction();

    TDeviceList* lvDevices;
    TDeviceModel* mdDevices;
    TDeviceHeader* hdDevices;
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

  private:
    void UploadClicked();
    void ListSelectionChanged();

    // TBrowseView
    void RowInserted(int row) override;
    void RowRemoved(int row) override;
    void RowChanged(int row) override { mdDevices->RowChanged(row); }
    void RowsAboutToBeReordered() override;
    void RowsReordered(const std::vector<int>& newIndex) override;
    void SortArrowChanged() override { mdDevices->SortArrowChanged(); }
    void ShowSelection(int focus) override;
    void ShowStatus(const std::string& text) override;
    void ShowButtons(const TButtonState& buttons) override;
    void SetFileProgress(int percent) override;
    void SetOverallProgress(int percent) override;
    void SetProgressLabel(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& label,
                                       const std::string& text) override;
    std::optional<std::string> AskPassword() override;
    std::optional<std::string> ChooseFile(TFileKind kind, const std::string& path) override;
    std::optional<std::string> ChooseSerialPort(const std::string& preselected) override;
    void ShowMessage(TMessageIcon icon, const std::string& caption,
                     const std::string& text) override;
    TDialogResult RunProgressWindow(TProgressKind kind, const std::string& caption,
                                    const std::string& label1, const std::string& label2,
                                    const std::function<void()>& onOpen) override;
    void EndProgressWindow(TDialogResult result) override;
    void Queue(TFollowUp followUp) override;
    void EndWindow(TDialogResult result) override;

    std::unique_ptr<TBrowseEngine> m_engine;
    TProgressWindow* m_progress = nullptr;
    bool m_showingSelection = false; // the engine's selection is being shown
};

// Runs the browser window modally for a dialog object, owned by the calling
// thread's active window. Makes the Qt application object when the host has
// none (and ends it afterwards); -1 when no window can be made.
int RunBrowserWindow(TBrowseDlgState& state);

} // namespace rt417
