// rt417host: a small host of the device-browser plug-in, standing in for the
// network-module tool that loads it. It registers or unregisters a component
// library, creates "Rt417ui.BrowseDlg" by its ProgID, sets Flags and Input,
// calls DoModal and prints the result and Output.
//
//   rt417host [--registry FILE] register LIBRARY
//   rt417host [--registry FILE] unregister LIBRARY
//   rt417host [--registry FILE] [--flags N] [--input MAC | --input-number N]
//             [--qt-app] [--close-after MS [--grab PNG]] [--progid PROGID] open
//   rt417host --help
#include "browser/activation.h"
#include "browser/com_util.h"
#include "browser/vex_dialog.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace rt417;

namespace {

int g_closeAfterMs = -1;
QString g_grabFile;

// Runs as soon as a Qt application object exists, be it the host's or the one
// the plug-in makes: closes the modal window after the given time, as its
// close box would.
void ScheduleClose() {
    QTimer::singleShot(g_closeAfterMs, qApp, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (!g_grabFile.isEmpty() && !w->grab().save(g_grabFile))
                std::fprintf(stderr, "rt417host: cannot write %s\n", qPrintable(g_grabFile));
            w->close();
        }
    });
}

// The usage text: asked for (--help) on standard output with success, after
// a wrong command line on standard error with 2.
int Usage(bool asked = false) {
    std::fputs(
        "usage: rt417host [--registry FILE] register|unregister LIBRARY\n"
        "       rt417host [--registry FILE] [--flags N] [--input MAC | --input-number N]\n"
        "                 [--qt-app] [--close-after MS [--grab PNG]] [--progid PROGID] open\n"
        "       rt417host --help\n",
        asked ? stdout : stderr);
    return asked ? 0 : 2;
}

// The plug-in that belongs with this host, for the hint how to register it:
// beside the host in the build tree (tools/rt417host/ and browser/), else
// where the package installs it; empty when neither holds it.
std::string PluginPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> candidates;
    if (!ec)
        candidates.push_back(self.parent_path() / "../../browser/librt417ui.so");
    candidates.emplace_back(RT417_INSTALLED_PLUGIN);
    for (const auto& p : candidates)
        if (std::filesystem::exists(p, ec))
            return std::filesystem::weakly_canonical(p, ec).string();
    return {};
}

std::string Hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::string Describe(const VARIANT& v) {
    switch (v.vt) {
    case VT_EMPTY:
        return "(empty)";
    case VT_BSTR:
        return "\"" + TextOf(v.bstrVal) + "\"";
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_ERROR:
        return "error " + Hex(v.scode);
    default:
        return "(kind " + std::to_string(v.vt) + ")";
    }
}

int Open(const std::string& progId, std::int32_t flags, const std::optional<std::string>& input,
         std::optional<std::int32_t> inputNumber, bool ownApp) {
    std::unique_ptr<QApplication> app;
    static int argc = 1;
    static char name[] = "rt417host";
    static char* argv[] = {name, nullptr};
    if (g_closeAfterMs >= 0)
        qAddPreRoutine(ScheduleClose);
    if (ownApp)
        app = std::make_unique<QApplication>(argc, argv);

    ComPtr<IVexDialog> dlg;
    HRESULT hr = CreateByProgId(progId, IID_IVexDialog, dlg.PutVoid());
    if (FAILED(hr)) {
        std::fprintf(stderr, "rt417host: cannot create %s: %s\nrt417host: %s\n", progId.c_str(),
                     Hex(hr).c_str(), DescribeCreationFailure(progId, hr, PluginPath()).c_str());
        return 1;
    }
    dlg->put_Flags(flags);
    if (input || inputNumber) {
        TVariant v;
        if (input)
            TVariant::SetText(v, *input);
        else
            TVariant::SetInt(v, *inputNumber);
        hr = dlg->put_Input(v);
        if (FAILED(hr))
            std::fprintf(stderr, "rt417host: Input refused: %s\n", Hex(hr).c_str());
    }
    std::int32_t result = 0;
    hr = dlg->DoModal(&result);
    if (FAILED(hr)) {
        std::fprintf(stderr, "rt417host: DoModal failed: %s\n", Hex(hr).c_str());
        return 1;
    }
    TVariant output;
    dlg->get_Output(&output);
    std::printf("DoModal: %d\nOutput: %s\n", result, Describe(output).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string progId = "Rt417ui.BrowseDlg";
    std::int32_t flags = 0;
    std::optional<std::string> input;
    std::optional<std::int32_t> inputNumber;
    bool ownApp = false;
    int i = 1;
    auto next = [&](const char* what) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "rt417host: %s needs a value\n", what);
            std::exit(Usage());
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return Usage(true);
        if (a == "--registry")
            ::setenv(kRegistryEnv, next("--registry"), 1);
        else if (a == "--flags")
            flags = static_cast<std::int32_t>(std::strtol(next("--flags"), nullptr, 0));
        else if (a == "--input")
            input = next("--input");
        else if (a == "--input-number")
            inputNumber =
                static_cast<std::int32_t>(std::strtol(next("--input-number"), nullptr, 0));
        else if (a == "--qt-app")
            ownApp = true;
        else if (a == "--close-after")
            g_closeAfterMs = std::atoi(next("--close-after"));
        else if (a == "--grab")
            g_grabFile = QString::fromLocal8Bit(next("--grab"));
        else if (a == "--progid")
            progId = next("--progid");
        else
            break;
    }
    if (i >= argc)
        return Usage();
    const std::string command = argv[i];
    if ((command == "register" || command == "unregister") && i + 2 == argc) {
        std::string error;
        const HRESULT hr = CallLibraryExport(
            argv[i + 1], command == "register" ? "DllRegisterServer" : "DllUnregisterServer",
            &error);
        std::printf("%s %s: %s%s%s\n", command.c_str(), argv[i + 1], Hex(hr).c_str(),
                    error.empty() ? "" : " ", error.c_str());
        return SUCCEEDED(hr) ? 0 : 1;
    }
    if (command == "open" && i + 1 == argc)
        return Open(progId, flags, input, inputNumber, ownApp);
    return Usage();
}
