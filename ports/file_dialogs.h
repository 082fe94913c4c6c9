// The file choices and questions of the File menu and the label register:
// a Qt adapter in the program, a scripted double in the tests.
#pragma once

#include <optional>
#include <string>

namespace klv {

struct TFileDialogRequest {
    std::string Title;            // display text; empty: the dialog's own
    std::string Filter;           // display text, "Name (*.ext)"
    std::string DefaultSuffix;    // added when the user types a name without one
    std::string Dir;              // start folder
    std::string FileName;         // proposed name (save) or empty
    bool ConfirmOverwrite = true; // a save dialog asks before taking an existing file
};

class IFileDialogs {
  public:
    virtual ~IFileDialogs() = default;
    // The chosen path, nullopt when the user cancelled. A save dialog asks
    // before it lets the user pick an existing file (ConfirmOverwrite).
    virtual std::optional<std::string> ChooseSaveFile(const TFileDialogRequest& request) = 0;
    // Only an existing file can be chosen.
    virtual std::optional<std::string> ChooseOpenFile(const TFileDialogRequest& request) = 0;
    // A question with two buttons; true for the first (yes). Display texts.
    virtual bool Ask(const std::string& title, const std::string& text, const std::string& yes,
                     const std::string& no) = 0;
};

} // namespace klv
