// klvctl's command line as plain data: LINK texts, option values, refusals.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "ctl/ctl_args.h"
#include "ctl/json_writer.h"
#include "ctl/module_words.h"

using namespace klv;
using namespace klv::ctl;

namespace {

// Parses with no environment reader, so the language is not taken from the locale.
TCtlRequest Parse(const std::vector<std::string>& args) {
    return ParseCtlArgs(args, nullptr);
}

// Matches a substring of any error, so cases need to quote only the telling part of a message.
bool AnyErrorContains(const TCtlRequest& r, const std::string& text) {
    for (const auto& e : r.Errors)
        if (e.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(CtlLink, LinkTextsAndWhatTheyOpen) {
    struct Case {
        const char* text;
        TLinkKind kind; // lkNone: refused
        int com;
        const char* macOrIp;
        const char* name;
    };
    // COM numbers run from 1 to 128, the letters may be any case and a blank may follow "COM". MAC
    // links take hyphen or colon hex groups or six dotted decimals up to 255; MacText is always
    // six three-digit decimals, so AB, cd and EF give 171, 205 and 239. An IP needs its "ip:"
    // prefix and all four parts.
    const Case cases[] = {
        {"COM3", lkSerial, 3, "", "COM3"},
        {"com128", lkSerial, 128, "", "COM128"},
        {"COM 7", lkSerial, 7, "", "COM7"},
        {"COM0", lkNone, 0, "", ""},
        {"COM129", lkNone, 0, "", ""},
        {"COM3x", lkNone, 0, "", ""},
        {"mac:02-00-00-AB-cd-EF", lkMac, 0, "002.000.000.171.205.239", "mac:02-00-00-AB-CD-EF"},
        {"MAC:02:00:00:01:02:03", lkMac, 0, "002.000.000.001.002.003", "mac:02-00-00-01-02-03"},
        {"mac:2.0.0.1.2.255", lkMac, 0, "002.000.000.001.002.255", "mac:02-00-00-01-02-FF"},
        {"mac:02-00-00-01-02", lkNone, 0, "", ""},
        {"mac:02-00-00-01-02-GG", lkNone, 0, "", ""},
        {"mac:2.0.0.1.2.256", lkNone, 0, "", ""},
        {"ip:192.168.0.20", lkIp, 0, "192.168.0.20", "ip:192.168.0.20"},
        {"ip:192.168.0", lkNone, 0, "", ""},
        {"ip:", lkNone, 0, "", ""},
        {"192.168.0.20", lkNone, 0, "", ""},
        {"", lkNone, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto link = ParseLinkArg(c.text, error);
        if (c.kind == lkNone) {
            EXPECT_FALSE(link) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(link) << c.text << ": " << error;
        EXPECT_EQ(link->Kind, c.kind) << c.text;
        EXPECT_EQ(link->ComPort, c.com) << c.text;
        // Serial links must leave Ip empty, MAC links are judged by MacText and IP links by Ip.
        EXPECT_EQ(c.kind == lkMac ? link->MacText : link->Ip, c.kind == lkSerial ? "" : c.macOrIp)
            << c.text;
        // The name is written back in one form: upper-case COM, a lower-case "mac:" prefix with
        // hyphenated upper-case hex, and the IP as given.
        EXPECT_EQ(LinkName(*link), c.name) << c.text;
    }
}

TEST(CtlArgs, ValuesOfTheWatchdogAndTheClear) {
    // Seconds become tenths: "2.5" gives 25. "off" and "0" both give 0.
    for (auto [text, tenths] : std::vector<std::pair<std::string, int>>{
             {"2.5", 25}, {"0", 0}, {"off", 0}, {"20", 200}, {"0.5", 5}, {"12.0", 120}})
        EXPECT_EQ(ParseWatchdogTime(text), tenths) << text;
    // Only steps of 0.5 up to 20 are taken, with digits on both sides of a point, so "1.", ".5",
    // "1.25" and "20.5" are all refused.
    for (const char* bad : {"2.3", "20.5", "-1", "1.", ".5", "2,5", "", "1.25", "x"})
        EXPECT_FALSE(ParseWatchdogTime(bad)) << bad;

    // Each listed output sets its bit: outputs 0 and 7 give 0x81, and an "A" prefix in either case
    // is allowed. Repeating output 2 adds nothing, so the second list gives 0x0C.
    EXPECT_EQ(ParseOutputList("0,7"), 0x81);
    EXPECT_EQ(ParseOutputList("A2,a3,2"), 0x0C);
    for (const char* bad : {"8", "0,,1", "", "0-3", "01"})
        EXPECT_FALSE(ParseOutputList(bad)) << bad;

    // Keys are upper-cased before they are checked; the refused cases cover a wrong first or
    // second letter, a wrong digit and a wrong length.
    EXPECT_EQ(ParseVariantKey("ER1"), "ER1");
    EXPECT_EQ(ParseVariantKey("ul0"), "UL0");
    for (const char* bad : {"XR1", "EX1", "ER2", "ER", "ER10"})
        EXPECT_FALSE(ParseVariantKey(bad)) << bad;
}

TEST(CtlArgs, CommandsWithTheirLinkFilesAndTheProgramsLinkOptions) {
    // Program-wide link options may stand before the command, in both the separate and the "="
    // form.
    const auto r = Parse({"--broadcast", "127.255.255.255", "--mac-port=41300", "watchdog",
                          "ip:127.0.0.1", "--time", "2.5", "--outputs", "0,7", "--ping", "--json"});
    // gtest builds the streamed message only on failure, and only then can Errors.front() be read.
    ASSERT_TRUE(r.Errors.empty()) << r.Errors.front();
    EXPECT_EQ(r.Command, TCtlCommand::Watchdog);
    EXPECT_EQ(r.Link.Net.BroadcastAddress, "127.255.255.255");
    EXPECT_EQ(r.Link.Net.MacPort, 41300);
    EXPECT_EQ(r.WatchdogTenths, 25);
    EXPECT_EQ(r.WatchdogOutputs, 0x81);
    EXPECT_TRUE(r.WatchdogPing);
    EXPECT_TRUE(r.Json);

    const auto t = Parse({"telegrams", "COM3", "write", "t.bin", "--com", "3=/tmp/x"});
    ASSERT_TRUE(t.Errors.empty());
    EXPECT_TRUE(t.TelegramsWrite);
    EXPECT_EQ(t.File, "t.bin");
    // --com maps COM number 3 to a device path for serial links.
    EXPECT_EQ(t.Link.ComMap, "3=/tmp/x");

    const auto c = Parse({"clear", "mac:02-00-00-01-02-03", "--key", "er1", "--key-only"});
    ASSERT_TRUE(c.Errors.empty());
    EXPECT_EQ(c.Key, "ER1");
    EXPECT_TRUE(c.KeyOnly);
    EXPECT_EQ(Parse({"clear", "COM1"}).Key, "AA0"); // the reset dialog's choices as it opens

    // --ip is split into four numbers. A mask that is not given stays unset, and the password
    // comes only from a file.
    const auto n = Parse({"net", "mac:02-00-00-01-02-03", "--ip", "10.0.0.7", "--no-dhcp", "--user",
                          "admin", "--password-file", "/tmp/pw"});
    ASSERT_TRUE(n.Errors.empty());
    EXPECT_EQ(n.Net.Ip, (std::array<int, 4>{10, 0, 0, 7}));
    EXPECT_EQ(n.Net.Dhcp, false);
    EXPECT_FALSE(n.Net.NetMask);
    EXPECT_EQ(n.Net.PasswordFile, "/tmp/pw");

    // The firmware file's check takes the file alone, no link.
    const auto f = Parse({"firmware", "--check", "app.hex"});
    ASSERT_TRUE(f.Errors.empty()) << f.Errors.front();
    EXPECT_TRUE(f.FirmwareCheck);
    EXPECT_FALSE(f.Target.has_value());
    EXPECT_EQ(f.File, "app.hex");
}

TEST(CtlArgs, RefusedCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Misspelt commands and options get the nearest word as a suggestion. A device path given as
    // LINK is refused with the --com mapping to use: COM1 when none is mapped, the next free
    // number (3) when 1 and 2 are mapped, and the mapped number when the path already has one.
    const Case cases[] = {
        {{}, "no command"},
        {{"reed", "COM3"}, "unknown command: reed (did you mean read?)"},
        {{"read"}, "read: LINK is missing (klvctl read LINK)"},
        {{"read", "COM3", "extra"}, "one argument too many: \"extra\""},
        {{"read", "COM0"}, "not a COM port"},
        {{"read", "COM3", "--bogus"}, "unknown option: --bogus"},
        {{"telegrams", "COM3", "read"},
         "telegrams: FILE is missing (klvctl telegrams LINK read|write FILE)"},
        {{"frimware", "COM3", "a.hex"}, "(did you mean firmware?)"},
        {{"read", "COM3", "--verfy"}, "(did you mean --verify?)"},
        {{"read", "/dev/ttyUSB7"}, "--com 1=/dev/ttyUSB7 and COM1 as LINK"},
        {{"read", "/dev/ttyUSB7", "--com", "1=/dev/ttyS0,2=/dev/ttyS1"},
         "--com 3=/dev/ttyUSB7 and COM3 as LINK"},
        {{"read", "/dev/ttyS1", "--com", "2=/dev/ttyS1"}, "/dev/ttyS1 is COM2: give COM2 as LINK"},
        {{"write", "/dev/ttyS1"}, "--com 1=/dev/ttyS1"},
        {{"read", "COM3", "--brodcast=127.255.255.255"}, "(did you mean --broadcast?)"},
        {{"read", "COM3", "--time", "2"}, "not an option of read"},
        {{"read", "COM3", "--mac-port", "0"}, "--mac-port"},
        {{"watchdog", "COM3"}, "--time is needed"},
        {{"watchdog", "COM3", "--time", "0", "--outputs", "1"}, "need a time above 0"},
        {{"watchdog", "COM3", "--time", "2.3"}, "steps of 0.5"},
        {{"watchdog", "COM3", "--time", "2", "--ping"}, "MAC or IP link"},
        {{"telegrams", "COM3", "send", "f"}, "read or write"},
        {{"net", "ip:127.0.0.1", "--ip", "10.0.0.7"}, "MAC link only"},
        {{"net", "mac:02-00-00-01-02-03"}, "nothing to change"},
        {{"net", "mac:02-00-00-01-02-03", "--ip", "10.0.0.0"}, "--ip"},
        {{"net", "mac:02-00-00-01-02-03", "--mask", "255.255.256.0"}, "--mask"},
        {{"net", "mac:02-00-00-01-02-03", "--user", "seventeen-letters"}, "--user"},
        {{"clear", "COM3", "--key", "ZZ9"}, "variant key"},
        {{"write", "COM3"}, "write: FILE.cfg is missing"},
        {{"write", "COM3", "a.cfg", "--name", "twenty-one characters"}, "--name"},
        {{"read", "COM3", "--verify"}, "not an option of read"},
        {{"report", "a.cfg"}, "--pdf OUT.pdf is needed"},
        {{"firmware", "--check", "COM3", "app.hex"}, "one argument too many"},
        {{"read", "COM3", "--check"}, "not an option of read"},
        {{"report", "a.cfg", "--pdf", "o.pdf", "--lang", "fr"}, "--lang: de or en"},
        {{"read", "COM3", "--lang", "en"}, "not an option of read"},
    };
    for (const Case& c : cases) {
        const auto r = Parse(c.args);
        EXPECT_TRUE(AnyErrorContains(r, c.says))
            << (c.args.empty() ? "(none)" : c.args[0]) << " -> "
            << (r.Errors.empty() ? "accepted" : r.Errors.front());
    }
    // Nothing is near enough to suggest.
    EXPECT_EQ(Parse({"read", "COM3", "--bogus"}).Errors,
              std::vector<std::string>{"unknown option: --bogus"});
    // A device the machine numbered itself.
    const auto found =
        ParseCtlArgs({"read", "/dev/ttyUSB0"}, nullptr, {{1, "/dev/ttyS0"}, {4, "/dev/ttyUSB0"}});
    EXPECT_TRUE(AnyErrorContains(found, "/dev/ttyUSB0 is COM4: give COM4 as LINK"));
}

// The language of the texts: --lang, else the locale's when German or
// English (LC_ALL before LC_MESSAGES before LANG), else German.
TEST(CtlArgs, LanguageFromTheOptionElseTheLocale) {
    using Env = std::map<std::string, std::string>;
    const struct {
        std::vector<std::string> args;
        Env env;
        const char* lang;
    } cases[] = {
        {{"scan"}, {}, "de"},
        {{"scan"}, {{"LANG", "C.UTF-8"}}, "de"},
        {{"scan"}, {{"LANG", "en_US.UTF-8"}}, "en"},
        {{"scan"}, {{"LANG", "fr_FR.UTF-8"}}, "de"},
        {{"scan"}, {{"LC_ALL", "de_AT.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "de"},
        {{"scan"}, {{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB"}, {"LANG", "de_DE"}}, "en"},
        {{"scan", "--lang", "de"}, {{"LANG", "en_US.UTF-8"}}, "de"},
        {{"report", "a.cfg", "--pdf", "o.pdf", "--lang", "en"}, {}, "en"},
        {{"report", "a.cfg", "--pdf", "o.pdf"}, {{"LC_ALL", "en_IE.UTF-8"}}, "en"},
    };
    for (const auto& c : cases) {
        // Stands in for the environment: a name missing from the case's map reads as unset.
        const auto r = ParseCtlArgs(c.args, [&c](const char* name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        EXPECT_TRUE(r.Errors.empty()) << c.args[0] << ": " << r.Errors.front();
        EXPECT_EQ(r.Lang, c.lang) << c.args.back() << " " << c.env.size();
    }
}

// A password on the command line is seen by every user of the machine: it is
// refused, and the refusal does not repeat it.
TEST(CtlArgs, APasswordOnTheCommandLineIsRefusedWithoutEchoingIt) {
    // Both the separate and the "=" form of --password are refused.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"net", "mac:02-00-00-01-02-03", "--password", "s3cret!", "--ip", "10.0.0.7"},
             {"net", "mac:02-00-00-01-02-03", "--password=s3cret!", "--ip", "10.0.0.7"},
             // taken as another option's value, and quoted as a bad one
             {"net", "mac:02-00-00-01-02-03", "--ip-port", "--password=s3cret!"}}) {
        const auto r = Parse(args);
        ASSERT_FALSE(r.Errors.empty());
        // Every error, not only the first, must be free of the password text.
        for (const auto& e : r.Errors)
            EXPECT_EQ(e.find("s3cret"), std::string::npos) << e;
    }
}

TEST(CtlOutput, JsonTextsAreEscapedAndNested) {
    TJsonWriter json;
    json.BeginObject()
        .String("name", "a\"b\\c\r\x01")
        .BeginArray("list")
        .Number({}, 1)
        .Number({}, 2)
        .EndArray()
        .Decimal("t", 25)
        .Bool("ok", true)
        .EndObject();
    EXPECT_EQ(json.Text(), R"({"name":"a\"b\\c\r\u0001","list":[1,2],"t":2.5,"ok":true})");
}

TEST(CtlOutput, ChannelDifferencesNameTheOutputAndBothRecords) {
    TChannelBlock expected = DefaultChannelBlock();
    TChannelBlock held = expected;
    EXPECT_TRUE(ChannelDifferences(expected, held).empty());
    expected[2].Func() = cfOnDelay;
    expected[2].InputMask() = 0x04;
    // Records that are equal give no line; the one changed output gives one line, with the held
    // record as "module" and the expected one as "file".
    const auto diff = ChannelDifferences(expected, held);
    ASSERT_EQ(diff.size(), 1u);
    // Each record is printed as its eight bytes in 16 hex digits, function byte first and input
    // mask second.
    EXPECT_EQ(diff[0], "A2: module holds none [0000000100010000], file has on-delay "
                       "[0204000100010000]");
    EXPECT_EQ(WatchdogWords({25, 0x81, true}), "2.5 s, outputs 0,7, ping");
    // A default setting reads "off"; a set one lists the time, the output numbers and the ping
    // flag.
    EXPECT_EQ(WatchdogWords({}), "off");
}

} // namespace
