#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "link/virtual_clock.h"
#include "loader/firmware_loader.h"
#include "support/memory_fs.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::MemoryFileSystem;
using klv::test::RecordingTransport;
using klv::test::SentItem;

namespace {

const std::string kPrefix = "002000000001002003";
const std::string kProgramDir = "/prog";
const std::string kFirmwareDir = "/prog/firmware";
const std::string kHexPath = "/prog/firmware/app.hex";
const std::string kEof = ":00000001FF";
const char kSearch = static_cast<char>(0xEA);

std::string Byte(unsigned char b) {
    return std::string(1, static_cast<char>(b));
}

// A boot loader in memory: it answers the search byte and every line after a
// short time, the way the module's boot loader does. It keeps what it
// received, in order.
std::optional<unsigned char> TakeEveryLine(const std::string& line) {
    return line.rfind(kEof, 0) == 0 ? kLoaderAckEnd : kLoaderAckData;
}

struct MemoryBootLoader {
    explicit MemoryBootLoader(VirtualClock& c) : clock(c) {}
    VirtualClock& clock;
    std::function<void(std::string_view)> reply; // into the loader
    int ignoreSearches = 0;                      // searches before it answers
    bool present = true;
    // The answer to a line; nullopt: silence.
    std::function<std::optional<unsigned char>(const std::string&)> answer = TakeEveryLine;
    // Called as each line arrives, before it is answered.
    std::function<void(const std::string&)> onLine;
    bool found = false;
    int searches = 0;
    std::vector<std::string> lines;

    void Receive(const std::string& bytes) {
        if (bytes == "X\r" || bytes == "X")
            return;
        if (bytes == std::string(1, kSearch)) {
            ++searches;
            if (!present || searches <= ignoreSearches)
                return;
            found = true;
            Later(kLoaderFoundByte);
            return;
        }
        lines.push_back(bytes);
        if (onLine)
            onLine(bytes);
        if (const auto b = answer(bytes))
            Later(*b);
    }
    void Later(unsigned char b) {
        clock.Post(5, [this, b] { reply(Byte(b)); });
    }
};

// The loader's serial port: writes go to the boot loader, opening can fail.
struct FakeLoaderPort : ILoaderSerialPort {
    MemoryBootLoader* bootLoader = nullptr;
    bool open = false;
    bool failOpen = false;
    std::string openedName;
    int purges = 0;
    std::vector<std::string> written;
    bool Open(const std::string& name, std::string& error) override {
        if (failOpen) {
            error = "busy";
            return false;
        }
        open = true;
        openedName = name;
        return true;
    }
    void Close() override { open = false; }
    bool Purge() override {
        ++purges;
        return open;
    }
    bool Write(std::string_view bytes) override {
        written.emplace_back(bytes);
        if (bootLoader)
            bootLoader->Receive(std::string(bytes));
        return open;
    }
};

// The network: datagrams to the module's port reach the boot loader, the
// MAC prefix taken off.
struct NetToBootLoader : ITransportPort {
    RecordingTransport rec;
    MemoryBootLoader* bootLoader = nullptr;
    bool SerialWrite(std::string_view b) override { return rec.SerialWrite(b); }
    bool UdpBroadcast(std::string_view b, std::uint16_t port) override {
        rec.UdpBroadcast(b, port);
        if (bootLoader && b.substr(0, kPrefix.size()) == kPrefix)
            bootLoader->Receive(std::string(b.substr(kPrefix.size())));
        return true;
    }
    bool UdpSend(std::string_view b, const std::string& a, std::uint16_t port) override {
        rec.UdpSend(b, a, port);
        if (bootLoader)
            bootLoader->Receive(std::string(b));
        return true;
    }
};

struct FakeDialogs : ILoaderDialogs {
    std::vector<std::string> messages;
    std::optional<std::string> choice;
    std::function<void()> onChoose;
    int closes = 0;
    std::function<void()> onClose;
    void Message(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> ChooseFirmwareFile(const std::string&, const std::string&) override {
        if (onChoose)
            onChoose();
        return choice;
    }
    void CloseDialog() override {
        ++closes;
        if (onClose)
            onClose();
    }
};

std::string HexFile(int dataLines, bool withEof = true) {
    std::string s;
    for (int i = 0; i < dataLines; ++i)
        s += ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
    if (withEof)
        s += kEof + "\r\n";
    return s;
}

class Loader : public ::testing::Test {
  protected:
    VirtualClock clock;
    TConfigurator c;
    NetToBootLoader net;
    FakeLoaderPort port;
    FakeDialogs dialogs;
    MemoryFileSystem fs;
    MemoryBootLoader boot{clock};
    TFirmwareLoader loader{c, clock, port, dialogs, fs, kProgramDir, kFirmwareDir};

    void SetUp() override {
        c.Transport = &net;
        c.Net.BroadcastAddress = "127.255.255.255";
        c.Net.MacPort = 56300;
        port.bootLoader = &boot;
        net.bootLoader = &boot;
        boot.reply = [this](std::string_view r) {
            if (c.Link.LinkKind == lkSerial)
                loader.SerialBytesArrived(r);
            else
                loader.NetworkReply(r);
        };
        fs.dirs.insert(kFirmwareDir);
        fs.files[kProgramDir + "/settings.ini"] =
            "[Setup]\r\nFile=" + kHexPath + "\r\nEeprom=7\r\n";
    }

    void UseLink(TLinkKind kind) {
        c.Link.LinkKind = kind;
        c.Link.ComPortName = ComPortName(3);
        c.Link.MacPrefix = kPrefix;
        c.Link.PeerIp = "127.0.0.1";
        c.Link.PeerPort = 56100;
    }

    // Opens the dialog on a link with the given firmware file and presses
    // "Update".
    void Run(TLinkKind kind, const std::string& hex) {
        UseLink(kind);
        fs.files[kHexPath] = hex;
        loader.FormCreate(c.Link.ComPortName);
        loader.FormShow();
        loader.btnUpdateClick();
    }
    std::string Info() const { return loader.View().lblInfo; }
};

TEST_F(Loader, WholeFileOverEachLinkEndsAllOkAndClosesAfterThePause) {
    for (TLinkKind kind : {lkSerial, lkMac, lkIp}) {
        SCOPED_TRACE(static_cast<int>(kind));
        boot.lines.clear();
        dialogs.closes = 0;
        const std::int64_t start = clock.NowMs();
        Run(kind, HexFile(3));
        EXPECT_EQ(boot.lines.size(), 4u);
        EXPECT_EQ(boot.lines.back(), kEof + "\r");
        EXPECT_EQ(Info(), "All OK !");
        EXPECT_EQ(loader.View().lblInfoColor, TColor::Green);
        EXPECT_EQ(loader.View().Progress, 100);
        EXPECT_EQ(dialogs.closes, 1);
        EXPECT_GE(clock.NowMs() - start, kSuccessPauseMs);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(loader.LoaderBusy);
    }
}

TEST_F(Loader, EachLinkFramesRestartSearchAndLines) {
    // Serial: "X" CR, then the search byte and the lines on the loader's port.
    Run(lkSerial, kEof + "\r\n");
    EXPECT_EQ(port.openedName, "\\\\.\\COM3");
    EXPECT_EQ(port.written,
              (std::vector<std::string>{"X\r", std::string(1, kSearch), kEof + "\r"}));

    // MAC: every datagram carries the 18 digits; X has no CR; the end-of-file
    // record goes out with its CR.
    net.rec.sent.clear();
    Run(lkMac, kEof + "\r\n");
    using R = SentItem::Route;
    EXPECT_EQ(net.rec.sent,
              (std::vector<SentItem>{{R::Broadcast, kPrefix + "X", {}, 56300},
                                     {R::Broadcast, kPrefix + kSearch, {}, 56300},
                                     {R::Broadcast, kPrefix + ":00000001FF\r", {}, 56300}}));

    // IP: to the peer, without a prefix.
    net.rec.sent.clear();
    Run(lkIp, kEof + "\r\n");
    EXPECT_EQ(net.rec.sent,
              (std::vector<SentItem>{{R::Unicast, "X\r", "127.0.0.1", 56100},
                                     {R::Unicast, std::string(1, kSearch), "127.0.0.1", 56100},
                                     {R::Unicast, kEof + "\r", "127.0.0.1", 56100}}));
}

TEST_F(Loader, ProgressOfTwoHundredLinesCountsUpByLine) {
    std::vector<int> seen;
    boot.onLine = [&](const std::string&) { seen.push_back(loader.View().Progress); };
    Run(lkSerial, HexFile(199));
    ASSERT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[99], 50);
    EXPECT_EQ(seen[199], 100);
    EXPECT_EQ(Info(), "All OK !");
}

TEST_F(Loader, AnEndAcknowledgementBeforeTheLastLineStillSendsTheRest) {
    int n = 0;
    boot.answer = [&](const std::string&) -> std::optional<unsigned char> {
        return ++n == 2 ? kLoaderAckEnd : kLoaderAckOther;
    };
    Run(lkIp, HexFile(4));
    EXPECT_EQ(boot.lines.size(), 5u);
    EXPECT_EQ(Info(), "All OK !");
}

TEST_F(Loader, TheSearchAnswerTakesALineOnTheSerialLink) {
    boot.answer = [](const std::string& line) -> std::optional<unsigned char> {
        return line.rfind(kEof, 0) == 0 ? kLoaderAckEnd : kLoaderFoundByte;
    };
    Run(lkSerial, HexFile(2));
    EXPECT_EQ(Info(), "All OK !");
}

TEST_F(Loader, AnEmptyFileSendsNothingAfterTheSearchAndFails) {
    Run(lkMac, "");
    EXPECT_TRUE(boot.found);
    EXPECT_TRUE(boot.lines.empty());
    EXPECT_EQ(Info(), "Wrong writing !");
    EXPECT_EQ(loader.View().lblInfoColor, TColor::Red);
    EXPECT_EQ(dialogs.closes, 0);
}

// Each fault ends the transfer at its line: the lines after it are not sent.
TEST_F(Loader, FaultsEndTheTransferWithTheirMessage) {
    const std::string data = ":10000000000102030405060708090A0B0C0D0E0F78";
    const std::string tooLong = ":" + std::string(62, '0'); // 63 with its CR: one too many
    struct Case {
        const char* name;
        TLinkKind link;
        std::string hex;
        std::function<std::optional<unsigned char>(const std::string&)> answer;
        std::vector<std::string> messages;
        std::size_t linesSent;
    };
    auto wrong = [](const std::string&) -> std::optional<unsigned char> { return 0xEE; };
    auto silent = [](const std::string&) -> std::optional<unsigned char> { return std::nullopt; };
    auto never = [](const std::string&) -> std::optional<unsigned char> { return kLoaderAckData; };
    const std::vector<Case> cases = {
        {"serial wrong byte is silent", lkSerial, HexFile(2), wrong, {}, 1},
        {"serial no byte", lkSerial, HexFile(2), silent, {"Timeout!"}, 1},
        {"network wrong byte", lkMac, HexFile(2), wrong, {"Timeout!"}, 1},
        {"network no reply", lkIp, HexFile(2), silent, {"Timeout!"}, 1},
        {"no end acknowledgement", lkSerial, HexFile(2), never, {}, 3},
        {"empty line", lkSerial, data + "\r\n\r\n" + kEof + "\r\n", nullptr, {"Empty Line !"}, 1},
        {"missing colon",
         lkIp,
         data + "\r\nX1\r\n" + kEof + "\r\n",
         nullptr,
         {"Missing colon !"},
         1},
        {"line too long",
         lkSerial,
         data + "\r\n" + tooLong + "\r\n" + kEof + "\r\n",
         nullptr,
         {"Line too long for the boot loader ! Line: 2"},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        boot.lines.clear();
        boot.answer = k.answer ? k.answer : TakeEveryLine;
        dialogs.messages.clear();
        Run(k.link, k.hex);
        EXPECT_EQ(dialogs.messages, k.messages);
        EXPECT_EQ(boot.lines.size(), k.linesSent);
        EXPECT_EQ(Info(), "Wrong writing !");
        EXPECT_FALSE(loader.LoaderBusy);
    }
}

TEST_F(Loader, ALineThatJustFitsIsSentWhole) {
    const std::string longest = ":" + std::string(61, '0'); // 63 with its CR
    Run(lkIp, longest + "\r\n" + kEof);
    ASSERT_EQ(boot.lines.size(), 2u);
    EXPECT_EQ(boot.lines[0], longest + "\r");
    EXPECT_EQ(Info(), "All OK !");
}

TEST_F(Loader, SearchDuringTheTransferStopsAfterTheCurrentLine) {
    fs.files["/prog/firmware/other.hex"] = kEof;
    dialogs.choice = "/prog/firmware/other.hex";
    boot.onLine = [&](const std::string&) {
        if (boot.lines.size() == 3)
            clock.Post(1, [&] { loader.btnFileSearchClick(); });
    };
    Run(lkSerial, HexFile(10));
    EXPECT_EQ(boot.lines.size(), 3u);
    EXPECT_EQ(Info(), "Cancel of writing !");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(loader.Setup().File, "/prog/firmware/other.hex");
    EXPECT_EQ(loader.View().edFile, "other.hex");
}

TEST_F(Loader, TheSearchRepeatsUntilTheBootLoaderAnswers) {
    boot.ignoreSearches = 30;
    Run(lkSerial, HexFile(1));
    EXPECT_EQ(boot.searches, 31);
    EXPECT_EQ(Info(), "All OK !");
    // Between two search bytes the serial read gives up after its time.
    EXPECT_GE(clock.NowMs(), 30 * kSearchReadMs);

    boot.present = false;
    boot.searches = 0;
    boot.ignoreSearches = 0;
    clock.Post(10 * kNetSearchWaitMs + 1, [&] { loader.btnCancelClick(); });
    Run(lkMac, HexFile(1));
    EXPECT_EQ(boot.searches, 11);
    EXPECT_EQ(Info(), "Cancel of searching for bootloader.");
    EXPECT_EQ(loader.View().lblInfoColor, TColor::Red);
}

TEST_F(Loader, UpdateWhileBusyIsIgnored) {
    int nested = 0;
    boot.onLine = [&](const std::string&) {
        if (boot.lines.size() == 1)
            clock.Post(1, [&] {
                ++nested;
                loader.btnUpdateClick();
            });
    };
    Run(lkIp, HexFile(3));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(boot.lines.size(), 4u);
    EXPECT_EQ(Info(), "All OK !");
}

TEST_F(Loader, SettingsAreReadAtCreateAndWrittenBackAtClose) {
    fs.files[kHexPath] = kEof;
    loader.FormCreate();
    EXPECT_TRUE(loader.FirmwareFileValid);
    EXPECT_EQ(loader.View().edFile, "app.hex");
    EXPECT_EQ(loader.Setup(), (TLoaderKeys{kHexPath, 7}));
    loader.FormCloseQuery();
    EXPECT_TRUE(loader.LoaderCancel);
    const std::string ini = fs.files[kProgramDir + "/settings.ini"];
    EXPECT_NE(ini.find("Eeprom=7"), std::string::npos);
    EXPECT_NE(ini.find("File=" + kHexPath), std::string::npos);

    // Without settings.ini the firmware folder is offered, which is no file.
    fs.files.clear();
    loader.FormCreate();
    EXPECT_EQ(loader.Setup(), (TLoaderKeys{kFirmwareDir + "/", 0}));
    EXPECT_FALSE(loader.FirmwareFileValid);
    loader.btnUpdateClick();
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"No valid hex file specified !"}));
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(net.rec.sent.empty());
}

TEST_F(Loader, AChosenFileThatCannotBeReadIsRefused) {
    loader.FormCreate();
    dialogs.choice = "/gone.hex";
    loader.btnFileSearchClick();
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"File read error !"}));
    EXPECT_EQ(loader.Setup().File, kHexPath);
}

TEST_F(Loader, ASerialPortThatCannotBeOpenedDisablesUpdate) {
    port.failOpen = true;
    Run(lkSerial, HexFile(1));
    EXPECT_FALSE(loader.LoaderLinkReady);
    EXPECT_FALSE(loader.View().btnUpdateEnabled);
    EXPECT_EQ(Info(), "Download nicht moeglich!");
    EXPECT_TRUE(port.written.empty());
    EXPECT_FALSE(loader.LoaderBusy);
}

TEST_F(Loader, ANetworkReplyIsCutTo255Characters) {
    loader.NetworkReply(std::string(300, 'e'));
    EXPECT_EQ(loader.LoaderReply.size(), kLoaderReplyMax);
    EXPECT_TRUE(loader.LoaderReplyArrived);
    loader.NetworkReply(std::string("\xED", 1));
    EXPECT_EQ(loader.LoaderReply, "\xED");
}

TEST(FirmwareLines, CrLfAndCrLfEndLinesAndAFinalEndAddsNone) {
    struct Case {
        std::string in;
        std::vector<std::string> out;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {":a", {":a"}},
        {":a\r\n:b\r\n", {":a", ":b"}},
        {":a\n:b\r:c", {":a", ":b", ":c"}},
        {":a\r\n\r\n:b", {":a", "", ":b"}},
        {":a\n\r:b", {":a", "", ":b"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SplitFirmwareLines(k.in), k.out) << k.in;
}

// ------------------------------------------------------------ the menu entry

struct FakeChannel : ISerialPort {
    std::vector<std::string> calls;
    bool failOpen = false;
    bool ComPortExists(const std::string&) override { return true; }
    bool Open(int n, std::string&) override {
        calls.push_back("open " + std::to_string(n));
        return !failOpen;
    }
    void Close() override { calls.push_back("close"); }
    void Discard() override { calls.push_back("discard"); }
};

struct FakeRunner : ILoaderDialogRunner {
    std::function<void(const std::string&)> run;
    int runs = 0;
    void RunLoaderDialog(const std::string& name) override {
        ++runs;
        if (run)
            run(name);
    }
};

class MenuEntry : public ::testing::Test {
  protected:
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    RecordingTransport rec;
    FakeChannel channel;
    FakeRunner runner;
    void SetUp() override {
        c.Transport = &rec;
        c.Flags.LinkOpen = true;
        c.Link.MacPrefix = kPrefix;
        c.Link.PeerIp = "127.0.0.1";
    }
};

TEST_F(MenuEntry, SerialHandsThePortOverAndTakesItBackThenRestarts) {
    c.Link.LinkKind = lkSerial;
    c.Link.ComPortNumber = 3;
    c.Link.ComPortName = ComPortName(3);
    std::int64_t openedAt = -1;
    runner.run = [&](const std::string& name) {
        EXPECT_EQ(name, "\\\\.\\COM3");
        EXPECT_TRUE(c.Flags.LoaderActive);
        openedAt = clock.NowMs();
        EXPECT_EQ(channel.calls, (std::vector<std::string>{"discard", "close"}));
    };
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(openedAt, kSerialHandOverMs);
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"discard", "close", "open 3"}));
    EXPECT_FALSE(c.Flags.LoaderActive);
    EXPECT_EQ(rec.Joined(), "X\rQ\r");
    EXPECT_TRUE(c.Flags.LinkOpen);

    // A port that cannot be opened again closes the link without a word.
    channel.failOpen = true;
    channel.calls.clear();
    rec.sent.clear();
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_FALSE(c.Flags.LinkOpen);
    EXPECT_TRUE(rec.sent.empty());
}

TEST_F(MenuEntry, NetworkLinksRunTheDialogAndRestartNoLinkDoesNothing) {
    c.Link.LinkKind = lkMac;
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(channel.calls.empty());
    ASSERT_EQ(rec.sent.size(), 2u);
    EXPECT_EQ(rec.sent[0].bytes, kPrefix + "X");

    rec.sent.clear();
    c.Link.LinkKind = lkNone;
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(rec.sent.empty());
    EXPECT_FALSE(c.Flags.LoaderActive);

    // After an IP connection that found no module the download goes by IP.
    c.Link.LoaderIpFallback = true;
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 2);
    EXPECT_EQ(c.Link.LinkKind, lkIp);
}

} // namespace
