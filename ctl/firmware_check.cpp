/*
 * Reads a firmware hex file through IFileSystem, checks it with CheckHexFile and reports either
 * the read failure or the fault on err, or the summary on out. ReadFirmwareFile is shared;
 * RunFirmwareCheck adds only the summary line.
 */
#include "ctl/firmware_check.h"

#include "ctl/exit_codes.h"

namespace klv::ctl {

std::optional<THexCheck> ReadFirmwareFile(IFileSystem& fs, const std::string& path,
                                          std::ostream& err, int& code) {
    const auto content = fs.ReadAll(path);
    if (!content) {
        err << "klvctl: firmware: cannot read " << path << "\n";
        code = ecFileError;
        return std::nullopt;
    }
    THexCheck check = CheckHexFile(*content);
    if (check.Fault) {
        err << "klvctl: firmware: " << path << " " << HexFaultText(*check.Fault)
            << "; nothing was sent\n";
        code = ecFileError;
        return std::nullopt;
    }
    // code is set on every path, so the caller's starting value never comes back unchanged.
    code = ecSuccess;
    return check;
}

void PrintFirmwareSummary(const std::string& path, const THexSummary& s, std::ostream& out) {
    out << path << ": " << HexSummaryText(s) << "\n";
    out.flush();
}

int RunFirmwareCheck(IFileSystem& fs, const std::string& path, std::ostream& out,
                     std::ostream& err) {
    int code = ecSuccess;
    const auto check = ReadFirmwareFile(fs, path, err, code);
    // Only a file that passed the check gets a summary; a failure was already reported on err.
    if (check)
        PrintFirmwareSummary(path, check->Summary, out);
    return code;
}

} // namespace klv::ctl
