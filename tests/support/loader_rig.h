// The firmware loader wired to an in-process klvsim over the real links: the
// pseudo-terminal opened by the loader's own serial access, loopback UDP for
// MAC and IP. The dialog is a stand-in that records its messages and runs
// "Update" as soon as it is shown.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/qt_file_system.h"
#include "loader/firmware_loader.h"
#include "loader/qt_loader_port.h"
#include "support/link_menus.h"
#include "support/sim_rig.h"

namespace klv::test {

// Intel HEX text of `bytes` data bytes in records of 16, then the
// end-of-file record; lines end with CR LF.
inline std::string MakeHexFile(std::size_t bytes) {
    std::string out;
    char line[64];
    for (std::size_t at = 0; at < bytes; at += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes - at);
        unsigned sum = static_cast<unsigned>(n + ((at >> 8) & 0xFF) + (at & 0xFF));
        int len = std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n),
                                static_cast<unsigned>(at & 0xFFFF));
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned b = static_cast<unsigned>((at + i) * 7 + 3) & 0xFF;
            sum += b;
            len +=
                std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), "%02X", b);
        }
        std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), "%02X\r\n",
                      (0x100 - (sum & 0xFF)) & 0xFF);
        out += line;
    }
    out += ":00000001FF\r\n";
    return out;
}

struct RecordingLoaderDialogs : ILoaderDialogs {
    std::vector<std::string> messages;
    int closes = 0;
    void Message(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> ChooseFirmwareFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void CloseDialog() override { ++closes; }
};

struct LoaderRig : ILoaderDialogRunner {
    SimRig rig;
    QTemporaryDir dir;
    QtFileSystem fs;
    RecordingLoaderDialogs dialogs;
    std::unique_ptr<QtLoaderSerialPort> port;
    std::unique_ptr<TFirmwareLoader> loader;
    std::function<void()> whileOpen; // before "Update", e.g. to schedule a cancel

    std::string Start(const klvsim::SimOptions& options) {
        std::string error = rig.Start(options);
        if (!error.empty())
            return error;
        port = std::make_unique<QtLoaderSerialPort>(rig.serial->Map());
        const std::string programDir = dir.path().toStdString();
        QDir().mkpath(dir.filePath("firmware"));
        loader = std::make_unique<TFirmwareLoader>(rig.c, rig.clock, *port, dialogs, fs, programDir,
                                                   programDir + "/firmware");
        port->OnBytes = [this](std::string_view b) { loader->SerialBytesArrived(b); };
        rig.net->OnLoaderReply = [this](std::string_view r) { loader->NetworkReply(r); };
        return {};
    }

    // Puts the firmware file where settings.ini points.
    void SetFirmware(const std::string& hex) {
        const std::string path = dir.filePath("firmware/app.hex").toStdString();
        fs.WriteAtomic(path, hex);
        fs.WriteAtomic(dir.filePath("settings.ini").toStdString(),
                       "[Setup]\r\nFile=" + path + "\r\nEeprom=0\r\n");
    }

    // Opens the link of the kind through the link menu and waits for the read.
    bool OpenLink(TLinkKind kind) {
        auto& links = *rig.links;
        auto& v = rig.c.View;
        if (kind == lkSerial) {
            links.ScanLinks();
            if (v.mnVCOM.empty())
                return false;
            links.mnComClick(v.mnVCOM[0]);
        } else {
            links.ComPortLimit = 0;
            links.ScanLinks();
            if (v.mnMAC.empty())
                return false;
            if (kind == lkMac)
                links.mnComClick(v.mnMAC[0]);
            else
                links.Open(TLinkTarget::IpAddress("127.0.0.1"));
        }
        return rig.Identified();
    }

    void RunLoaderDialog(const std::string& loaderPortName) override {
        loader->FormCreate(loaderPortName);
        loader->FormShow();
        if (whileOpen)
            whileOpen();
        // The search never gives up on its own: should the module's boot
        // window be missed (the machine busy), cancel it, so that the test
        // fails with the cancel's message instead of hanging.
        const IClock::TimerId guard = rig.clock.CreateTimer([this] {
            if (loader->View().lblInfo == "Searching for bootloader.")
                loader->btnCancelClick();
        });
        rig.clock.StartTimer(guard, kPatientMs);
        loader->btnUpdateClick();
        rig.clock.StopTimer(guard);
        loader->FormCloseQuery();
        loader->FormClose();
    }

    // The menu entry, as the window runs it.
    void ModulProgDL() { ModulProgDLClick(rig.c, rig.waits, *rig.serial, *this); }
};

} // namespace klv::test
