// The small modal windows of the device operations: the text prompt (also as
// password prompt), the serial port chooser, the progress window (one or two
// bars) and the two file choosers. Each runs modally, owned by the calling
// thread's active window, and ends with 1 (confirmed) or 2 (Cancel, close box,
// Esc).
#pragma once

#include "browser/serial_ports.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace rt417 {

// The longest text the prompt hands back.
inline constexpr int kMaxPromptChars = 259;

class TInputPrompt : public QDialog {
    Q_OBJECT
  public:
    TInputPrompt(QWidget* owner, const QString& caption, const QString& label, const QString& text,
                 bool passwordMode);
    QString Text() const;
    void reject() override { done(2); }

    QLabel* lbPrompt;
    QLineEdit* edText;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Shows the prompt; on 1 `text` becomes the typed text, on 2 it stays.
int InputPrompt(const QString& caption, const QString& label, std::string& text, bool passwordMode);
// "Enter Password": on yes `serverPassword` becomes the typed text (also empty).
bool PasswordPrompt(std::string& serverPassword);

class TSerialPortChooser : public QDialog {
    Q_OBJECT
  public:
    TSerialPortChooser(QWidget* owner, std::vector<SerialPortEntry> ports,
                       const std::string& preselected);
    // The chosen entry's port name (not its friendly name).
    std::string PortName() const { return m_chosen; }
    void reject() override { done(2); }

    QComboBox* cbPort;
    QPushButton* btnOk;
    QPushButton* btnCancel;

  private:
    void OkClicked();
    std::vector<SerialPortEntry> m_ports;
    std::string m_chosen;
};

// Lists the ports of this computer; on 1 `portName` becomes the chosen port.
int SerialPortChooser(std::string& portName);

class TProgressWindow : public QDialog {
    Q_OBJECT
  public:
    enum TKind { pwSingle, pwDual };
    // `onOpen` runs once the window is shown (the operation's first step);
    // `onClose` when it ends, whatever ended it.
    TProgressWindow(QWidget* owner, TKind kind, const QString& caption, const QString& label1,
                    const QString& label2, std::function<void()> onOpen = {},
                    std::function<void()> onClose = {});
    ~TProgressWindow() override;

    void SetFileProgress(int percent);
    void SetOverallProgress(int percent); // only the dual window has this bar
    void SetLabel(const QString& text);
    void reject() override { done(2); }

    QLabel* lbFile;
    QProgressBar* pbFile;
    QLabel* lbOverall = nullptr;
    QProgressBar* pbOverall = nullptr;
    QPushButton* btnCancel;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::function<void()> m_onOpen, m_onClose;
    bool m_opened = false;
};

// What a file chooser shows; paths are UTF-8.
struct TFileChooserSetup {
    const char* Title;
    const char* Filters; // Qt filter list, first one preselected
    const char* DefaultSuffix;
};
inline constexpr TFileChooserSetup kFirmwareChooser = {
    "Browse for Vexo Firmware", "Firmware binary files (*.bin);;All Files (*.*)", "bin"};
inline constexpr TFileChooserSetup kApplicationChooser = {
    "Browse for Orlan Application", "Vexo PCode files (*.vpc);;All Files (*.*)", "vpc"};

// Lets the user pick an existing file, starting at `path`; on confirmation the
// chosen full path replaces `path` and the answer is true.
bool ChooseFile(QWidget* owner, const TFileChooserSetup& setup, std::string& path);

} // namespace rt417
