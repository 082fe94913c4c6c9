/*
 * Tests for TWaits and Ttim, run on a VirtualClock, so timer ticks and posted events fire at exact
 * virtual milliseconds and time moves only when a wait pumps or a test advances the clock. The
 * Watch fixture connects a configurator to a RecordingTransport. Its hooks let the dispatcher stop
 * the retry timer. SentDuring reports the bytes sent between two virtual times.
 */
#include <gtest/gtest.h>

#include "link/virtual_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/timers.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;

// The flag is already true, so the wait takes a single pump pass at time 0 and stops its delay
// timer.
TEST(Waits, FlagAlreadySetEndsAfterOnePass) {
    VirtualClock clock;
    TWaits waits(clock);
    bool flag = true;
    waits.WaitForFlag(5000, flag);
    EXPECT_EQ(clock.NowMs(), 0);
    EXPECT_EQ(clock.PumpCount(), 1);
    EXPECT_TRUE(waits.DelayElapsed());
    clock.Advance(10000); // the delay timer was stopped: nothing fires
    EXPECT_TRUE(waits.DelayElapsed());
}

TEST(Waits, FlagNeverSetEndsAfterTheTime) {
    VirtualClock clock;
    TWaits waits(clock);
    bool flag = false;
    waits.WaitForFlag(2000, flag);
    EXPECT_EQ(clock.NowMs(), 2000);
    EXPECT_FALSE(flag);
}

TEST(Waits, FlagSetByAnEventEndsTheWaitThen) {
    VirtualClock clock;
    TWaits waits(clock);
    bool flag = false;
    clock.Post(700, [&] { flag = true; });
    waits.WaitForFlag(5000, flag);
    EXPECT_EQ(clock.NowMs(), 700);
    EXPECT_TRUE(flag);
}

// The inner 500 ms wait starts at 1000 and ends at 1500. The outer 5000 ms wait ends with it, not
// at 5000.
TEST(Waits, InnerWaitEndsTheOuterOneToo) {
    VirtualClock clock;
    TWaits waits(clock);
    std::int64_t innerEnd = -1;
    clock.Post(1000, [&] {
        waits.DelayPumping(500);
        innerEnd = clock.NowMs();
    });
    waits.DelayPumping(5000);
    EXPECT_EQ(innerEnd, 1500);
    EXPECT_EQ(clock.NowMs(), 1500);
}

namespace {

// The dispatcher stops the retry timer through the display hooks.
class TimerHooks : public IDisplayHooks {
  public:
    // Set in SetUp before the timers start, so the hook always has a timer to stop.
    Ttim* tim = nullptr;
    void StopRetryTimer(TConfigurator&) override { tim->StopRetryTimer(); }
};

class Watch : public ::testing::Test {
  protected:
    VirtualClock clock;
    TWaits waits{clock};
    TConfigurator c;
    RecordingTransport wire;
    TimerHooks hooks;
    Ttim tim{c, waits};

    // StartTimers clears LinkOpen, as the next test shows, so the serial link is marked open only
    // after it.
    void SetUp() override {
        c.SetTransport(wire);
        hooks.tim = &tim;
        c.SetHooks(hooks);
        tim.StartTimers();
        c.EditLink().LinkKind = lkSerial;
        c.EditLink().ComPortName = ComPortName(3);
        c.EditFlags().LinkOpen = true;
    }
    // What went out between two times, as the serial line carries it.
    std::string SentDuring(std::int64_t from, std::int64_t to) {
        // Advancing to `from` before clearing drops anything sent earlier, so only the window's
        // bytes remain.
        clock.AdvanceTo(from);
        wire.sent.clear();
        clock.AdvanceTo(to);
        return wire.Joined();
    }
};

} // namespace

TEST_F(Watch, StartTimersClosesTheLinkAndStartsWatchAndRetry) {
    VirtualClock other;
    TWaits w(other);
    TConfigurator cc;
    cc.EditFlags().LinkOpen = true;
    Ttim t(cc, w);
    t.StartTimers();
    EXPECT_FALSE(cc.Flags.LinkOpen);
    EXPECT_TRUE(t.WatchActive());
    EXPECT_TRUE(t.RetryActive());
    EXPECT_FALSE(t.MonitorActive());
}

// The watch ticks every 4000 ms. Here the watch at 4000 and the retry at 5000 each send "Q". The
// "S" reply stops the retry through the hooks, so by 8000 only the watch's ">" goes out.
TEST_F(Watch, RetryRepeatsTheReadUntilTheModuleIdentifiesItself) {
    // Watch at 4 s finds the module silent and reads; retry at 5 s reads too.
    EXPECT_EQ(SentDuring(0, 5000), "Q\rQ\r");
    DispatchReply(c, "S" + std::string(16, '@'));
    EXPECT_FALSE(tim.RetryActive());
    c.EditFlags().AliveSeen = true;
    EXPECT_EQ(SentDuring(5000, 8000), ">\r"); // only the watch is left
}

// At 4000 AliveSeen is set, so the watch sends ">" and clears the flag. At 8000 it finds the flag
// clear, so it sends "Q" and wipes the identity and the module labels.
TEST_F(Watch, SilentModuleLosesItsIdentityAndIsReadAgain) {
    c.EditFlags().ModuleIdentified = true;
    c.EditModel().Identity.ModelText = "KE-20";
    c.View.lblModulID = "Modul: KE-20L - x";
    c.View.lblModulSerial = "Modul Nummer: 1";
    c.View.edModulCustomID = "x";
    tim.StopRetryTimer();
    c.EditFlags().AliveSeen = true;
    EXPECT_EQ(SentDuring(0, 4000), ">\r");
    EXPECT_FALSE(c.Flags.AliveSeen);
    EXPECT_TRUE(c.Flags.ModuleIdentified);
    EXPECT_EQ(SentDuring(4000, 8000), "Q\r");
    EXPECT_FALSE(c.Flags.ModuleIdentified);
    EXPECT_TRUE(c.View.lblModulID.empty());
    EXPECT_TRUE(c.View.lblModulSerial.empty());
    EXPECT_TRUE(c.View.edModulCustomID.empty());
    EXPECT_EQ(c.View.StatusPanels[0].Text, "  Modul?");
    EXPECT_EQ(c.View.StatusPanels[0].Color, TColor::Red);
}

TEST_F(Watch, AliveWithoutModelShowsAGreenQuestionMark) {
    tim.StopRetryTimer();
    c.EditFlags().AliveSeen = true;
    clock.AdvanceTo(4000);
    EXPECT_EQ(c.View.StatusPanels[0].Text, "  Modul?");
    EXPECT_EQ(c.View.StatusPanels[0].Color, TColor::Green);
}

// A hold-off of 3 is used up by the ticks at 4000, 8000 and 12000, which send nothing. The tick at
// 16000 reads the module.
TEST_F(Watch, HoldOffSkipsThreeTicks) {
    tim.StopRetryTimer();
    c.EditFlags().ModuleIdentified = true;
    c.EditFlags().WatchHoldOff = 3;
    EXPECT_EQ(SentDuring(0, 12000), "");
    EXPECT_EQ(c.Flags.WatchHoldOff, 0);
    EXPECT_TRUE(c.Flags.ModuleIdentified);
    EXPECT_EQ(SentDuring(12000, 16000), "Q\r"); // the fourth tick looks again
    EXPECT_FALSE(c.Flags.ModuleIdentified);
}

TEST_F(Watch, NetworkLinksAreNeverWatched) {
    for (TLinkKind kind : {lkMac, lkIp}) {
        c.EditLink().LinkKind = kind;
        c.EditFlags().ModuleIdentified = true;
        tim.StopRetryTimer();
        const auto from = clock.NowMs();
        EXPECT_EQ(SentDuring(from, from + 20000), "");
        EXPECT_TRUE(c.Flags.ModuleIdentified);
    }
}

// On a failed serial write the link closes. This happens for both the alive ">" at 4000 and the
// read at 8000.
TEST_F(Watch, WriteErrorsCloseTheLink) {
    tim.StopRetryTimer();
    wire.failSerial = true;
    c.EditFlags().AliveSeen = true;
    clock.AdvanceTo(4000);
    EXPECT_FALSE(c.Flags.LinkOpen);
    c.EditFlags().LinkOpen = true;
    clock.AdvanceTo(8000); // silent: the read fails as well
    EXPECT_FALSE(c.Flags.LinkOpen);
}

// The hold-off of 100 keeps the watch quiet. The polls at 500, 1000 and 1500 send "O". On leaving
// the tab the monitor stops and does not come back by itself.
TEST_F(Watch, MonitorPollsOnTheWiringTabAndStopsElsewhere) {
    tim.StopRetryTimer();
    c.EditFlags().WatchHoldOff = 100;
    c.View.ActiveTab = kWireTabIndex;
    c.View.btnMonitorDown = true;
    tim.StartMonitor();
    EXPECT_EQ(SentDuring(0, 1500), "O\rO\rO\r");
    c.View.ActiveTab = 0;
    EXPECT_EQ(SentDuring(1500, 2000), "");
    EXPECT_FALSE(tim.MonitorActive());
    c.View.ActiveTab = kWireTabIndex;
    EXPECT_EQ(SentDuring(2000, 5000), ""); // has to be started again
}

// While LoaderActive is set, no polls go out. Once it clears, the polls at 2000 and 2500 send
// again.
TEST_F(Watch, MonitorKeepsQuietWhileTheLoaderOwnsTheLink) {
    tim.StopRetryTimer();
    c.EditFlags().WatchHoldOff = 100;
    c.View.ActiveTab = kWireTabIndex;
    c.View.btnMonitorDown = true;
    tim.StartMonitor();
    c.EditFlags().LoaderActive = true;
    EXPECT_EQ(SentDuring(0, 1500), "");
    c.EditFlags().LoaderActive = false;
    EXPECT_EQ(SentDuring(1500, 2500), "O\rO\r");
}
