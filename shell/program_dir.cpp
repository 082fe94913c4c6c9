#include "shell/program_dir.h"

namespace klv {

std::string ChooseProgramDir(const std::string& dataDirOption, const std::string& exeDir,
                             bool exeDirWritable, const std::string& userDataDir) {
    if (!dataDirOption.empty())
        return dataDirOption;
    if (exeDirWritable && !exeDir.empty())
        return exeDir;
    return userDataDir;
}

TProgramFolders ProgramFolders(const std::string& programDir) {
    return {programDir, PathJoin(programDir, "firmware"), PathJoin(programDir, "tools"),
            PathJoin(programDir, "doc"), PathJoin(programDir, "xconfigs")};
}

void CreateProgramFolders(IFileSystem& fs, const TProgramFolders& folders) {
    for (const auto* dir : {&folders.ProgramDir, &folders.FirmwareDir, &folders.ToolsDir,
                            &folders.DocDir, &folders.ConfigDir})
        fs.MakePath(*dir);
}

} // namespace klv
