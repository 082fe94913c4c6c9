// The dialog "Firmware Update" (TDLoader) on Qt, and TFirmwareUpdateUi, the
// window part that connects the module menu's entry ModulProgDL to it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "loader/firmware_loader.h"
#include "loader/qt_loader_port.h"
#include "ui/window_part.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace klv {

class Tnet;
class QtSerialChannel;

class TDLoader final : public QDialog, public ILoaderDialogs {
    Q_OBJECT
  public:
    TDLoader(const ITranslator& tr, QWidget* parent = nullptr);

    // The loader this dialog shows and drives; set before the dialog opens.
    void SetLoader(TFirmwareLoader* loader) { m_loader = loader; }
    void Retranslate();
    void Render();

    void Message(const std::string& text) override;
    std::optional<std::string> ChooseFirmwareFile(const std::string& dir,
                                                  const std::string& name) override;
    void CloseDialog() override;

    // Tests answer the message box and the file choice here instead of a
    // person; unset, the real dialogs open.
    std::function<void(const std::string&)> OnMessage;
    std::function<std::optional<std::string>(const std::string&, const std::string&)> OnChooseFile;

    void done(int result) override;

  private:
    void Run(const std::function<void()>& handler);
    void FitDetail();

    const ITranslator& m_tr;
    TFirmwareLoader* m_loader = nullptr;
    QLabel* m_lblFile = nullptr;
    QLineEdit* m_edFile = nullptr;
    QPushButton* m_btnFileSearch = nullptr;
    QLabel* m_lblInfo = nullptr;
    QLabel* m_lblDetail = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnUpdate = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// The module menu's "Firmware Update": the loader, its serial access and its
// dialog for the whole run; while the dialog is open the network replies go
// to the loader.
// The program folder (settings.ini) and the firmware folder.
struct TLoaderFolders {
    std::string ProgramDir;
    std::string FirmwareDir;
};

class TFirmwareUpdateUi final : public QObject, public TWindowPart, public ILoaderDialogRunner {
    Q_OBJECT
  public:
    TFirmwareUpdateUi(TConfigurator& c, TWaits& waits, QtSerialChannel& serialChannel, Tnet& net,
                      IFileSystem& fs, std::function<TLoaderFolders()> folders,
                      QAction* modulProgDL, THandleEvent handle = {},
                      QWidget* dialogParent = nullptr);
    ~TFirmwareUpdateUi() override;

    void Render() override;
    void RunLoaderDialog(const std::string& loaderPortName) override;

    TDLoader& Dialog() { return *m_dialog; }
    TFirmwareLoader& Loader() { return *m_loader; }
    QtLoaderSerialPort& Port() { return *m_port; }

  private:
    TConfigurator& m_c;
    TWaits& m_waits;
    QtSerialChannel& m_serialChannel;
    Tnet& m_net;
    std::function<TLoaderFolders()> m_folders;
    QPointer<QAction> m_modulProgDL;
    THandleEvent m_handle;
    std::unique_ptr<QtLoaderSerialPort> m_port;
    QPointer<TDLoader> m_dialog; // may belong to the dialog parent as well
    std::unique_ptr<TFirmwareLoader> m_loader;
    bool m_open = false;
};

} // namespace klv
