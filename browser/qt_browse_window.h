// The device browser window "Scoutbox": the device list, the operation
// buttons, the status bar with its progress bar. This is the window's frame:
// the list stays empty and the operation buttons have no handlers yet; it
// ends with "Select" (only for exactly one chosen VexOS device, never in
// standalone mode) or with "Close", the close box or Esc (end code 2).
#pragma once

#include "browser/browse_dlg.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace rt417 {

// Dialog units of the window templates in pixels of a widget's font.
QRect DluRect(const QWidget& w, int x, int y, int width, int height);
QSize DluSize(const QWidget& w, int width, int height);

class TBrowseWindow : public QDialog {
    Q_OBJECT
  public:
    TBrowseWindow(TBrowseDlgState& state, QWidget* owner);

    // Status-bar part 0; at most kMaxStatusChars characters are shown.
    void ShowStatus(const QString& text);
    void UpdateButtons();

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

  public slots:
    void reject() override; // close box and Esc: end code 2

  private:
    void SelectClicked();

    TBrowseDlgState& m_state;
    int m_browserState = 0;
};

// Runs the browser window modally for a dialog object, owned by the calling
// thread's active window. Makes the Qt application object when the host has
// none (and ends it afterwards); -1 when no window can be made.
int RunBrowserWindow(TBrowseDlgState& state);

} // namespace rt417
