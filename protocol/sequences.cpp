/*
 * Drives the module by sending commands through the configurator and pausing with
 * TWaits::DelayPumping between them, never waiting for an answer. Write and clear first check
 * CanWriteModule, then send step by step, check StopRequested between steps, and finish by
 * restarting and reading the module. ReadModule clears the telegram grid, sends the read command
 * and shows on status panel 2 which link is being searched. BusyCursor raises the view's busy flag
 * for the length of a write and puts the old value back on every return.
 */
#include "protocol/sequences.h"

#include "core/ansi_text.h"
#include "core/text.h"

namespace klv {

// Example: (2, 2, 1) gives "ER1"; an index out of range gives 'A', 'A' or '0' in its place.
std::string ModuleVariantKey(int portIndex, int outputIndex, int housingIndex) {
    static constexpr char kPorts[] = {'A', 'S', 'E', 'U'};
    static constexpr char kOutputs[] = {'A', 'L', 'R'};
    std::string key;
    key.push_back(portIndex >= 0 && portIndex < 4 ? kPorts[portIndex] : 'A');
    key.push_back(outputIndex >= 0 && outputIndex < 3 ? kOutputs[outputIndex] : 'A');
    key.push_back(housingIndex >= 0 && housingIndex <= 9 ? static_cast<char>('0' + housingIndex)
                                                         : '0');
    return key;
}

namespace {

void Status2(TConfigurator& c, const std::string& text) {
    c.View.StatusPanels[2].Text = text;
}

// Hourglass for the length of a sequence; the previous cursor comes back.
class BusyCursor {
  public:
    // Keeping the previous value lets nested sequences restore correctly.
    explicit BusyCursor(TConfigurator& c) : m_c(c), m_previous(c.View.BusyCursor) {
        c.View.BusyCursor = true;
    }
    ~BusyCursor() { m_c.View.BusyCursor = m_previous; }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    TConfigurator& m_c;
    bool m_previous;
};

// The name's first 20 characters become the module name, in the module's
// code page. True when a character had no form there (it is '?').
bool TakeName(TConfigurator& c, const std::string& name) {
    bool lost = false;
    // The name reaches the model even when the write guard then refuses.
    c.EditModel().Identity.ModuleName = Utf8ToAnsi(Utf8Left(name, kModuleNameMaxSent), &lost);
    return lost;
}

// Sends the module name and tells the user when it went out with a '?'.
void SendName(TConfigurator& c, bool lost) {
    c.Send(CmdWriteName(c.Model.Identity.ModuleName));
    if (lost)
        c.Hooks->LostCharacters(c, {c.T("Modul-Name")});
}

} // namespace

void ReadModule(TConfigurator& c) {
    c.Hooks->ClearTelegramGrid(c);
    switch (c.Link.LinkKind) {
    case lkSerial:
        c.Send(CmdRead());
        Status2(c, "  " + c.T("Suche Modul ..") + " " + c.T("an Port") + " " +
                       ComPortShortName(c.Link.ComPortName));
        break;
    case lkMac:
        c.Send(CmdRead());
        Status2(c, "  " + c.T("Verbinde mit MAC ") + c.Link.MacText);
        break;
    case lkIp:
        c.Send(CmdRead());
        Status2(c, "  " + c.T("Verbinde mit IP ") + c.Link.PeerIp);
        break;
    case lkNone:
        break;
    }
}

void ModulReadClick(TConfigurator& c) {
    if (CanWriteModule(c.Flags))
        ReadModule(c);
}

void RestartModule(TConfigurator& c) {
    // Needs only an open link, not CanWriteModule; the restart also sets the hold-off counter to
    // kRestartHoldOffTicks (3) and sends a read.
    if (!c.Flags.LinkOpen)
        return;
    c.Send(CmdRestart());
    c.EditFlags().WatchHoldOff = kRestartHoldOffTicks;
    ReadModule(c);
}

void WriteChannel(TConfigurator& c, int channel, int interval) {
    auto& ch = c.EditModel().Channels;
    // Both adjustments change the model's channels, not only what is sent: an out-of-range mode of
    // channel 0 becomes amStandard, and channel 1 carries the interval index.
    if (channel == 0 && ch[0].Extra() >= kAutoMsgModeCount)
        ch[0].Extra() = amStandard;
    if (channel == 1)
        ch[1].Extra() = static_cast<std::uint8_t>(interval);
    c.Send(CmdWriteChannel(channel, ch[channel]));
}

void WriteConfiguration(TConfigurator& c, TWaits& waits, const TWriteRequest& request) {
    const bool lost = TakeName(c, request.Name);
    if (!CanWriteModule(c.Flags))
        return;
    c.EditModel().Channels = request.Channels;
    // Covers the early returns on a stop as well.
    BusyCursor busy(c);
    SendName(c, lost);
    waits.DelayPumping(kWriteStepMs);
    for (int i = 0; i < kChannelCount; ++i) {
        // A stop returns before restart and CommitBaseline, so the model stays marked as changed
        // and the status keeps the last channel text.
        if (waits.StopRequested())
            return;
        Status2(c, "  " + c.T("Uebertrage Kanal") + " " + std::to_string(i) + " ...");
        WriteChannel(c, i, request.Interval);
        waits.DelayPumping(kWriteStepMs);
    }
    if (waits.StopRequested())
        return;
    // RestartModule already sends a read; the second one follows after kWriteSettleMs (2000 ms).
    RestartModule(c);
    waits.DelayPumping(kWriteSettleMs);
    ReadModule(c);
    // Committed right after the read is sent, before any reply arrives.
    c.EditModel().CommitBaseline();
    UpdateChangedState(c);
    Status2(c, "");
}

void WriteName(TConfigurator& c, TWaits& waits, const std::string& name) {
    const bool lost = TakeName(c, name);
    if (!CanWriteModule(c.Flags))
        return;
    SendName(c, lost);
    waits.DelayPumping(kWriteNameSettleMs);
    c.Send(CmdReadName());
}

namespace {

// The clear once the choices are made; the guard is the caller's.
void RunClear(TConfigurator& c, TWaits& waits, const TModuleResetRequest& request) {
    // Stored before any stop check, so a stopped clear still keeps the key for the next dialog.
    c.SetLastVariantKey(request.KeyText);

    if (!request.KeyOnly)
        c.EditModel().Watchdog = TWatchdogSetting{};
    // A stop asked meanwhile ends the clear between two commands.
    const auto stop = [&waits] { return waits.StopRequested(); };
    // The name is cleared on every path, KeyOnly included.
    c.Send(CmdClearName(c.Link.LinkKind));
    waits.DelayPumping(kWriteStepMs);
    if (!request.KeyOnly) {
        for (int i = 0; i < kChannelCount; ++i) {
            if (stop())
                return;
            c.Send(CmdWriteChannel(i, DefaultChannelRec()));
            waits.DelayPumping(kWriteStepMs);
        }
        if (stop())
            return;
        c.Send(CmdSetWatchdog(TWatchdogSetting{}));
        waits.DelayPumping(kWriteStepMs);
    }
    if (request.SendKey) {
        // An empty key is not sent even when SendKey is set.
        if (!request.KeyText.empty()) {
            if (stop())
                return;
            c.Send(CmdVariantKey(request.KeyText));
            waits.DelayPumping(kWriteStepMs);
        }
    }
    if (stop())
        return;
    RestartModule(c);
    waits.DelayPumping(kClearSettleMs);
    ReadModule(c);
}

} // namespace

void ClearModule(TConfigurator& c, TWaits& waits, const TModuleResetRequest& request) {
    if (CanWriteModule(c.Flags))
        RunClear(c, waits, request);
}

void ClearModule(TConfigurator& c, TWaits& waits, IModuleResetDialog& dialog) {
    if (!CanWriteModule(c.Flags))
        return;
    TModuleResetRequest request;
    request.KeyText = c.LastVariantKey;
    // A cancelled dialog sends nothing.
    if (dialog.Exec(request))
        RunClear(c, waits, request);
}

} // namespace klv
