#include <gtest/gtest.h>

#include <cstdio>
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
    // The module runs its firmware until X restarts it; the boot loader
    // answers the search after a restart, or at once while it holds the
    // module (a download that did not end).
    bool inLoader = false;
    bool restarted = false;
    int restarts = 0;
    // Cable pulled or power lost: from this line on nothing reaches it.
    std::size_t cutAtLine = 0;
    // The answer to a line; nullopt: silence.
    std::function<std::optional<unsigned char>(const std::string&)> answer = TakeEveryLine;
    // Called as each line arrives, before it is answered.
    std::function<void(const std::string&)> onLine;
    bool found = false;
    int searches = 0;
    std::vector<std::string> lines;   // taken by the boot loader
    std::vector<std::string> running; // heard by the running firmware

    // A module that runs its firmware again, with the same link.
    void Reset() {
        MemoryBootLoader fresh(clock);
        fresh.reply = std::move(reply);
        ignoreSearches = fresh.ignoreSearches;
        present = fresh.present;
        inLoader = restarted = found = false;
        restarts = searches = 0;
        cutAtLine = 0;
        answer = TakeEveryLine;
        onLine = nullptr;
        lines.clear();
        running.clear();
        reply = std::move(fresh.reply);
    }

    void Receive(const std::string& bytes) {
        if (cutAtLine != 0 && lines.size() + 1 >= cutAtLine)
            return;
        if (bytes == "X\r" || bytes == "X") {
            ++restarts;
            restarted = true;
            return;
        }
        if (bytes == std::string(1, kSearch)) {
            ++searches;
            if (!present || searches <= ignoreSearches || !(restarted || inLoader))
                return;
            found = true;
            inLoader = true;
            Later(kLoaderFoundByte);
            return;
        }
        if (!inLoader) {
            running.push_back(bytes);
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

// One data record of `n` bytes at `address` (bytes counting up from `first`),
// with its checksum.
std::string Record(unsigned address, std::size_t n, unsigned type = 0, unsigned first = 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(n), address & 0xFFFF,
                  type);
    std::string r = buf;
    unsigned sum = static_cast<unsigned>(n) + (address >> 8 & 0xFF) + (address & 0xFF) + type;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = (first + static_cast<unsigned>(i)) & 0xFF;
        std::snprintf(buf, sizeof buf, "%02X", b);
        r += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return r + buf;
}

// `dataLines` records of 16 bytes one after the other from address 0, then
// the end-of-file record; lines end with CR LF.
std::string HexFile(int dataLines, bool withEof = true) {
    std::string s;
    for (int i = 0; i < dataLines; ++i)
        s += Record(static_cast<unsigned>(i) * 16, 16, 0, static_cast<unsigned>(i)) + "\r\n";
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
        c.SetTransport(net);
        c.EditNet().BroadcastAddress = "127.255.255.255";
        c.EditNet().MacPort = 56300;
        port.bootLoader = &boot;
        net.bootLoader = &boot;
        boot.reply = [this](std::string_view r) {
            if (c.Link.LinkKind == lkSerial)
                loader.SerialBytesArrived(r);
            else
                loader.NetworkReply(r);
        };
        fs.dirs.insert(kFirmwareDir);
        // The module answered on its link; the tests of a module left in
        // its boot loader clear it.
        c.EditFlags().ModuleIdentified = true;
        fs.files[kProgramDir + "/settings.ini"] =
            "[Setup]\r\nFile=" + kHexPath + "\r\nEeprom=7\r\n";
    }

    void UseLink(TLinkKind kind) {
        c.EditLink().LinkKind = kind;
        c.EditLink().ComPortName = ComPortName(3);
        c.EditLink().MacPrefix = kPrefix;
        c.EditLink().PeerIp = "127.0.0.1";
        c.EditLink().PeerPort = 56100;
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

// Each fault of the link ends the transfer at its line: the lines after it
// are not sent.
TEST_F(Loader, FaultsEndTheTransferWithTheirMessage) {
    struct Case {
        const char* name;
        TLinkKind link;
        std::function<std::optional<unsigned char>(const std::string&)> answer;
        std::vector<std::string> messages;
        std::size_t linesSent;
    };
    auto wrong = [](const std::string&) -> std::optional<unsigned char> { return 0xEE; };
    auto silent = [](const std::string&) -> std::optional<unsigned char> { return std::nullopt; };
    auto never = [](const std::string&) -> std::optional<unsigned char> { return kLoaderAckData; };
    const std::vector<Case> cases = {
        {"serial wrong byte is silent", lkSerial, wrong, {}, 1},
        {"serial no byte", lkSerial, silent, {"Timeout!"}, 1},
        {"network wrong byte", lkMac, wrong, {"Timeout!"}, 1},
        {"network no reply", lkIp, silent, {"Timeout!"}, 1},
        {"no end acknowledgement", lkSerial, never, {}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        boot.lines.clear();
        boot.answer = k.answer;
        dialogs.messages.clear();
        Run(k.link, HexFile(2));
        EXPECT_EQ(dialogs.messages, k.messages);
        EXPECT_EQ(boot.lines.size(), k.linesSent);
        EXPECT_EQ(Info(), "Wrong writing !");
        EXPECT_FALSE(loader.LoaderBusy);
        EXPECT_TRUE(loader.View().btnUpdateEnabled);
    }
}

// A faulty file is refused whole before the restart: the module hears
// nothing, and the fault names its line.
TEST_F(Loader, AFaultyHexFileIsRefusedBeforeTheModuleHearsAnything) {
    const std::string d0 = Record(0x0000, 16);
    const std::string d1 = Record(0x0010, 16, 0, 16);
    std::string badSum = d1;
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    std::string badCount = d1;
    badCount.replace(1, 2, "11"); // 17 announced, 16 there
    struct Case {
        const char* name;
        std::string hex;
        std::size_t line;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"empty file", "", 1, "the file holds no records"},
        {"empty line", d0 + "\r\n\r\n" + kEof, 2, "empty line"},
        {"missing colon", d0 + "\r\n" + d1.substr(1) + "\r\n" + kEof, 2, "no colon at the start"},
        {"blank inside", ":10 000000", 1, "not a hexadecimal digit in column"},
        {"odd digits", ":0000000", 1, "odd number of digits"},
        {"too short", ":0000", 1, "too short for a record"},
        {"line too long", Record(0, 26) + "\r\n" + kEof, 1,
         "too long for the boot loader, characters:"},
        {"checksum", d0 + "\n" + badSum + "\n" + kEof, 2, "wrong checksum, expected"},
        {"count against length", badCount + "\n" + kEof, 1,
         "byte count does not match the record's length:"},
        {"unknown type", Record(0, 0, 6) + "\n" + kEof, 1, "unknown record type"},
        {"address record length", Record(0, 3, 4) + "\n" + kEof, 1,
         "wrong byte count for record type"},
        {"end record with data", d0 + "\n" + Record(0, 1, 1), 2,
         "wrong byte count for record type"},
        {"overlap", d0 + "\n" + Record(0x0008, 4) + "\n" + kEof, 2, "overlaps the data of line"},
        {"overlap after a far record",
         Record(0x0000, 16) + "\n" + Record(0x0100, 4) + "\n" + Record(0x0004, 2) + "\n" + kEof, 3,
         "overlaps the data of line"},
        {"overlap through a segment address",
         Record(0x0010, 4) + "\n" + Record(0, 2, 2, 0) + "\n" + Record(0x0000, 16) + "\n" + kEof, 3,
         "overlaps the data of line"},
        {"no end record", HexFile(2, false), 3, "no end-of-file record"},
        {"two end records", HexFile(1) + kEof, 3, "after the end-of-file record of line"},
        {"data after the end", kEof + "\n" + d0, 2, "after the end-of-file record of line"},
    };
    for (TLinkKind kind : {lkSerial, lkMac, lkIp})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " link " + std::to_string(kind));
            const THexCheck check = CheckHexFile(k.hex);
            ASSERT_TRUE(check.Fault.has_value());
            EXPECT_EQ(check.Fault->Line, k.line);
            EXPECT_EQ(check.Fault->Reason, k.reason);

            port.written.clear();
            net.rec.sent.clear();
            dialogs.messages.clear();
            Run(kind, k.hex);
            EXPECT_TRUE(port.written.empty());
            EXPECT_TRUE(net.rec.sent.empty());
            EXPECT_EQ(Info(), "Faulty HEX file: nothing is sent.");
            EXPECT_EQ(loader.View().lblDetail, HexFaultText(*check.Fault));
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(loader.LoaderBusy);
        }
}

TEST(HexCheck, SummaryCountsRecordsBytesAddressesAndTheDataCrc) {
    // Two records out of address order and an extended linear address: the
    // CRC runs over the data in address order.
    const std::string lowHalf = Record(0x0000, 8, 0, 0);
    const std::string highHalf = Record(0x0008, 8, 0, 8);
    THexCheck check = CheckHexFile(highHalf + "\r\n" + lowHalf + "\r\n" + kEof + "\r\n");
    ASSERT_FALSE(check.Fault.has_value());
    EXPECT_EQ(check.Summary.Records, 3u);
    EXPECT_EQ(check.Summary.DataBytes, 16u);
    EXPECT_EQ(check.Summary.LowAddress, 0u);
    EXPECT_EQ(check.Summary.HighAddress, 0x0Fu);
    EXPECT_EQ(check.Summary.Crc32, 0xCECEE288u); // CRC-32 of the bytes 00..0F
    EXPECT_EQ(HexSummaryText(check.Summary), "3 records, 16 bytes, 0000-000F, CRC-32 CECEE288");
    EXPECT_EQ(check.Lines.size(), 3u);

    // An extended linear address of 0001: the data lands at 0x1FFFE.
    check = CheckHexFile(Record(0, 2, 4, 0) + "\n" + Record(0xFFFE, 4) + "\n" + kEof);
    ASSERT_FALSE(check.Fault.has_value());
    EXPECT_EQ(check.Summary.LowAddress, 0x1FFFEu);
    EXPECT_EQ(HexSummaryText(check.Summary),
              "3 records, 4 bytes, 0001FFFE-00020001, CRC-32 8BB98613"); // 00 01 02 03
}

TEST_F(Loader, ARecordThatJustFitsTheLineBufferIsSentWhole) {
    const std::string longest = Record(0, 25); // 61 characters, 62 with its CR
    ASSERT_EQ(longest.size() + 1, kMaxLineWithCr - 1);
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

// The dialog as the menu opens it: created, shown, "Update", closed.
struct DialogRun : ILoaderDialogRunner {
    explicit DialogRun(TFirmwareLoader& l) : loader(l) {}
    TFirmwareLoader& loader;
    void RunLoaderDialog(const std::string& portName) override {
        loader.FormCreate(portName);
        loader.FormShow();
        loader.btnUpdateClick();
        loader.FormCloseQuery();
        loader.FormClose();
    }
};

struct NoChannel : ISerialPort {
    bool ComPortExists(const std::string&) override { return true; }
    bool Open(int, std::string&) override { return true; }
    void Close() override {}
    void Discard() override {}
};

// With no module to reach, the menu entry opens the dialog, which says why,
// and nothing at all is sent: no restart, no search, not even the restart
// when it closes.
TEST_F(Loader, NoLinkAndAFailedIpConnectionSendNothingAndSayWhy) {
    TWaits waits{clock};
    NoChannel channel;
    DialogRun run{loader};
    fs.files[kHexPath] = HexFile(2);
    c.EditFlags().LinkOpen = true;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"nothing chosen", [&] { c.EditLink().LinkKind = lkNone; }, "No link is chosen"},
        // After the start-up discovery: "MAC" without a module.
        {"discovery only",
         [&] {
             c.EditLink().LinkKind = lkMac;
             c.EditLink().MacPrefix.clear();
         },
         "No link is chosen"},
        {"failed IP connection",
         [&] {
             c.EditLink().LinkKind = lkNone;
             c.EditLink().PeerIp.clear();
             c.EditLink().LoaderIpFallback = true;
         },
         "The module cannot be reached"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.arrange();
        net.rec.sent.clear();
        ModulProgDLClick(c, waits, channel, run);
        EXPECT_TRUE(net.rec.sent.empty());
        EXPECT_TRUE(boot.lines.empty());
        EXPECT_EQ(Info(), "Download nicht moeglich!");
        EXPECT_FALSE(loader.View().btnUpdateEnabled);
        EXPECT_NE(loader.View().lblDetail.find(k.says), std::string::npos);
        EXPECT_FALSE(loader.LoaderBusy);
        EXPECT_FALSE(c.Flags.LoaderActive);
    }
}

// A network send that cannot leave ends the search at once instead of
// searching for ever.
TEST_F(Loader, ASendThatCannotLeaveStopsWithTheModuleUnreachable) {
    struct DeadNet : ITransportPort {
        int sends = 0;
        bool SerialWrite(std::string_view) override { return false; }
        bool UdpBroadcast(std::string_view, std::uint16_t) override { return ++sends, false; }
        bool UdpSend(std::string_view, const std::string&, std::uint16_t) override {
            return ++sends, false;
        }
    } dead;
    c.SetTransport(dead);
    Run(lkIp, HexFile(2));
    EXPECT_EQ(dead.sends, 1);
    EXPECT_EQ(Info(), "The module cannot be reached.");
    EXPECT_FALSE(loader.LoaderBusy);
}

// A download cut off (cable pulled, power lost) at 10 %, at 50 % and at the
// last line leaves the module in its boot loader. The dialog says so; opened
// again, it finds the boot loader without a restart and loads the whole file,
// in order, to "All OK !".
TEST_F(Loader, ACutDownloadLeavesTheBootLoaderWhichIsFoundAndLoadedAgain) {
    const std::string hex = HexFile(19); // 20 lines
    std::vector<std::string> want;
    for (const std::string& line : SplitFirmwareLines(hex))
        want.push_back(line + "\r");
    for (TLinkKind kind : {lkSerial, lkMac, lkIp})
        for (std::size_t cut : {2u, 10u, 20u}) {
            SCOPED_TRACE("link " + std::to_string(kind) + " cut at line " + std::to_string(cut));
            boot.Reset();
            boot.cutAtLine = cut;
            c.EditFlags().ModuleIdentified = true;
            dialogs.messages.clear();
            Run(kind, hex);
            EXPECT_EQ(boot.lines.size(), cut - 1);
            EXPECT_EQ(Info(), "Wrong writing !");
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Timeout!"});
            EXPECT_TRUE(loader.LeftInBootLoader());
            EXPECT_NE(loader.View().lblDetail.find("waits in its boot loader"), std::string::npos);
            EXPECT_TRUE(loader.View().btnUpdateEnabled);

            // The link comes back; the module answers no read, its boot
            // loader answers the search.
            boot.cutAtLine = 0;
            boot.lines.clear();
            boot.restarts = 0;
            c.EditFlags().ModuleIdentified = false;
            dialogs.messages.clear();
            Run(kind, hex);
            EXPECT_EQ(boot.restarts, 0);
            EXPECT_EQ(boot.lines, want);
            EXPECT_EQ(Info(), "All OK !");
            EXPECT_FALSE(loader.LeftInBootLoader());
            EXPECT_TRUE(dialogs.messages.empty());
        }
}

// A module that did not answer and runs its firmware: the search finds no
// boot loader, so the restart follows as usual, after a CR on the serial
// line that ends the line the firmware took the search bytes for.
TEST_F(Loader, AModuleThatDidNotAnswerIsRestartedWhenNoBootLoaderAnswers) {
    for (TLinkKind kind : {lkSerial, lkIp}) {
        SCOPED_TRACE(kind);
        boot.Reset();
        port.written.clear();
        c.EditFlags().ModuleIdentified = false;
        Run(kind, HexFile(2));
        EXPECT_EQ(boot.restarts, 1);
        EXPECT_EQ(boot.lines.size(), 3u);
        EXPECT_EQ(Info(), "All OK !");
        if (kind == lkSerial) {
            const std::string search(1, kSearch);
            const std::vector<std::string> start(port.written.begin(), port.written.begin() + 5);
            EXPECT_EQ(start, (std::vector<std::string>{search, search, search, "\r", "X\r"}));
        }
    }
}

TEST_F(Loader, UpdateIsDisabledWhileATransferRunsAndTheInfoAreaShowsTheFile) {
    fs.files[kHexPath] = HexFile(3);
    UseLink(lkIp);
    loader.FormCreate();
    loader.FormShow();
    // Before the first "Update": what will be loaded.
    EXPECT_EQ(Info(), "Ready to load:");
    EXPECT_EQ(loader.View().lblDetail, HexSummaryText(CheckHexFile(HexFile(3)).Summary));
    EXPECT_TRUE(loader.View().btnUpdateEnabled);
    std::vector<bool> enabled;
    boot.onLine = [&](const std::string&) { enabled.push_back(loader.View().btnUpdateEnabled); };
    loader.btnUpdateClick();
    EXPECT_EQ(enabled, std::vector<bool>(4, false));
    EXPECT_EQ(Info(), "All OK !");
    // Over the network links the module is not read again: the dialog says
    // how to read it.
    EXPECT_NE(loader.View().lblDetail.find("not read again"), std::string::npos);
    EXPECT_TRUE(loader.View().btnUpdateEnabled);

    Run(lkSerial, HexFile(3));
    EXPECT_EQ(Info(), "All OK !");
    EXPECT_EQ(loader.View().lblDetail.find("not read again"), std::string::npos);
}

TEST_F(Loader, TheFileDialogOffersOnlyANameFromTheFirmwareFolder) {
    std::vector<std::pair<std::string, std::string>> asked;
    struct Asking : FakeDialogs {
        std::vector<std::pair<std::string, std::string>>* asked = nullptr;
        std::optional<std::string> ChooseFirmwareFile(const std::string& dir,
                                                      const std::string& name) override {
            asked->emplace_back(dir, name);
            return std::nullopt;
        }
    } asking;
    asking.asked = &asked;
    TFirmwareLoader l{c, clock, port, asking, fs, kProgramDir, kFirmwareDir};
    for (const std::string& file : {kHexPath, std::string("/elsewhere/app.hex")}) {
        fs.files[kProgramDir + "/settings.ini"] = "[Setup]\r\nFile=" + file + "\r\n";
        l.FormCreate();
        l.btnFileSearchClick();
    }
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{kFirmwareDir, "app.hex"},
                                                                       {kFirmwareDir, ""}}));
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
        c.SetTransport(rec);
        c.EditFlags().LinkOpen = true;
        c.EditLink().MacPrefix = kPrefix;
        c.EditLink().PeerIp = "127.0.0.1";
    }
};

TEST_F(MenuEntry, SerialHandsThePortOverAndTakesItBackThenRestarts) {
    c.EditLink().LinkKind = lkSerial;
    c.EditLink().ComPortNumber = 3;
    c.EditLink().ComPortName = ComPortName(3);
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
    c.EditLink().LinkKind = lkMac;
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(channel.calls.empty());
    ASSERT_EQ(rec.sent.size(), 2u);
    EXPECT_EQ(rec.sent[0].bytes, kPrefix + "X");

    // No link: the dialog opens to say why; no restart follows.
    rec.sent.clear();
    c.EditLink().LinkKind = lkNone;
    runner.run = [&](const std::string&) { EXPECT_FALSE(c.Flags.LoaderActive); };
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 2);
    EXPECT_TRUE(rec.sent.empty());
    EXPECT_FALSE(c.Flags.LoaderActive);
    runner.run = nullptr;

    // After an IP connection that found no module the download goes by IP.
    c.EditLink().LoaderIpFallback = true;
    ModulProgDLClick(c, waits, channel, runner);
    EXPECT_EQ(runner.runs, 3);
    EXPECT_EQ(c.Link.LinkKind, lkIp);
}

} // namespace
