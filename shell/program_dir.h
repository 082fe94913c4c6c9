// ProgramDir and the folders built from it.
#pragma once

#include <string>

#include "ports/file_system.h"

namespace klv {

// The --data-dir option wins; otherwise the executable's folder while it is
// writable (a portable install keeps its state beside the program) and not
// one of the system's program folders (/usr/bin, ...), otherwise the per-user
// data folder.
std::string ChooseProgramDir(const std::string& dataDirOption, const std::string& exeDir,
                             bool exeDirWritable, const std::string& userDataDir);

struct TProgramFolders {
    std::string ProgramDir;
    std::string FirmwareDir; // firmware files offered by the loader
    std::string ToolsDir;    // the network-module tool
    std::string DocDir;      // data sheets
    std::string ConfigDir;   // configuration files
};

TProgramFolders ProgramFolders(const std::string& programDir);

// Creates ProgramDir and the four folders with missing parents. A folder that
// cannot be created is not reported: the stores report what then fails.
void CreateProgramFolders(IFileSystem& fs, const TProgramFolders& folders);

} // namespace klv
