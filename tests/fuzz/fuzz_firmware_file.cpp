// A whole download of any file content over the MAC link against a boot
// loader that takes every line, on the virtual clock: a file the check
// refuses sends nothing at all; every line that leaves starts with ':', ends
// with its one CR, fits the transfer area and is the next line of the file;
// the progress stays within 0..100 and never goes back; the download ends,
// not busy, with "All OK !" exactly when the check passed the file, and then
// every line left.
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/virtual_clock.h"
#include "loader/firmware_loader.h"
#include "loader/hex_check.h"
#include "ports/transport.h"

namespace {

using namespace klv;

const std::string kPrefix = "002000000001002003";

struct NoSerial : ILoaderSerialPort {
    bool Open(const std::string&, std::string&) override { return true; }
    void Close() override {}
    bool Purge() override { return true; }
    bool Write(std::string_view) override { return true; }
};

struct Dialogs : ILoaderDialogs {
    void Message(const std::string&) override {}
    std::optional<std::string> ChooseFirmwareFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void CloseDialog() override {}
};

struct Files : IFileSystem {
    std::string content;
    std::optional<Bytes> ReadAll(const std::string& path) override {
        if (path == "/f.hex")
            return content;
        return std::nullopt;
    }
    bool Exists(const std::string& path) override { return path == "/f.hex"; }
    std::optional<std::int64_t> Size(const std::string& path) override {
        if (path == "/f.hex")
            return static_cast<std::int64_t>(content.size());
        return std::nullopt;
    }
    std::string WriteAtomic(const std::string&, std::string_view) override { return {}; }
    bool MakePath(const std::string&) override { return true; }
};

// The boot loader: 0xEB to the search, 0xE0 to a line, 0xED to the last one.
struct BootLoader : ITransportPort {
    VirtualClock* clock = nullptr;
    TFirmwareLoader* loader = nullptr;
    std::vector<std::string> lines;
    std::size_t expected = 0;
    int lastProgress = 0;
    int datagrams = 0;
    bool SerialWrite(std::string_view) override { return true; }
    bool UdpSend(std::string_view, const std::string&, std::uint16_t) override { return true; }
    bool UdpBroadcast(std::string_view b, std::uint16_t) override {
        FUZZ_CHECK(b.substr(0, kPrefix.size()) == kPrefix);
        const std::string payload(b.substr(kPrefix.size()));
        ++datagrams;
        if (payload == "X")
            return true;
        unsigned char answer = kLoaderFoundByte;
        if (payload != std::string(1, static_cast<char>(kLoaderSearchByte))) {
            FUZZ_CHECK(!payload.empty() && payload[0] == ':');
            FUZZ_CHECK(payload.size() <= kMaxLineWithCr);
            FUZZ_CHECK(payload.back() == '\r');
            FUZZ_CHECK(payload.find_first_of("\r\n") == payload.size() - 1);
            FUZZ_CHECK(lines.size() < expected);
            lines.push_back(payload);
            const int progress = loader->View().Progress;
            FUZZ_CHECK(progress >= lastProgress && progress <= 100);
            lastProgress = progress;
            answer = lines.size() == expected ? kLoaderAckEnd : kLoaderAckData;
        }
        clock->Post(
            1, [this, answer] { loader->NetworkReply(std::string(1, static_cast<char>(answer))); });
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualClock clock;
    TConfigurator c;
    NoSerial serial;
    Dialogs dialogs;
    Files fs;
    fs.content.assign(reinterpret_cast<const char*>(data), size);
    BootLoader boot;
    c.SetTransport(boot);
    c.EditLink().LinkKind = lkMac;
    c.EditLink().MacPrefix = kPrefix;
    c.EditFlags().ModuleIdentified = true;
    TFirmwareLoader loader(c, clock, serial, dialogs, fs, "/", "/");
    boot.clock = &clock;
    boot.loader = &loader;
    const std::vector<std::string> fileLines = SplitFirmwareLines(fs.content);
    boot.expected = fileLines.size();
    loader.FormCreate();
    loader.FormShow();
    loader.Programing("/f.hex");

    FUZZ_CHECK(!loader.LoaderBusy);
    const bool refused = CheckHexFile(fs.content).Fault.has_value();
    if (refused) {
        FUZZ_CHECK(boot.datagrams == 0);
        FUZZ_CHECK(loader.View().lblInfo == "Faulty HEX file: nothing is sent.");
        return 0;
    }
    for (std::size_t i = 0; i < boot.lines.size(); ++i)
        FUZZ_CHECK(boot.lines[i] == fileLines[i] + "\r");
    FUZZ_CHECK(boot.lines.size() == fileLines.size());
    FUZZ_CHECK(loader.View().lblInfo == "All OK !");
    return 0;
}
