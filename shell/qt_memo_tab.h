// The tab "Beschreibung", a window part: the free description `memo` and
// its buttons "Beschreibung loeschen" and "Beschreibung speichern" (to
// memotxt.txt in the program folder). The text itself lives in the model
// (Model.Description, UTF-8, lines separated by '\n'), where the file
// operations and the report read it without this widget.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "files/config_files.h"
#include "ui/window_part.h"

class QPlainTextEdit;
class QWidget;

namespace klv {

class TMemoTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TMemoTab(TConfigurator& c, IFileSystem& fs, std::function<std::string()> memoPath,
             QWidget* page, THandleEvent handle, std::function<void(const TFileReport&)> report);

    void Render() override;
    void btnMemoClearClick();
    void btnMemoSaveClick();

  private:
    TConfigurator& m_c;
    IFileSystem& m_fs;
    std::function<std::string()> m_memoPath;
    std::function<void(const TFileReport&)> m_report;
    QPlainTextEdit* m_memo = nullptr;
    std::string m_shown; // what the editor shows, to set it only on a change
};

} // namespace klv
