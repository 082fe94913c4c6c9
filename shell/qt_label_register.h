// The group "Label CSV" on the Service tab, a window part: the file field
// with its browse button, the format field that its "?" button makes
// editable until it loses the focus, the list of the register's lines and
// the buttons "Serienummer eintragen" and "Datei leeren". The rules are
// TLabelRegister (files/label_register.h).
#pragma once

#include <QObject>

#include <functional>

#include "files/label_register.h"
#include "protocol/configurator.h"
#include "ui/window_part.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace klv {

class TLabelRegisterGroup final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // report shows a file report; refused shows the message for a format
    // the register refused.
    TLabelRegisterGroup(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs, QWidget* host,
                        THandleEvent handle, std::function<void(const TFileReport&)> report);

    TLabelRegister& Register() { return m_register; }
    void Render() override;

    void edLabelFileDblClick();
    void btnWriteCSVClick();
    void btnCsvFileClearClick();
    void edFormatStringCustomButtons0Click();
    void edFormatStringExit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Tell(const TFileReport& report);

    TConfigurator& m_c;
    IFileDialogs& m_dialogs;
    TLabelRegister m_register;
    THandleEvent m_handle;
    std::function<void(const TFileReport&)> m_report;
    QLineEdit* m_edLabelFile = nullptr;
    QLineEdit* m_edFormatString = nullptr;
    QListWidget* m_lbCsvList = nullptr;
    std::vector<std::string> m_linesShown;
};

} // namespace klv
