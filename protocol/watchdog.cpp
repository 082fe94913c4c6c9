/*
 * Keeps the watchdog dialog as plain data and applies its result to the configurator. The dialog
 * functions work on a TWatchdogDialogState copy, and each one ends in ShowWatchdogDialog, which
 * derives the text and enabled states from Time. The OK handler turns the copy back into a
 * setting. On the configurator side, SetWatchdog and mnSetWDClick check CanSetWatchdog, store the
 * setting in the model and send it. WatchdogSettingChanged then takes the function away from each
 * reserved output.
 */
#include "protocol/watchdog.h"

#include <cstdio>

namespace klv {

void LoadWatchdogDialog(TWatchdogDialogState& st, const TWatchdogDialogInput& in,
                        const ITranslator& tr) {
    st.Time = in.Setting.WatchdogTime;
    st.Outputs = in.Setting.WatchdogOutputs;
    st.Ping = in.Setting.WatchdogPing;
    st.PingOffered = in.LinkKind == lkMac || in.LinkKind == lkIp;
    ShowWatchdogDialog(st, tr);
}

void ShowWatchdogDialog(TWatchdogDialogState& st, const ITranslator& tr) {
    // A time of 4 tenths or less counts as off and also clears the outputs and the ping. A setting
    // returned from this state therefore carries neither.
    if (st.Time <= kWatchdogOffLimit) {
        st.edWD = tr.Translate("AUS");
        st.Outputs = 0;
        st.cgOutEnabled = false;
        st.Ping = false;
        st.cbPingEnabled = false;
        return;
    }
    char buf[32];
    // Time is in tenths of a second, so 25 shows as "2.5 sec".
    std::snprintf(buf, sizeof buf, "%u.%u sec", static_cast<unsigned>(st.Time / 10),
                  static_cast<unsigned>(st.Time % 10));
    st.edWD = buf;
    st.cgOutEnabled = true;
    // On the serial link the box stays disabled but keeps showing the flag,
    // so a ping setting read from the module goes back to it unchanged.
    st.cbPingEnabled = st.PingOffered;
}

void spinWDUp(TWatchdogDialogState& st, const ITranslator& tr) {
    // One step from 0 gives 5, shown as "0.5 sec". From 195 the time reaches 200, the highest it
    // can step to, and any value above 195 stays as it is.
    if (st.Time <= kWatchdogUpLimit)
        st.Time = static_cast<std::uint8_t>(st.Time + kWatchdogStep);
    ShowWatchdogDialog(st, tr);
}

void spinWDDown(TWatchdogDialogState& st, const ITranslator& tr) {
    // Stepping down from 5 gives 0, which shows as off; at 4 or less the time stays.
    if (st.Time > kWatchdogOffLimit)
        st.Time = static_cast<std::uint8_t>(st.Time - kWatchdogStep);
    ShowWatchdogDialog(st, tr);
}

void btnClearClick(TWatchdogDialogState& st, const ITranslator& tr) {
    st.Time = 0;
    ShowWatchdogDialog(st, tr);
}

void SetOutputBox(TWatchdogDialogState& st, int output, bool ticked) {
    // Boxes cannot change while the watchdog is off or for an index outside the channels.
    if (!st.cgOutEnabled || output < 0 || output >= kChannelCount)
        return;
    // Output 3 gives bit 0x08.
    const auto bit = static_cast<std::uint8_t>(1u << output);
    st.Outputs = static_cast<std::uint8_t>(ticked ? (st.Outputs | bit) : (st.Outputs & ~bit));
}

void SetPingBox(TWatchdogDialogState& st, bool ticked) {
    if (st.cbPingEnabled)
        st.Ping = ticked;
}

TWatchdogSetting btnSetWDClick(const TWatchdogDialogState& st) {
    return TWatchdogSetting{st.Time, st.Outputs, st.Ping};
}

void WatchdogSettingChanged(TConfigurator& c) {
    const TWatchdogSetting& wd = c.Model.Watchdog;
    // Only a nonzero time reserves outputs; outputs 0x05 would reserve channels 0 and 2.
    if (wd.WatchdogTime != 0)
        for (int i = 0; i < kChannelCount; ++i)
            if ((wd.WatchdogOutputs >> i) & 1) {
                c.EditModel().Channels[i].Func() = cfNone;
                c.EditModel().NormaliseChannel(i);
            }
    c.Hooks->ShowWatchdogState(c);
}

void SetWatchdog(TConfigurator& c, const TWatchdogSetting& setting) {
    if (!CanSetWatchdog(c.Flags))
        return;
    c.EditModel().Watchdog = setting;
    c.Send(CmdSetWatchdog(c.Model.Watchdog));
    WatchdogSettingChanged(c);
}

void mnSetWDClick(TConfigurator& c, IWatchdogDialog& dialog) {
    if (!CanSetWatchdog(c.Flags))
        return;
    // Exec gives nothing on Cancel, so the model is unchanged and nothing is sent.
    if (auto chosen = dialog.Exec({c.Model.Watchdog, c.Link.LinkKind})) {
        c.EditModel().Watchdog = *chosen;
        c.Send(CmdSetWatchdog(c.Model.Watchdog));
    }
    WatchdogSettingChanged(c);
}

void btnWDClick(TConfigurator& c, IWatchdogDialog& dialog) {
    c.View.btnWDCaption = "Watchdog\r???";
    mnSetWDClick(c, dialog);
}

} // namespace klv
