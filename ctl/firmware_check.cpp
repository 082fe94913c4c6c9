#include "ctl/firmware_check.h"

#include <cstdio>

#include "ctl/exit_codes.h"
#include "ctl/json_writer.h"

namespace klv::ctl {

namespace {

std::string Hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v));
    return buf;
}

} // namespace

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
    code = ecSuccess;
    return check;
}

void PrintFirmwareSummary(const std::string& path, const THexSummary& s, bool json,
                          std::ostream& out) {
    if (json) {
        const int digits = s.HighAddress > 0xFFFF ? 8 : 4;
        TJsonWriter w;
        w.BeginObject()
            .String("file", path)
            .Number("records", static_cast<std::int64_t>(s.Records))
            .Number("bytes", static_cast<std::int64_t>(s.DataBytes))
            .String("low", Hex(s.LowAddress, digits))
            .String("high", Hex(s.HighAddress, digits))
            .String("crc32", Hex(s.Crc32, 8))
            .EndObject();
        out << w.Text() << "\n";
    } else {
        out << path << ": " << HexSummaryText(s) << "\n";
    }
    out.flush();
}

int RunFirmwareCheck(IFileSystem& fs, const std::string& path, bool json, std::ostream& out,
                     std::ostream& err) {
    int code = ecSuccess;
    const auto check = ReadFirmwareFile(fs, path, err, code);
    if (check)
        PrintFirmwareSummary(path, check->Summary, json, out);
    return code;
}

} // namespace klv::ctl
