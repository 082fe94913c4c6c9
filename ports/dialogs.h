// The dialogs and outside programs the core may use: each a small interface
// with a Qt adapter in the program and a double in the tests.
#pragma once

#include <string>

namespace klv {

// Starts an outside program without waiting for it.
class IProcessStarter {
  public:
    virtual ~IProcessStarter() = default;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool Start(const std::string& program, const std::string& workingDir) = 0;
};

// A message box the link operations may show.
class IMessageBox {
  public:
    virtual ~IMessageBox() = default;
    virtual void Error(const std::string& text) = 0;
};

// The three choices of the reset dialog and the key they make.
struct TModuleResetRequest {
    std::string KeyText;  // in: the last key; out: the key built by the dialog
    bool SendKey = false; // out
    bool KeyOnly = false; // out
    int PortChoice = 0;   // in: "Auto"
    int OutputChoice = 0; // in: "Auto"
};

class IModuleResetDialog {
  public:
    virtual ~IModuleResetDialog() = default;
    // Shows the dialog modally; true when it ended with OK.
    virtual bool Exec(TModuleResetRequest& request) = 0;
};

} // namespace klv
