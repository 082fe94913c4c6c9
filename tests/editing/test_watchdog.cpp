// The watchdog dialog as data, the set-watchdog operation with its d command,
// and the reservation of the watchdog outputs on the channel panels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/channel_panel.h"
#include "protocol/dispatcher.h"
#include "protocol/watchdog.h"
#include "support/editor_hooks.h"
#include "support/recording_transport.h"

using namespace klv;

namespace {

// Returns texts unchanged, so captions compare against the literals as written.
const IdentityTranslator kTr;

// Builds the dialog's state from a setting the way opening the dialog does; the link kind defaults
// to serial.
TWatchdogDialogState Loaded(TWatchdogSetting s, TLinkKind link = lkSerial) {
    TWatchdogDialogState st;
    LoadWatchdogDialog(st, {s, link}, kTr);
    return st;
}

// ---------------------------------------------------------------- dialog

TEST(WatchdogDialog, StepsAndDisplay) {
    // Time is in tenths of a second, and up or down moves it by 5 while keeping the remainder (7
    // up gives 12). Up is refused past 200, so 199 stays, but down from 255 gives 250. Values of 4
    // or less show "AUS" and disable the output boxes.
    struct {
        int time;
        const char* keys; // u: up, d: down, c: clear
        int timeAfter;
        const char* shown;
    } const cases[] = {
        {0, "", 0, "AUS"},           {4, "", 4, "AUS"},           {25, "", 25, "2.5 sec"},
        {7, "u", 12, "1.2 sec"},     {7, "d", 2, "AUS"},          {5, "d", 0, "AUS"},
        {0, "d", 0, "AUS"},          {0, "uu", 10, "1.0 sec"},    {195, "u", 200, "20.0 sec"},
        {200, "u", 200, "20.0 sec"}, {199, "u", 199, "19.9 sec"}, {255, "d", 250, "25.0 sec"},
        {30, "c", 0, "AUS"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.time) + k.keys);
        TWatchdogDialogState st = Loaded({static_cast<std::uint8_t>(k.time), 0, false});
        for (const char* p = k.keys; *p; ++p) {
            if (*p == 'u')
                spinWDUp(st, kTr);
            else if (*p == 'd')
                spinWDDown(st, kTr);
            else
                btnClearClick(st, kTr);
        }
        EXPECT_EQ(st.Time, k.timeAfter);
        EXPECT_EQ(st.edWD, k.shown);
        EXPECT_EQ(st.cgOutEnabled, k.timeAfter > 4);
    }
}

// Going off clears the outputs and ping and disables their boxes, so later ticks are refused. The
// time itself stays at 2 (7 minus 5).
TEST(WatchdogDialog, OffClearsOutputsAndPing) {
    TWatchdogDialogState st = Loaded({7, 0x81, true}, lkIp);
    EXPECT_TRUE(st.cbPingEnabled);
    spinWDDown(st, kTr);
    EXPECT_EQ(st.Outputs, 0);
    EXPECT_FALSE(st.Ping);
    EXPECT_FALSE(st.cbPingEnabled);
    EXPECT_FALSE(st.cgOutEnabled);
    // Ticks on the disabled boxes are refused.
    SetOutputBox(st, 3, true);
    SetPingBox(st, true);
    EXPECT_EQ(btnSetWDClick(st), (TWatchdogSetting{2, 0, false}));
}

// Ping can be edited only on MAC and IP links, but on serial the box still shows the received
// flag.
TEST(WatchdogDialog, PingBoxIsOfferedOnlyOnNetworkLinks) {
    for (TLinkKind link : {lkSerial, lkMac, lkIp}) {
        SCOPED_TRACE(link);
        TWatchdogDialogState st = Loaded({30, 0, true}, link);
        EXPECT_EQ(st.cbPingEnabled, link != lkSerial);
        EXPECT_TRUE(st.Ping) << "the box shows the received flag";
    }
}

// ---------------------------------------------------------------- set watchdog

// Runs the dialog's own logic on the given input, as a person would.
class ScriptedDialog final : public IWatchdogDialog {
  public:
    std::function<void(TWatchdogDialogState&)> actions = [](TWatchdogDialogState&) {};
    bool accept = true;
    int shown = 0;
    // Opens the dialog on the given input, runs the scripted actions on its state, and returns
    // what Set would return, or nothing when cancelled; each call is counted.
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput& in) override {
        ++shown;
        TWatchdogDialogState st;
        LoadWatchdogDialog(st, in, kTr);
        actions(st);
        if (!accept)
            return std::nullopt;
        return btnSetWDClick(st);
    }
};

class SetWatchdog : public ::testing::Test {
  protected:
    // Starts with an open serial link and an identified module, so the guard lets the dialog open.
    SetWatchdog() {
        c.SetTransport(wire);
        c.EditLink().LinkKind = lkSerial;
        c.EditFlags().LinkOpen = true;
        c.EditFlags().ModuleIdentified = true;
        editor.ResetChannelPanels();
    }
    TConfigurator c;
    test::RecordingTransport wire;
    TChannelEditor editor{c};
    test::EditorHooks hooks{c, editor};
    ScriptedDialog dialog;
};

// Each case checks the stored setting and the exact d command, framed for the case's link. On
// serial, ping stays set because the disabled box cannot change the received flag.
TEST_F(SetWatchdog, SendsTheDialogsSetting) {
    using S = TWatchdogSetting;
    struct {
        const char* name;
        TLinkKind link;
        S before;
        std::function<void(TWatchdogDialogState&)> actions;
        S after;
        std::string command;
    } const cases[] = {
        {"off", lkSerial, S{}, [](auto&) {}, S{}, "d@@"},
        {"outputs 0 and 7 with ping", lkIp, S{5, 0x81, true}, [](auto&) {}, S{5, 0x81, true},
         "d@EHAP"},
        {"mask without ping", lkMac, S{30, 0x05, false}, [](auto&) {}, S{30, 0x05, false}, "dAN@E"},
        {"ping kept on serial while the time changes", lkSerial, S{30, 0x05, true},
         [](auto& st) { spinWDUp(st, kTr); }, S{35, 0x05, true}, "dBC@EP"},
        {"down to 2: shown off, sent as 2", lkSerial, S{7, 0x01, false},
         [](auto& st) { spinWDDown(st, kTr); }, S{2, 0, false}, "d@B"},
        {"ticked boxes become the mask", lkSerial, S{10, 0, false},
         [](auto& st) {
             SetOutputBox(st, 1, true);
             SetOutputBox(st, 6, true);
         },
         S{10, 0x42, false}, "d@JDB"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        wire.sent.clear();
        c.EditLink().LinkKind = k.link;
        c.EditLink().PeerIp = "127.0.0.1";
        c.EditLink().PeerPort = 45000;
        c.EditModel().Watchdog = k.before;
        dialog.actions = k.actions;
        // Opens the dialog, stores its result in the model, and sends the d command over the
        // current link.
        mnSetWDClick(c, dialog);
        EXPECT_EQ(c.Model.Watchdog, k.after);
        EXPECT_EQ(wire.Joined(), FrameCommand(c.Link, k.command));
    }
}

TEST_F(SetWatchdog, CancelSendsNothingButRefreshesTheButton) {
    c.EditModel().Watchdog = {25, 0, false};
    dialog.accept = false;
    btnWDClick(c, dialog);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\r2.5 sec");
    EXPECT_EQ(c.View.btnWDColor, TColor::Green);
    EXPECT_TRUE(c.View.btnWDDown);
}

// The dialog opens only with an open link to an identified module, or when the service log flag is
// set.
TEST_F(SetWatchdog, GuardRefusesSilently) {
    struct {
        bool linkOpen, identified, serviceLog, shows;
    } const cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {true, true, false, true},    {false, false, true, true},
    };
    for (const auto& k : cases) {
        c.EditFlags().LinkOpen = k.linkOpen;
        c.EditFlags().ModuleIdentified = k.identified;
        c.EditFlags().ServiceLog = k.serviceLog;
        dialog.shown = 0;
        dialog.accept = false;
        btnWDClick(c, dialog);
        EXPECT_EQ(dialog.shown, k.shows ? 1 : 0);
        // Refused: the button keeps the caption the click gave it.
        EXPECT_EQ(c.View.btnWDCaption, k.shows ? "WatchDog\rOFF" : "Watchdog\r???");
    }
}

// Every channel is set to direct and the baseline is committed, so reserving an output shows as a
// change on its panel.
TEST_F(SetWatchdog, ReservesItsOutputsInTheWorkingBlockOnly) {
    for (int i = 0; i < kChannelCount; ++i) {
        c.EditModel().Channels[i].Func() = cfDirect;
        NormaliseAndRefreshChannel(c, i);
    }
    c.EditModel().CommitBaseline();
    // Six steps up from 0 give 30 (3.0 sec), and ticking outputs 0 and 2 gives mask 0x05.
    dialog.actions = [](TWatchdogDialogState& st) {
        for (int i = 0; i < 6; ++i)
            spinWDUp(st, kTr);
        SetOutputBox(st, 0, true);
        SetOutputBox(st, 2, true);
    };
    mnSetWDClick(c, dialog);
    EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{30, 0x05, false}));
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\r3.0 sec");

    // A reserved output loses its function and input mask on the panel and in the model. The
    // module's channels keep cfDirect, which is why those panels report changed settings.
    for (int i = 0; i < kChannelCount; ++i) {
        SCOPED_TRACE(i);
        const bool reserved = i == 0 || i == 2;
        EXPECT_EQ(c.View.Panels[i].WatchdogReserved, reserved);
        EXPECT_EQ(c.View.Panels[i].InputLabelText, reserved ? "Watchdog Signal" : "");
        EXPECT_EQ(editor.Panel(i).FuncIndex, reserved ? cfNone : cfDirect);
        EXPECT_EQ(c.Model.Channels[i].InputMask(), reserved ? 0 : 1u << i);
        EXPECT_EQ(c.Model.ModuleChannels[i].Func(), cfDirect);
        EXPECT_EQ(c.View.Panels[i].lblChanged, reserved ? "Einstellungen veraendert" : "");
    }

    // A refresh keeps the reservation while the output has no function;
    // choosing one for it ends the look.
    c.Hooks->RefreshAllChannelPanels(c);
    // Choosing a function for output 2 ends its reservation look, while output 0 keeps it.
    EXPECT_TRUE(c.View.Panels[2].WatchdogReserved);
    editor.cbFuncSelect(2, cfDirect);
    EXPECT_FALSE(c.View.Panels[2].WatchdogReserved);
    EXPECT_TRUE(c.View.Panels[0].WatchdogReserved);
}

// "V1.10" enables the watchdog and "V1.9" disables it, so the version parts are compared as
// numbers, not as text.
TEST_F(SetWatchdog, FirmwareWithoutWatchdogDisablesIt) {
    DispatchReply(c, "V1.10");
    EXPECT_TRUE(c.View.btnWDEnabled);
    EXPECT_TRUE(c.View.mnSetWDEnabled);
    c.EditModel().Watchdog = {30, 0x05, false};
    WatchdogSettingChanged(c);

    // Firmware without a watchdog also zeroes the stored time, shows OFF, and releases the
    // reserved outputs.
    DispatchReply(c, "V1.9");
    EXPECT_FALSE(c.View.btnWDEnabled);
    EXPECT_FALSE(c.View.mnSetWDEnabled);
    EXPECT_EQ(c.Model.Watchdog.WatchdogTime, 0);
    EXPECT_EQ(c.View.btnWDCaption, "WatchDog\rOFF");
    EXPECT_FALSE(c.View.Panels[0].WatchdogReserved);
}

} // namespace
