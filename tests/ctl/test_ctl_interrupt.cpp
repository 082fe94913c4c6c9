// klvctl interrupted: the first SIGINT or SIGTERM (handed to the runner by the
// event loop) stops an operation between two commands; the report names the
// steps that reached the module and reads back what it then holds, and the
// simulated module holds exactly that. On the virtual clock against klvsim's
// module engine, an interrupt in every gap of the write sequence.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "ctl/ctl_runner.h"
#include "ctl/exit_codes.h"
#include "files/config_file.h"
#include "files/telegram_store.h"
#include "protocol/sequences.h"
#include "protocol/telegrams.h"
#include "support/ctl_world.h"

using namespace klv;
using namespace klv::test;

namespace {

struct Outcome {
    int Code = -1;
    std::string Out, Err;
};

// Runs klvctl's request in the world; `interruptAtMs` >= 0 hands the runner a
// SIGINT at that virtual time.
Outcome RunCtl(World& w, const std::vector<std::string>& args, std::int64_t interruptAtMs = -1) {
    const ctl::TCtlRequest request =
        ctl::ParseCtlArgs(args, [](const char*) { return std::optional<std::string>(); });
    EXPECT_TRUE(request.Errors.empty());
    std::ostringstream out, err;
    Outcome o;
    {
        ctl::TCtlRunner runner(
            {w.c, w.waits, w.net, w.links, w.serial, w.loaderPort, w.fs, nullptr, nullptr}, out,
            err);
        if (interruptAtMs >= 0)
            w.clock.Post(interruptAtMs, [&runner] { runner.Interrupt(SIGINT); });
        o.Code = runner.Run(request);
    }
    o.Out = out.str();
    o.Err = err.str();
    return o;
}

bool IsStep(const std::string& bytes) {
    return !bytes.empty() && (bytes[0] == 'n' || bytes[0] == 'z' || bytes[0] == 'X');
}

// Every channel and the name differ from what the simulated module holds.
TConfigFileRec Golden() {
    TConfigFileRec rec = DefaultConfigFileRec();
    rec.ModuleName = "Halle 2";
    for (int i = 0; i < kChannelCount; ++i) {
        auto& ch = rec.Channels[static_cast<std::size_t>(i)];
        ch.Func() = cfDirect;
        ch.InputMask() = static_cast<std::uint8_t>(1u << i);
    }
    return rec;
}

const std::vector<std::string> kWriteSteps = {"name", "A0", "A1", "A2", "A3",
                                              "A4",   "A5", "A6", "A7", "restart"};

std::string Joined(std::vector<std::string>::const_iterator from,
                   std::vector<std::string>::const_iterator to) {
    std::string out;
    for (auto it = from; it != to; ++it)
        out += (out.empty() ? "" : ", ") + *it;
    return out;
}

TEST(CtlInterrupt, AWriteStopsInEveryGapAndTheReportNamesWhatTheModuleHolds) {
    const TConfigFileRec golden = Golden();
    // When each step of an uninterrupted write leaves.
    std::vector<std::int64_t> stepAt;
    {
        World w;
        w.fs.files["golden.cfg"] = EncodeConfigFile(golden);
        ASSERT_EQ(RunCtl(w, {"write", "COM3", "golden.cfg"}).Code, ctl::ecSuccess);
        for (const Sent& s : w.line.Wire)
            if (IsStep(s.Bytes))
                stepAt.push_back(s.AtMs);
        ASSERT_EQ(stepAt.size(), kWriteSteps.size());
    }
    // An interrupt halfway through the wait after step k: steps 0..k went out.
    for (std::size_t k = 0; k < kWriteSteps.size(); ++k) {
        SCOPED_TRACE("interrupted after " + kWriteSteps[k]);
        World w;
        w.fs.files["golden.cfg"] = EncodeConfigFile(golden);
        const TChannelBlock before = w.line.Module().state().channels;
        const std::int64_t at = k + 1 < stepAt.size() ? (stepAt[k] + stepAt[k + 1]) / 2
                                                      : stepAt[k] + kWriteSettleMs / 2;
        const Outcome o = RunCtl(w, {"write", "COM3", "golden.cfg"}, at);
        EXPECT_EQ(o.Code, ctl::ecInterrupted) << o.Err;

        // Nothing but reads after the interrupt.
        for (const Sent& s : w.line.Wire) {
            if (s.AtMs > at) {
                EXPECT_TRUE(s.Bytes == "Q" || s.Bytes == "\r") << s.Bytes;
            }
        }

        const std::string reached = Joined(kWriteSteps.begin(), kWriteSteps.begin() + k + 1);
        EXPECT_NE(o.Err.find("COM3: write: reached the module: " + reached + "\n"),
                  std::string::npos)
            << o.Err;
        if (k + 1 < kWriteSteps.size())
            EXPECT_NE(o.Err.find("COM3: write: not sent: " +
                                 Joined(kWriteSteps.begin() + k + 1, kWriteSteps.end()) + "\n"),
                      std::string::npos)
                << o.Err;
        else
            EXPECT_EQ(o.Err.find("not sent"), std::string::npos) << o.Err;
        EXPECT_NE(o.Err.find("the module now holds what is printed on standard output"),
                  std::string::npos)
            << o.Err;

        // The module holds the channels that went out and its old ones
        // beyond them; what klvctl read back and printed is that.
        const auto& module = w.line.Module().state();
        EXPECT_EQ(module.name, "Halle 2");
        for (std::size_t i = 0; i < kChannelCount; ++i)
            EXPECT_EQ(module.channels[i], i + 1 <= k ? golden.Channels[i] : before[i]) << "A" << i;
        EXPECT_EQ(w.c.Model.ModuleChannels, module.channels);
        EXPECT_NE(o.Out.find("Name:           Halle 2"), std::string::npos) << o.Out;
    }
}

// Before any step: nothing is sent and nothing needs reading back.
TEST(CtlInterrupt, AnInterruptWhileTheLinkOpensSendsNothing) {
    World w;
    w.fs.files["golden.cfg"] = EncodeConfigFile(Golden());
    const TChannelBlock before = w.line.Module().state().channels;
    const Outcome o = RunCtl(w, {"write", "COM3", "golden.cfg"}, 0);
    EXPECT_EQ(o.Code, ctl::ecInterrupted);
    EXPECT_NE(o.Err.find("COM3: write: nothing that changes the module was sent"),
              std::string::npos)
        << o.Err;
    for (const Sent& s : w.line.Wire)
        EXPECT_FALSE(IsStep(s.Bytes)) << s.Bytes;
    EXPECT_EQ(w.line.Module().state().channels, before);
    EXPECT_TRUE(o.Out.empty()) << o.Out;
}

// The other sequences stop between two commands too; --json carries the
// steps in both lists and the exit code.
TEST(CtlInterrupt, ClearAndTelegramsStopBetweenTwoCommandsAndSayItInJson) {
    struct Case {
        std::vector<std::string> Args;
        std::int64_t AtMs; // after the link opened (about 20 ms)
        std::string Sent, NotSentHead;
    };
    const Case cases[] = {
        // The name clear at 20 ms, channels every 500 ms after it.
        {{"clear", "COM3", "--json"}, 20 + 500 + 250, R"(["name","A0"])", R"(["A1",)"},
        // Telegram halves every step.
        {{"telegrams", "COM3", "write", "tg.bin", "--json"},
         20 + 3 * kTelegramStepMs / 2,
         R"(["E0 half 1","E0 half 2"])",
         R"(["E1 half 1",)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Args[0]);
        World w;
        TTelegramTable table{};
        table[0] = {2, {'O', 'K'}};
        w.fs.files["tg.bin"] = EncodeTelegramTable(table);
        const Outcome o = RunCtl(w, k.Args, k.AtMs);
        EXPECT_EQ(o.Code, ctl::ecInterrupted) << o.Err;
        // One JSON object: what the module holds, and the interrupt.
        EXPECT_EQ(o.Out.find('{'), 0u) << o.Out;
        EXPECT_EQ(o.Out.find("\n"), o.Out.size() - 1) << o.Out;
        EXPECT_NE(o.Out.find("\"exit_code\":6"), std::string::npos) << o.Out;
        EXPECT_NE(o.Out.find("\"interrupted\":\"SIGINT\""), std::string::npos) << o.Out;
        EXPECT_NE(o.Out.find("\"sent\":" + k.Sent), std::string::npos) << o.Out;
        EXPECT_NE(o.Out.find("\"not_sent\":" + k.NotSentHead), std::string::npos) << o.Out;
        EXPECT_NE(o.Out.find("\"read_back\":true"), std::string::npos) << o.Out;
    }
}

} // namespace
