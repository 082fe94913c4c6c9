// diff, apply and batch as plain data: what counts as a difference, the
// inventory's lines, the routing of replies on the shared socket and the
// results' CSV.
#include <gtest/gtest.h>

#include "core/ansi_text.h"
#include "ctl/batch_report.h"
#include "ctl/config_diff.h"
#include "ctl/ctl_args.h"
#include "ctl/datagram_router.h"
#include "ctl/exit_codes.h"
#include "ctl/inventory.h"

using namespace klv;
using namespace klv::ctl;

namespace {

// Keeps only the field names, so a case compares which fields differ and in what order.
std::vector<std::string> Fields(const std::vector<TFieldDiff>& diffs) {
    std::vector<std::string> out;
    for (const auto& d : diffs)
        out.push_back(d.Field);
    return out;
}

// A module as a read leaves it: name, channels, firmware with the watchdog.
TModuleConfig HeldModule() {
    TModuleConfig m;
    m.Identity.ModuleName = "Linie 4";
    m.Identity.FirmwareNumber = 217;
    // With the watchdog feature on, the watchdog setting takes part in the comparison.
    m.Features.ffWatchdog = true;
    m.ModuleChannels[2].Func() = cfOnDelay;
    m.ModuleChannels[2].InputMask() = 0x05;
    // 25 in the 100 ms base, which the diff words show as 2.5 s.
    m.ModuleChannels[2].T1Value() = 25;
    m.ModuleChannels[2].T1Base() = tb100ms;
    m.ModuleChannels[1].Extra() = 3; // "1sec"
    return m;
}

TConfigFileRec FileOf(const TModuleConfig& m) {
    // Starts from the default file record, then takes the held name and channels, so the file
    // matches the module until a case changes it.
    TConfigFileRec rec = DefaultConfigFileRec();
    rec.ModuleName = m.Identity.ModuleName;
    rec.Channels = m.ModuleChannels;
    return rec;
}

TEST(ConfigDiff, FieldsThatDifferAndThoseThatOnlyLookDifferent) {
    struct Case {
        const char* what;
        std::function<void(TModuleConfig& held, TConfigFileRec& file,
                           std::optional<TWatchdogSetting>& wd, bool& network)>
            change;
        std::vector<std::string> fields;
        bool channels; // a whole write is needed
    };
    // channels is true only when a channel field differs. Name and watchdog differences can be
    // applied without writing the channel block.
    const std::vector<Case> cases = {
        {"equal", [](auto&, auto&, auto&, auto&) {}, {}, false},
        {"one channel",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) {
             f.Channels[3].Func() = cfPulsePause;
             f.Channels[3].InputMask() = 0x08;
             f.Channels[3].T2Value() = 4;
             f.Channels[3].Negate() = 255;
         },
         {"A3 function", "A3 inputs", "A3 negated", "A3 T2"},
         true},
        {"only the name",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) { f.ModuleName = "Band 7"; },
         {"name"},
         false},
        {"a blank after the module's name is no difference",
         [](TModuleConfig& m, auto&, auto&, auto&) { m.Identity.ModuleName = "Linie 4 "; },
         {},
         false},
        {"the interval",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) { f.Channels[1].Extra() = 5; },
         {"automatic message interval"},
         true},
        // A write sends the module's own interval for one outside the list.
        {"an interval outside the list is not compared",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) { f.Channels[1].Extra() = 12; },
         {},
         false},
        {"a mode outside its range goes out as standard",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) { f.Channels[0].Extra() = 7; },
         {},
         false},
        {"the mode",
         [](TModuleConfig&, TConfigFileRec& f, auto&, auto&) {
             f.Channels[0].Extra() = amTelegram;
         },
         {"automatic message mode"},
         true},
        // The editor gives a direct output without inputs its own input.
        {"a channel as the editor normalises it",
         [](TModuleConfig& m, TConfigFileRec& f, auto&, auto&) {
             m.ModuleChannels[4].Func() = cfDirect;
             m.ModuleChannels[4].InputMask() = 0x10;
             f.Channels[4].Func() = cfDirect;
             f.Channels[4].InputMask() = 0;
         },
         {},
         false},
        {"the watchdog on a module without it",
         [](TModuleConfig& m, auto&, std::optional<TWatchdogSetting>& wd, auto&) {
             m.Features.ffWatchdog = false;
             wd = TWatchdogSetting{25, 0x81, false};
         },
         {"watchdog"},
         false},
        {"the ping counts on the network links",
         [](TModuleConfig& m, auto&, std::optional<TWatchdogSetting>& wd, bool& network) {
             m.Watchdog = {25, 0x81, false};
             wd = TWatchdogSetting{25, 0x81, true};
             network = true;
         },
         {"watchdog"},
         false},
        {"and not on the serial link, which keeps the module's",
         [](TModuleConfig& m, auto&, std::optional<TWatchdogSetting>& wd, auto&) {
             m.Watchdog = {25, 0x81, false};
             wd = TWatchdogSetting{25, 0x81, true};
         },
         {},
         false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh module and file, so changes never leak between cases.
        TModuleConfig held = HeldModule();
        TConfigFileRec file = FileOf(held);
        std::optional<TWatchdogSetting> wd;
        bool network = false;
        c.change(held, file, wd, network);
        const auto diffs =
            ConfigDifferences(held, TargetFromFile(file, AnsiToUtf8(file.ModuleName), wd), network);
        EXPECT_EQ(Fields(diffs), c.fields) << c.what << "\n" << DiffWords(diffs);
        EXPECT_EQ(ChannelsDiffer(diffs), c.channels) << c.what;
    }
}

TEST(ConfigDiff, WordsAndJsonNameBothSides) {
    TModuleConfig held = HeldModule();
    TConfigFileRec file = FileOf(held);
    file.ModuleName = "Band \"7\"";
    file.Channels[2].T1Base() = tbMin;
    const auto diffs = ConfigDifferences(held, TargetFromFile(file, "Band \"7\"", {}), false);
    // Words put two blanks before each field and quote names without escaping. The T1 base shows:
    // 25 in 100 ms is 2.5 s, 25 in minutes is 25 min.
    EXPECT_EQ(DiffWords(diffs), "  name: module \"Linie 4\", file \"Band \"7\"\"\n"
                                "  A2 T1: module 2.5 s, file 25 min\n");
    TJsonWriter json;
    json.BeginObject();
    DiffJson(json, "d", diffs);
    json.EndObject();
    // The JSON escapes the inner quotes and adds "output" only to channel fields; the name field
    // has none.
    EXPECT_EQ(json.Text(), "{\"d\":[{\"field\":\"name\",\"module\":\"Linie 4\",\"file\":\"Band "
                           "\\\"7\\\"\"},{\"field\":\"A2 T1\",\"output\":2,\"module\":\"2.5 "
                           "s\",\"file\":\"25 min\"}]}");
}

TEST(Inventory, LinesHeaderQuotesAndLinesThatCannotRun) {
    const std::string text = "\xEF\xBB\xBF"
                             "Link,File,Name\r\n"
                             "# the line's first station\r\n"
                             "COM3, a.cfg\r\n"
                             "\r\n"
                             "mac:02-4B-4C-00-00-01,/abs/b.cfg,\"Band, 7 \"\"Ost\"\"\"\n"
                             "MAC:02:4b:4c:00:00:01,c.cfg\n"
                             "ip:127.0.0.2,d.cfg,\n"
                             "COM9\n"
                             "nolink,e.cfg\n"
                             "COM4,f.cfg,\"open\n"
                             "COM5,g.cfg,123456789012345678901\n"
                             "ip:127.0.0.3,,x";
    std::string error;
    const auto lines = ParseInventory(text, "/plant/line4", error);
    EXPECT_EQ(error, "");
    struct Want {
        int line;
        std::string file, name, error;
    };
    const std::vector<Want> want = {
        {3, "/plant/line4/a.cfg", "", ""},
        {5, "/abs/b.cfg", "Band, 7 \"Ost\"", ""},
        {6, "", "", "the same module as line 5"},
        {7, "/plant/line4/d.cfg", "", ""},
        {8, "", "", "expects link,file or link,file,name; has 1 field(s)"},
        {9, "", "", "not a link"},
        {10, "", "", "a quote is not closed"},
        {11, "", "", "the name has more than 20 characters"},
        {12, "", "", "no file named"},
    };
    ASSERT_EQ(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& l = lines[i];
        const auto& w = want[i];
        EXPECT_EQ(l.LineNumber, w.line);
        if (w.error.empty()) {
            EXPECT_EQ(l.Error, "") << w.line;
            ASSERT_TRUE(l.Link) << w.line;
            EXPECT_EQ(l.File, w.file);
            // A trailing empty name field means no name at all, not an empty one.
            EXPECT_EQ(l.Name.value_or(""), w.name);
        } else {
            EXPECT_NE(l.Error.find(w.error), std::string::npos) << w.line << ": " << l.Error;
        }
    }
    EXPECT_EQ(lines[0].Link->ComPort, 3);

    // Without a header the first line is a module; no module at all is an error.
    EXPECT_EQ(ParseInventory("COM3,a.cfg", "", error).front().File, "a.cfg");
    // A file with only a header and comments returns the "no module" error through the
    // out-parameter.
    ParseInventory("link,file,name\n# nothing yet\n", "", error);
    EXPECT_NE(error.find("no module"), std::string::npos);
}

TEST(DatagramRouter, EachReplyReachesItsOwnModule) {
    TDatagramRouter router;
    const std::string mac1 = "002075076000000001", mac2 = "002075076000000002";
    ASSERT_TRUE(router.AddMac(mac1, 0));
    ASSERT_TRUE(router.AddMac(mac2, 1));
    ASSERT_TRUE(router.AddIp("127.0.0.1", 2));
    ASSERT_TRUE(router.AddIp("127.0.0.2", 3));
    EXPECT_FALSE(router.AddIp("127.0.0.2", 4));
    // A MAC entry must be the full 18-digit prefix.
    EXPECT_FALSE(router.AddMac("0020750760", 4)); // not a prefix

    // MAC replies come from the same address as the IP module's: the prefix
    // decides.
    EXPECT_EQ(router.Route(mac2 + "S004D3C2B1A000000", "127.0.0.1"), 1);
    EXPECT_EQ(router.Route(mac1 + "Z0", "127.0.0.1"), 0);
    EXPECT_EQ(router.Route("S004D3C2B1A000000\r", "127.0.0.1"), 2);
    EXPECT_EQ(router.Route("UKLV Net\r", "127.0.0.2"), 3);
    // A prefix alone, another module's prefix, a stranger: nobody's.
    EXPECT_EQ(router.Route(mac1, "127.0.0.9"), std::nullopt);
    EXPECT_EQ(router.Route("002075076000000003S0", "127.0.0.9"), std::nullopt);
    EXPECT_EQ(router.Route("S0\r", "127.0.0.9"), std::nullopt);
    // A module whose operation ended gets nothing more.
    router.Remove(1);
    router.Remove(3);
    EXPECT_EQ(router.Route(mac2 + "S0", "127.0.0.1"), 2); // from 127.0.0.1: the IP module's now
    EXPECT_EQ(router.Route("U\r", "127.0.0.2"), std::nullopt);
    // A removed module's prefix can be registered again under a new index.
    EXPECT_TRUE(router.AddMac(mac2, 5));
}

TEST(BatchReport, VerdictsSummaryAndCsvThatReadsBack) {
    std::string error;
    // The fourth line cannot parse, so its result never runs.
    const auto lines =
        ParseInventory("COM3,a.cfg\nCOM4,b.cfg,\"Band, 2\"\nCOM5,c.cfg\nbad,d\n", "", error);
    std::vector<TBatchResult> results(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        results[i].Line = lines[i];
    results[0].Ran = results[1].Ran = results[2].Ran = true;
    results[0].Outcome.Identified = true; // held the file already
    results[0].Seconds = 0.25;
    results[1].Outcome.Identified = results[1].Outcome.Changed = true;
    results[1].Outcome.NameAfter = "Band, 2";
    results[1].Outcome.Before = {{"name", -1, "x", "Band, 2"}, {"A2 T1", 2, "0 s", "2.5 s"}};
    results[1].Seconds = 6.54;
    results[2].Outcome.Code = ecNoAnswer;
    results[2].Outcome.Failure = "read: no answer from the module";

    // The arguments are the total seconds and the number of jobs; the slowest time, 6.54 s, is
    // printed to one decimal as 6.5.
    const TBatchSummary s = Summarise(results, 7.0, 3);
    EXPECT_EQ(Verdict(results[0]), "unchanged");
    EXPECT_EQ(Verdict(results[1]), "changed");
    EXPECT_EQ(Verdict(results[2]), "failed");
    // A line that never ran counts as failed, just like one with a failure code.
    EXPECT_EQ(Verdict(results[3]), "failed");
    EXPECT_EQ(SummaryWords(s), "Summary: 4 module(s): 1 unchanged, 1 changed, 2 failed\n"
                               "Time: 7.0 s in all, 3 module(s) at once, the slowest 6.5 s\n");
    // One failure is enough to make the whole batch fail; the two good results alone give success.
    EXPECT_EQ(BatchExitCode(s), ecFailed);
    EXPECT_EQ(BatchExitCode(Summarise({results[0], results[1]}, 7, 2)), ecSuccess);

    const std::string csv = BatchCsv(results);
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 0;
    // Each line is split again with SplitCsvLine, which checks that quoted names with commas read
    // back as one field.
    while (pos < csv.size()) {
        const auto end = csv.find('\n', pos);
        std::vector<std::string> f;
        ASSERT_TRUE(SplitCsvLine(csv.substr(pos, end - pos), f));
        rows.push_back(f);
        pos = end + 1;
    }
    // A header row plus one row per inventory line, the unparsed line included, all with the same
    // number of fields.
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    EXPECT_EQ(rows[0][8], "verdict");
    EXPECT_EQ(rows[2][5], "Band, 2");
    // The fields that differed before the change are joined with "; ".
    EXPECT_EQ(rows[2][6], "name; A2 T1");
    EXPECT_EQ(rows[2][7], "equal");
    EXPECT_EQ(rows[3][9], "3");
    EXPECT_EQ(rows[3][11], "read: no answer from the module");
    EXPECT_EQ(rows[4][9], "2");
}

TEST(CtlArgs, DiffApplyAndBatch) {
    const auto parse = [](const std::vector<std::string>& args) {
        return ParseCtlArgs(args, nullptr);
    };
    auto r = parse({"apply", "COM3", "a.cfg", "--name", "Band 7", "--time", "2.5", "--outputs",
                    "0,7", "--json"});
    ASSERT_TRUE(r.Errors.empty()) << r.Errors.front();
    EXPECT_EQ(r.Command, TCtlCommand::Apply);
    // apply takes the watchdog options and marks them as given; diff without them leaves
    // WatchdogGiven false.
    EXPECT_TRUE(r.WatchdogGiven);
    EXPECT_EQ(r.WatchdogTenths, 25);
    EXPECT_EQ(r.WatchdogOutputs, 0x81);
    r = parse({"diff", "mac:02-4B-4C-00-00-01", "a.cfg"});
    ASSERT_TRUE(r.Errors.empty());
    EXPECT_FALSE(r.WatchdogGiven);
    r = parse({"batch", "line4.csv", "--jobs", "8", "--csv", "out.csv"});
    ASSERT_TRUE(r.Errors.empty());
    EXPECT_EQ(r.File, "line4.csv");
    EXPECT_EQ(r.Jobs, 8);
    // batch names its inventory in File and has no single target.
    EXPECT_FALSE(r.Target);

    // --outputs without --time is refused. --jobs must lie between 1 and 128, and --json and --csv
    // cannot be used together.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"diff", "COM3", "a.cfg", "--outputs", "1"}, "belong to a watchdog --time"},
        {{"apply", "COM3"}, "FILE.cfg is missing"},
        {{"batch", "l.csv", "--jobs", "0"}, "--jobs"},
        {{"batch", "l.csv", "--jobs", "129"}, "--jobs"},
        {{"batch", "l.csv", "--json", "--csv", "o.csv"}, "not both"},
        {{"batch", "l.csv", "--verify"}, "not an option of batch"},
    };
    for (const auto& [args, why] : refused) {
        const auto p = parse(args);
        ASSERT_FALSE(p.Errors.empty()) << args[0];
        // Only the first error is checked for the expected reason.
        EXPECT_NE(p.Errors.front().find(why), std::string::npos) << p.Errors.front();
    }
}

} // namespace
