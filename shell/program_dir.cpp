#include "shell/program_dir.h"

namespace klv {

namespace {

// Folders of the system's programs: an installed klvset run by root finds
// them writable, but its settings and stores do not belong there (a package
// owns those folders and its removal would leave them behind).
bool IsSystemProgramFolder(const std::string& dir) {
    for (const char* system : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin",
                               "/usr/local/sbin", "/usr/games"})
        if (dir == system || dir == std::string(system) + "/")
            return true;
    return false;
}

} // namespace

std::string ChooseProgramDir(const std::string& dataDirOption, const std::string& exeDir,
                             bool exeDirWritable, const std::string& userDataDir) {
    if (!dataDirOption.empty())
        return dataDirOption;
    if (exeDirWritable && !exeDir.empty() && !IsSystemProgramFolder(exeDir))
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
