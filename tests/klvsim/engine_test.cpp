// The module's protocol rules, fed byte by byte without sockets. Expected
// replies are written out as literal wire text.
#include "tools/klvsim/module_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace klvsim {
namespace {

using Lines = std::vector<std::string>;

// Each of the six MAC octets as three decimal digits, so 0x4B appears as 075. Replies on the MAC
// link start with this prefix.
const std::string kPrefix = "002075076083000000"; // MAC 02-4B-4C-53-00-00

// A module whose every Q field differs from the defaults.
ModuleState KnownModule() {
    ModuleState s = DefaultSerialModule(); // KS-20L, V2.17, MAC 02-4B-4C-53-00-00
    s.name = "Pumpe 3";
    // Q shows each byte as two characters: '@' plus the high nibble, then '@' plus the low nibble.
    // So 0x0F reads "@O" and 0xFF reads "OO", as the Z2 line of kKnownRead shows.
    s.channels[2].b = {0x02, 0x05, 0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF};
    // Read back in the D line "DAIHAP". 25 is 0x19 and gives "AI"; 0x81 gives "HA".
    s.watchdog = {25, 0x81, true};
    // Read back as the S line, one byte after another in the same two-character form.
    s.serial = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    s.inputs = 0x05;
    s.outputs = 0x81;
    return s;
}

// Frames a command for the link the way the configurator sends it.
std::vector<std::string> Send(ModuleEngine& e, Link link, const std::string& cmd,
                              std::int64_t now = 0) {
    // Serial and IP commands end with a CR. A MAC command carries no CR but must start with the
    // module's own MAC prefix, taken from its current state.
    switch (link) {
    case Link::Serial:
        return e.feedSerial(cmd + "\r", now);
    case Link::Ip:
        return e.feedIp(cmd + "\r", now);
    case Link::Mac:
        return e.feedMac(MacPrefix(e.state().mac) + cmd, now);
    }
    // Reached only by a value outside the enum; such a send gets no replies.
    return {};
}

// The thirteen lines Q answers for KnownModule, unframed and in order: U, V, N, the eight Z
// channel lines, D and S.
const Lines kKnownRead = {
    "ULKS-20",
    "V2.17",
    "NPumpe 3",
    "Z0@@@@@@@A@@@A@@@@",
    "Z1@@@@@@@A@@@A@@@@",
    "Z2@B@E@O@@@@@A@@OO",
    "Z3@@@@@@@A@@@A@@@@",
    "Z4@@@@@@@A@@@A@@@@",
    "Z5@@@@@@@A@@@A@@@@",
    "Z6@@@@@@@A@@@A@@@@",
    "Z7@@@@@@@A@@@A@@@@",
    "DAIHAP",
    "SA@B@C@D@E@F@G@H@",
};

// Each reply line comes as its own element. Serial and IP add a CR after each line; the MAC link
// puts its prefix before each line and adds no CR.
TEST(KlvsimRead, QAnswersTheListedRepliesFramedPerLink) {
    struct Row {
        Link link;
        std::string before, after;
    } rows[] = {{Link::Serial, "", "\r"}, {Link::Ip, "", "\r"}, {Link::Mac, kPrefix, ""}};
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule());
        Lines expected;
        for (const auto& l : kKnownRead)
            expected.push_back(row.before + l + row.after);
        EXPECT_EQ(Send(e, row.link, "Q"), expected) << int(row.link);
    }
}

// An empty reply list means no answer at all, not an error reply. Each row gets a fresh engine, so
// no command affects the next row.
TEST(KlvsimRead, PollAliveNameAndInterfaceQueries) {
    struct Row {
        Link link;
        std::string cmd;
        Lines replies;
    } rows[] = {
        {Link::Serial, "O", {"I@E\r", "OHA\r"}},
        {Link::Serial, ">", {">\r"}},
        {Link::Serial, "N", {"NPumpe 3\r"}},
        {Link::Ip, "F", {"FV1.05\r"}},
        {Link::Mac, "C", {kPrefix + "C0127000000001255000000000127000000001127000000002"}},
        // The interface module's commands do not exist on a serial line.
        {Link::Serial, "F", {}},
        {Link::Serial, "C", {}},
        // Unknown and malformed commands are not answered.
        {Link::Serial, "Q1", {}},
        {Link::Serial, "?", {}},
        {Link::Serial, "T@", {}},
    };
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule());
        EXPECT_EQ(Send(e, row.link, row.cmd), row.replies) << row.cmd;
    }
}

// Every write must come back empty, and its effect is checked by a later query. Rows whose write
// is refused expect the same read as an untouched module.
TEST(KlvsimWrite, EachWriteIsReadBackAndMalformedWritesChangeNothing) {
    // Twenty NULs, the width of the name, clear it just as one blank or no text does.
    const std::string nuls(20, '\0');
    // In the table a name over 20 characters is cut, not refused. Telegram n is written in halves
    // numbered '0' plus 2n and 2n + 1, so telegram 7 uses '>' and '?'. A half of 9 bytes is taken,
    // while 10 bytes or an odd nibble count is refused. An empty second half clears the one
    // written before. An interface field above 255 refuses the whole write.
    struct Row {
        const char* what;
        Link link;
        Lines writes;
        std::string query;
        Lines replies;
    } rows[] = {
        {"channel", Link::Serial, {"z3@B@E@O@@@@@A@@OO"}, "Q", {}},
        {"name clear with NULs (serial)", Link::Serial, {"n" + nuls}, "N", {"N\r"}},
        {"name clear with one blank (IP)", Link::Ip, {"n "}, "N", {"N\r"}},
        {"name clear empty (MAC)", Link::Mac, {"n"}, "N", {kPrefix + "N"}},
        {"name cut to 20",
         Link::Serial,
         {"nABCDEFGHIJKLMNOPQRSTUVW"},
         "N",
         {"NABCDEFGHIJKLMNOPQRST\r"}},
        {"watchdog time only", Link::Serial, {"dAI"}, "Q", {}},
        {"watchdog off", Link::Serial, {"d@@"}, "Q", {}},
        {"watchdog of length 4 ignored", Link::Serial, {"dAIH"}, "Q", {}},
        {"watchdog with 'X' for 'P' ignored", Link::Serial, {"dAIHAX"}, "Q", {}},
        {"channel digit 8 ignored", Link::Serial, {"z8@B@E@O@@@@@A@@OO"}, "Q", {}},
        {"channel of 17 characters ignored", Link::Serial, {"z3@B@E@O@@@@@A@@O"}, "Q", {}},
        {"telegram of 12 bytes, first half",
         Link::Serial,
         {"t0DADBDCDDDEDFDGDHDI", "t1DJDKDL"},
         "T0",
         {"T0DADBDCDDDEDFDGDHDI\r"}},
        {"telegram of 12 bytes, second half",
         Link::Serial,
         {"t0DADBDCDDDEDFDGDHDI", "t1DJDKDL"},
         "T1",
         {"T1DJDKDL\r"}},
        {"empty second half ends the telegram",
         Link::Serial,
         {"t0DADB", "t1DJDKDL", "t0DADB", "t1"},
         "T1",
         {"T1\r"}},
        {"telegram 7 second half", Link::Serial, {"t>DA", "t?"}, "T>", {"T>DA\r"}},
        {"half of 10 bytes ignored", Link::Serial, {"t1DADBDCDDDEDFDGDHDIDJ"}, "T1", {"T1\r"}},
        {"half with odd nibble count ignored", Link::Serial, {"t0DAD"}, "T0", {"T0\r"}},
        {"interface settings",
         Link::Mac,
         {"c0192168000020255255255000192168000001192168000002"},
         "C",
         {kPrefix + "C0192168000020255255255000192168000001192168000002"}},
        {"interface field above 255 ignored",
         Link::Mac,
         {"c0192168000300255255255000192168000001192168000002"},
         "C",
         {kPrefix + "C0127000000001255000000000127000000001127000000002"}},
    };
    // Rows that query with Q compare against the known read with the changed
    // lines replaced.
    auto readWith = [](std::size_t index, const std::string& line) {
        // Copies kKnownRead with one line replaced and a CR appended, the serial framing of a Q
        // reply.
        Lines r;
        for (std::size_t i = 0; i < kKnownRead.size(); ++i)
            r.push_back((i == index ? line : kKnownRead[i]) + "\r");
        return r;
    };
    const Lines unchangedRead = readWith(0, kKnownRead[0]);
    // Keyed by the row's description: a Q row missing here, renamed or not, expects the unchanged
    // read. Index 6 is Z3 and 11 is D, counting from U at 0.
    const std::map<std::string, Lines> readExpectations = {
        {"channel", readWith(6, "Z3@B@E@O@@@@@A@@OO")},
        {"watchdog time only", readWith(11, "DAI")},
        {"watchdog off", readWith(11, "D@@")},
    };
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule());
        for (const auto& w : row.writes)
            EXPECT_TRUE(Send(e, row.link, w).empty()) << row.what << ": a write is never answered";
        Lines expected = row.replies;
        if (row.query == "Q") {
            const auto it = readExpectations.find(row.what);
            expected = it != readExpectations.end() ? it->second : unchangedRead;
        }
        EXPECT_EQ(Send(e, row.link, row.query), expected) << row.what;
    }
}

// Only the first line of the Q reply is checked; the reply to the key write itself is discarded.
TEST(KlvsimWrite, VariantKeySetsInterfaceOutputAndHousing) {
    struct Row {
        std::string key;
        std::string u;
    } rows[] = {
        {"kUR0", "URKU-20"},                      // USB, relay
        {"kAA1", "ULKS-21"},                      // auto keeps interface and output; narrow housing
        {"kER1", "URKE-21"}, {"kXR0", "ULKS-20"}, // unknown port letter: refused
        {"kUR", "ULKS-20"},                       // too short: refused
    };
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule());
        Send(e, Link::Serial, row.key);
        EXPECT_EQ(Send(e, Link::Serial, "Q").front(), row.u + "\r") << row.key;
    }
}

// 'a' sets the user and 'p' the password over the MAC link. 16 characters fit; 17 are refused
// whole, so the earlier user "peter" stays.
TEST(KlvsimWrite, UserAndPasswordAreTakenOnlyWhenTheyFit) {
    ModuleEngine e(KnownModule());
    Send(e, Link::Mac, "apeter");
    Send(e, Link::Mac, "p0123456789ABCDEF");  // 16: fits
    Send(e, Link::Mac, "a0123456789ABCDEFG"); // 17: refused, not cut
    EXPECT_EQ(e.state().ethernet.User, "peter");
    EXPECT_EQ(e.state().ethernet.Password, "0123456789ABCDEF");
    // The flag is reported once and then cleared, so the second call sees no change.
    EXPECT_TRUE(e.takeStateChanged());
    EXPECT_FALSE(e.takeStateChanged());
}

TEST(KlvsimSerial, LinesEndAtCrLfIsDroppedAndOverlongLinesAreDiscarded) {
    ModuleEngine e(KnownModule());
    // Without a CR the N only waits in the line buffer.
    EXPECT_TRUE(e.feedSerial("N", 0).empty());
    // The first CR completes "N". Each LF is dropped, so ">" is answered at the last CR.
    EXPECT_EQ(e.feedSerial("\r\n>\n\r", 0), (Lines{"NPumpe 3\r", ">\r"}));
    // A line longer than any command is dropped whole; its tail must not be
    // taken as a command, and the next line is read normally.
    const std::string flood = std::string(700, 'x') + "z3@B@E@O@@@@@A@@OO\r";
    EXPECT_TRUE(e.feedSerial(flood, 0).empty());
    // Channel 3 still holds the default, which KnownModule never changed, so the tail after the
    // 700 x's was not taken as a channel write.
    EXPECT_EQ(e.state().channels[3], klv::DefaultChannelRec());
    EXPECT_EQ(e.feedSerial("N\r", 0), (Lines{"NPumpe 3\r"}));
}

// The sink receives every byte exactly once and in order. Each record is labelled as a finished
// line, a piece flushed before its CR, or a piece of an over-long line.
TEST(KlvsimSerial, EveryReceivedByteGoesIntoOneRecord) {
    using Records = std::vector<std::pair<SerialRecord, std::string>>;
    const auto U = SerialRecord::Unit, P = SerialRecord::Unfinished, L = SerialRecord::Overlong;
    const std::string longLine = std::string(700, 'x') + "z3@B@E@O@@@@@A@@OO\r";
    // The over-long line is 719 bytes (700 x's, 18 command bytes and the CR) and comes out as 601
    // + 118. 5000 LFs give two unfinished pieces of 2400; the last 200 stay unrecorded. After X\r
    // the 0xEA byte is recorded as its own unit.
    struct Row {
        const char* what;
        Lines chunks; // "|" between chunks flushes the unrecorded bytes
        Records records;
    } rows[] = {
        {"lines keep their CR and LFs", {"N\r\n>\n\r"}, {{U, "N\r"}, {U, "\n>\n\r"}}},
        {"a line split over chunks is one record", {"N", "\r"}, {{U, "N\r"}}},
        {"flushed bytes come once, the line goes on", {"N", "|", "\r"}, {{P, "N"}, {U, "\r"}}},
        {"nothing to flush, nothing recorded", {"|", "N\r", "|"}, {{U, "N\r"}}},
        {"over-long line recorded in pieces, then the next line",
         {longLine + "N\r"},
         {{L, longLine.substr(0, 601)}, {L, longLine.substr(601, 118)}, {U, "N\r"}}},
        {"search byte alone while restarting", {"X\r\xEA"}, {{U, "X\r"}, {U, "\xEA"}}},
        {"a flood of LFs is recorded bounded",
         {std::string(5000, '\n')},
         {{P, std::string(2400, '\n')}, {P, std::string(2400, '\n')}}},
    };
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule());
        Records got;
        e.setSerialRecordSink(
            [&](SerialRecord k, std::string_view b) { got.emplace_back(k, std::string(b)); });
        std::string fed;
        for (const auto& c : row.chunks) {
            if (c == "|") {
                // A flush records the bytes of an unfinished line without removing them from it,
                // as the check after the loop shows.
                e.flushSerialRecord();
                continue;
            }
            e.feedSerial(c, 0);
            fed += c;
        }
        EXPECT_EQ(got, row.records) << row.what;
        std::string recorded;
        for (const auto& r : got)
            recorded += r.second;
        // The records joined together must equal the start of the input; whatever is still
        // unrecorded is its tail.
        EXPECT_EQ(recorded, fed.substr(0, recorded.size()))
            << row.what << ": what was received, in order";
        EXPECT_EQ(e.hasUnrecordedSerial(), recorded.size() < fed.size()) << row.what;
    }
    // A flushed line is still answered when its CR comes.
    ModuleEngine e(KnownModule());
    e.feedSerial("N", 0);
    e.flushSerialRecord();
    EXPECT_EQ(e.feedSerial("\r", 0), (Lines{"NPumpe 3\r"}));
}

TEST(KlvsimRestart, SilentAfterXThenAnsweringAgain) {
    // The first setting is the restart silence in milliseconds. After X at 1000 the module stays
    // quiet through 2499 and answers again at 2500.
    ModuleEngine e(KnownModule(), EngineSettings{1500, LoaderFault::None});
    EXPECT_TRUE(Send(e, Link::Ip, "X", 1000).empty());
    EXPECT_EQ(e.phase(1000), Phase::Restarting);
    // Commands during the silence are dropped, not answered later: at 2500 only the poll is
    // answered.
    EXPECT_TRUE(Send(e, Link::Ip, "Q", 1100).empty());
    EXPECT_TRUE(Send(e, Link::Ip, ">", 2499).empty());
    EXPECT_EQ(Send(e, Link::Ip, ">", 2500), (Lines{">\r"}));
}

// Intel HEX lines with checksums worked out by hand.
const std::string kDataLine = ":10010000214601360121470136007EFE09D2190140";
// The data line with its checksum one higher.
const std::string kBadSumLine = ":10010000214601360121470136007EFE09D2190141";
// Record type 04, an extended linear address carrying two bytes.
const std::string kAddressLine = ":020000040800F2";
// Record type 01, the end of file, with no data.
const std::string kEndLine = ":00000001FF";
const std::string kShortLine = ":0A010000214601"; // count says 10 bytes

// A one-character string holding b, so single-byte loader replies compare as lines.
std::string Byte(unsigned char b) {
    return std::string(1, static_cast<char>(b));
}

// Loader replies are single bytes with no CR: 0xEB for the search byte 0xEA, 0xE0 for a data line,
// 0xE7 for an address line, 0xED for the end line, and 0xEE for anything refused, Q included.
TEST(KlvsimLoader, SearchAndLineAcknowledgementsOnTheSerialLine) {
    ModuleEngine e(KnownModule());
    ASSERT_TRUE(e.feedSerial("X\r", 0).empty());
    struct Step {
        std::string in;
        Lines out;
    } steps[] = {
        {"\xEA", {Byte(0xEB)}},
        {"\xEA", {Byte(0xEB)}}, // a repeated search is answered again
        {kDataLine + "\r", {Byte(0xE0)}},
        {kBadSumLine + "\r", {Byte(0xEE)}},
        {kAddressLine + "\r", {Byte(0xE7)}},
        {kShortLine + "\r", {Byte(0xEE)}},
        {"Q\r", {Byte(0xEE)}},
        {kEndLine + "\r", {Byte(0xED)}},
        {kDataLine + "\r", {Byte(0xE0)}}, // lines after the end are still taken
    };
    for (const auto& s : steps)
        EXPECT_EQ(e.feedSerial(s.in, 100), s.out) << s.in;
    // Accepted are two data lines, the address line and the end line; refused are the bad sum, the
    // short line and Q. Each data line carries 0x10 = 16 bytes, so 32 in all.
    EXPECT_EQ(e.loaderStats().linesAccepted, 4);
    EXPECT_EQ(e.loaderStats().linesRejected, 3);
    EXPECT_EQ(e.loaderStats().dataBytes, 32u);
    // The line after the end began another download: X comes back into the
    // boot loader, which refuses the poll as a line.
    EXPECT_FALSE(e.firmwareComplete());
    EXPECT_TRUE(e.feedSerial("X\r", 200).empty());
    // 200 + 1500 is the end of the restart silence. The poll then gets 0xEE, so the module is
    // still in its loader.
    EXPECT_EQ(e.feedSerial(">\r", 200 + 1500), (Lines{Byte(0xEE)}));
    // Once a download ends, X leaves the loader; after the restart silence
    // the module answers.
    EXPECT_EQ(e.feedSerial(kEndLine + "\r", 1800), (Lines{Byte(0xED)}));
    EXPECT_TRUE(e.feedSerial("X\r", 1900).empty());
    EXPECT_EQ(e.feedSerial(">\r", 1900 + 1500), (Lines{">\r"}));
}

// A module whose download was cut off (started so, or its power lost in the
// middle of one) answers the search at once and stays in its boot loader
// through every restart until a download ends.
TEST(KlvsimLoader, ACutDownloadKeepsTheModuleInItsBootLoader) {
    // startInLoader models a module whose earlier download never ended, so it is in the loader
    // from time 0.
    EngineSettings cut;
    cut.startInLoader = true;
    ModuleEngine e(KnownModule(), cut);
    EXPECT_EQ(e.phase(0), Phase::Loader);
    EXPECT_EQ(e.feedIp("\xEA", 0), (Lines{Byte(0xEB)}));
    // In the loader Q is a malformed line and is refused.
    EXPECT_EQ(e.feedIp("Q\r", 0), (Lines{Byte(0xEE)}));

    ModuleEngine running(KnownModule());
    running.feedSerial("X\r", 0);
    EXPECT_EQ(running.feedSerial("\xEA", 10), (Lines{Byte(0xEB)}));
    EXPECT_EQ(running.feedSerial(kDataLine + "\r", 20), (Lines{Byte(0xE0)}));
    // Power is lost at 30, in the middle of the download.
    running.powerCycle(30);
    // The line in flight is lost; after the silence the boot loader is back.
    EXPECT_TRUE(running.feedSerial(kDataLine + "\r", 40).empty());
    // After the silence a Q line gets exactly one reply; the phase check shows it came from the
    // loader.
    EXPECT_TRUE(running.feedSerial("Q\r", 30 + 1500).size() == 1);
    EXPECT_EQ(running.phase(30 + 1500), Phase::Loader);
    EXPECT_EQ(running.feedSerial("\xEA", 1600), (Lines{Byte(0xEB)}));
    EXPECT_EQ(running.feedSerial(kEndLine + "\r", 1600), (Lines{Byte(0xED)}));
    EXPECT_TRUE(running.firmwareComplete());
    // With the download complete, this power cycle starts the application, which answers the poll
    // after the silence.
    running.powerCycle(1700);
    EXPECT_EQ(running.feedSerial(">\r", 1700 + 1500), (Lines{">\r"}));
}

TEST(KlvsimLoader, NetworkLoaderRepliesCarryNoLineEnd) {
    ModuleEngine e(KnownModule());
    // X over the MAC link puts the whole module into its loader, so the IP link below meets the
    // loader too.
    Send(e, Link::Mac, "X");
    EXPECT_EQ(e.feedMac(kPrefix + "\xEA", 10), (Lines{kPrefix + Byte(0xEB)}));
    EXPECT_EQ(e.feedMac(kPrefix + kEndLine + "\r", 10), (Lines{kPrefix + Byte(0xED)}));
    EXPECT_EQ(e.feedIp("\xEA", 10), (Lines{Byte(0xEB)}));
}

// Each row lists the replies to the same five inputs under one loader fault; the second engine
// setting selects the fault.
TEST(KlvsimLoader, LoaderFaults) {
    const Lines eb{Byte(0xEB)}, e0{Byte(0xE0)}, e7{Byte(0xE7)}, ee{Byte(0xEE)}, ed{Byte(0xED)};
    const Lines none;
    struct Row {
        LoaderFault fault;
        Lines search, line, address, bad, end;
    } rows[] = {
        {LoaderFault::None, eb, e0, e7, ee, ed},
        {LoaderFault::NoLoader, none, none, none, none, none},
        {LoaderFault::WrongLineAck, eb, ee, ee, ee, ee},
        {LoaderFault::MissingLineAck, eb, none, none, none, none},
        // 0xEB takes a line too; the end still needs 0xED, a bad line stays refused.
        {LoaderFault::SearchByteLineAck, eb, eb, eb, ee, ed},
    };
    for (const auto& row : rows) {
        ModuleEngine e(KnownModule(), EngineSettings{1500, row.fault});
        e.feedSerial("X\r", 0);
        EXPECT_EQ(e.feedSerial("\xEA", 10), row.search) << int(row.fault);
        EXPECT_EQ(e.feedSerial(kDataLine + "\r", 20), row.line) << int(row.fault);
        EXPECT_EQ(e.feedSerial(kAddressLine + "\r", 20), row.address) << int(row.fault);
        EXPECT_EQ(e.feedSerial(kBadSumLine + "\r", 20), row.bad) << int(row.fault);
        EXPECT_EQ(e.feedSerial(kEndLine + "\r", 20), row.end) << int(row.fault);
    }
    // Without a boot loader the application is back after the silence.
    ModuleEngine e(KnownModule(), EngineSettings{1500, LoaderFault::NoLoader});
    e.feedSerial("X\r", 0);
    // Without a loader, 0xEA is just a byte in the application's line and gets no answer.
    EXPECT_TRUE(e.feedSerial("\xEA", 1500).empty());
    // The leading CR ends that unanswered line, so ">" starts a clean line.
    EXPECT_EQ(e.feedSerial("\r>\r", 1500), (Lines{">\r"}));
}

TEST(KlvsimFaults, ReplyFaultsShapeWhatLeaves) {
    ReplyFaults truncate;
    // Keeps the command letter and at most three more characters: "ULKS-20" becomes "ULKS" and
    // "DAIHAP" becomes "DAI". The CR stays, and so do all 13 lines.
    truncate.truncate = 3;
    ModuleEngine cut(KnownModule(), {}, truncate);
    const Lines read = Send(cut, Link::Ip, "Q");
    ASSERT_EQ(read.size(), 13u);
    EXPECT_EQ(read[0], "ULKS\r");
    EXPECT_EQ(read[11], "DAI\r");
    EXPECT_EQ(Send(cut, Link::Ip, ">"), (Lines{">\r"})); // the letter always stays

    ReplyFaults after;
    // After three reply lines the module answers nothing more, later commands included.
    after.silentAfter = 3;
    ModuleEngine quiet(KnownModule(), {}, after);
    EXPECT_EQ(Send(quiet, Link::Serial, "Q").size(), 3u);
    EXPECT_TRUE(Send(quiet, Link::Serial, ">").empty());

    ReplyFaults silent;
    silent.silent = true;
    ModuleEngine mute(KnownModule(), {}, silent);
    EXPECT_TRUE(Send(mute, Link::Serial, "Q").empty());
    // Silence covers the discovery answer too.
    EXPECT_TRUE(mute.discoveryAnswer().empty());

    ReplyFaults junk;
    junk.junkBefore = 2;
    junk.junkAfter = 1;
    junk.seed = 7;
    // Two engines with the same seed give the same junk. Two bytes before the reply and one after
    // make 2 + 2 + 1 = 5.
    ModuleEngine a(KnownModule(), {}, junk), b(KnownModule(), {}, junk);
    const Lines ja = Send(a, Link::Serial, ">");
    ASSERT_EQ(ja.size(), 1u);
    ASSERT_EQ(ja[0].size(), 5u);
    EXPECT_EQ(ja[0].substr(2, 2), ">\r");
    EXPECT_EQ(Send(b, Link::Serial, ">"), ja) << "the same seed gives the same junk";
}

// 26 characters: 'M', six octets of three digits, five dots and "OK" (1 + 18 + 5 + 2). Module n's
// MAC ends in n + 1 over the last two octets: 299 gives 300 = 1 × 256 + 44, shown as 001.044.
TEST(KlvsimDiscovery, AnswerIsTwentySixCharactersWithTheMacText) {
    EXPECT_EQ(ModuleEngine::DiscoveryText(DefaultNetModule(0)), "M002.075.076.000.000.001OK");
    EXPECT_EQ(ModuleEngine::DiscoveryText(DefaultNetModule(299)), "M002.075.076.000.001.044OK");
    ModuleEngine e(DefaultNetModule(0));
    EXPECT_EQ(e.discoveryAnswer().size(), 26u);
    // The MAC link only answers its own prefix.
    EXPECT_TRUE(e.feedMac("002075076000000002Q", 0).empty());
    EXPECT_TRUE(e.feedMac("002075076000000001", 0).empty());
    EXPECT_EQ(e.feedMac("002075076000000001>", 0), (Lines{"002075076000000001>"}));
}

} // namespace
} // namespace klvsim
