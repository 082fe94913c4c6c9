// The File menu's dialogs for klvctl: "Laden" is given its path on the
// command line, so no dialog is ever shown and no question asked.
#pragma once

#include "ports/file_dialogs.h"

namespace klv::ctl {

class TNoFileDialogs final : public IFileDialogs {
  public:
    std::optional<std::string> ChooseSaveFile(const TFileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseOpenFile(const TFileDialogRequest&) override {
        return std::nullopt;
    }
    bool Ask(const std::string&, const std::string&, const std::string&,
             const std::string&) override {
        return false;
    }
};

} // namespace klv::ctl
