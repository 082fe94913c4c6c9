// QtFileDialogs: the file choices and questions (ports/file_dialogs.h) on
// QFileDialog and QMessageBox, window-modal over the main window.
#pragma once

#include "ports/file_dialogs.h"

class QWidget;

namespace klv {

class QtFileDialogs final : public IFileDialogs {
  public:
    explicit QtFileDialogs(QWidget* parent) : m_parent(parent) {}

    std::optional<std::string> ChooseSaveFile(const TFileDialogRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const TFileDialogRequest& request) override;
    bool Ask(const std::string& title, const std::string& text, const std::string& yes,
             const std::string& no) override;

  private:
    QWidget* m_parent;
};

} // namespace klv
