/*
 * Turns each channel record into the plain panel state its widgets draw, and applies the panels'
 * events back to the records of the working block. RefreshChannelPanel sets the negation flag,
 * function index, input mode and enabled times, then runs ShowInputLinks, ApplyTimeRange for both
 * times and DescribeChannel, in that order. Each step reads fields that the earlier steps wrote.
 * TChannelEditor writes events into `m_c.EditModel().Channels`. Function, unit and spin changes go
 * through EditDone, which normalises and refreshes through NormaliseAndRefreshChannel. Button and
 * label clicks update the state directly and redescribe the channel. Spin changes are dropped
 * until the first ResetChannelPanels lifts `m_panelRefreshBlocked`.
 */
#include "editing/channel_panel.h"

#include <algorithm>

namespace klv {

namespace {

// Limits and step sizes of one spin control, chosen by the time base.
struct TTimeRange {
    int Minimum, Maximum, Step, PageStep;
};

// The editor range of each time base; nothing for a base out of range.
bool RangeOf(int base, TTimeRange& out) {
    // Seconds and minutes share the range 1 to 180. Hours stop at 100. The 100 ms base counts from
    // 100 to 2000 in steps of 100.
    switch (base) {
    case tb100ms:
        out = {100, 2000, 100, 500};
        return true;
    case tbSec:
    case tbMin:
        out = {1, 180, 1, 10};
        return true;
    case tbHour:
        out = {1, 100, 1, 10};
        return true;
    default:
        return false;
    }
}

// The mutable overload returns a reference, so KeepTimeInRange can write the slot's byte through
// it.
std::uint8_t& ValueOf(TChannelRec& rec, TTimeSlot slot) {
    return slot == TTimeSlot::T1 ? rec.T1Value() : rec.T2Value();
}
std::uint8_t BaseOf(const TChannelRec& rec, TTimeSlot slot) {
    return slot == TTimeSlot::T1 ? rec.T1Base() : rec.T2Base();
}
std::uint8_t ValueOf(const TChannelRec& rec, TTimeSlot slot) {
    return slot == TTimeSlot::T1 ? rec.T1Value() : rec.T2Value();
}
TTimeControlState& ControlOf(TChannelPanelState& st, TTimeSlot slot) {
    return slot == TTimeSlot::T1 ? st.T1 : st.T2;
}

// A base past the known bases gives -1, so the unit list shows no selection rather than indexing
// past its entries.
int UnitIndexOf(std::uint8_t base) {
    return base < kTimeBaseCount ? base : -1;
}

// A range test on the function values, so it holds every value from cfOnDelay to cfOffWiper in
// enum order.
bool UsesT1(int func) {
    return func >= cfOnDelay && func <= cfOffWiper;
}
bool UsesT2(int func) {
    return func == cfPulsePause || func == cfPulsePeriod;
}
bool Uses(int func, TTimeSlot slot) {
    return slot == TTimeSlot::T1 ? UsesT1(func) : UsesT2(func);
}

// The number the spin control shows for a stored time: the editor value,
// held within the control's range.
int ShownNumber(const TChannelRec& rec, TTimeSlot slot, const TTimeControlState& ctl) {
    // The upper bound is raised to at least Minimum, which keeps std::clamp's precondition when a
    // control's Maximum lies below its Minimum. Example: a stored 250 under a 1–180 range shows as
    // 180.
    const int v = ByteToTime(BaseOf(rec, slot), ValueOf(rec, slot));
    return std::clamp(v, ctl.Minimum, std::max(ctl.Minimum, ctl.Maximum));
}

// A time the user's edit makes visible is stored as the number the panel
// shows, so that what is written to the module is what the panel says.
void KeepTimeInRange(TChannelRec& rec, TTimeSlot slot) {
    TTimeRange r{};
    // Returns without writing when the function does not use this time or its base is unknown, so
    // unused or faulty times keep their bytes.
    if (!Uses(rec.Func(), slot) || !RangeOf(BaseOf(rec, slot), r))
        return;
    const int base = BaseOf(rec, slot);
    // Clamped and converted back through TimeToByte, so the stored byte matches the shown number.
    // Example: a seconds time read as 250 is stored as the byte for 180.
    const int shown = std::clamp(ByteToTime(base, ValueOf(rec, slot)), r.Minimum, r.Maximum);
    ValueOf(rec, slot) = TimeToByte(base, shown);
}

// An unknown base yields 0, which PulseBarPosition treats as an empty bar. Example: tbMin with
// value 3 gives 180000.
std::uint64_t Milliseconds(int base, std::uint8_t value) {
    switch (base) {
    case tb100ms:
        return value * std::uint64_t{100};
    case tbSec:
        return value * std::uint64_t{1000};
    case tbMin:
        return value * std::uint64_t{60'000};
    case tbHour:
        return value * std::uint64_t{3'600'000};
    default:
        return 0;
    }
}

// Lists the set bits as comma-separated channel numbers. Example: mask 0b00000101 gives "0,2". An
// empty mask gives "".
std::string MaskList(std::uint8_t mask) {
    std::string list;
    for (int i = 0; i < kChannelCount; ++i) {
        if ((mask >> i) & 1) {
            if (!list.empty())
                list += ',';
            list += std::to_string(i);
        }
    }
    return list;
}

} // namespace

int PulseBarPosition(int func, const TChannelRec& rec) {
    const std::uint64_t t1 = Milliseconds(rec.T1Base(), rec.T1Value());
    const std::uint64_t t2 = Milliseconds(rec.T2Base(), rec.T2Value());
    // The pulse's share of pulse plus pause. Example: a pulse of 1000 ms and a pause of 3000 ms
    // give 1000·100/4000 = 25.
    if (func == cfPulsePause) {
        if (t1 == 0 || t1 + t2 == 0)
            return 0;
        return static_cast<int>(t1 * 100 / (t1 + t2));
    }
    // The pulse's share of the period. Example: 500 ms of a 2000 ms period gives 25; a 3000 ms
    // pulse would give 150 and is capped below.
    if (func == cfPulsePeriod) {
        if (t1 == 0 || t2 == 0)
            return 0;
        // A pulse longer than its period fills the bar, no more.
        return static_cast<int>(std::min<std::uint64_t>(t1 * 100 / t2, 100));
    }
    return 0;
}

// Every button's colour and emphasis are reset before the function's rules set them again.
// `highest` ends as the highest pressed button, which names the input in the negated label.
void ShowInputLinks(const TChannelRec& rec, int n, TChannelPanelState& st, const ITranslator& tr) {
    const int func = rec.Func();
    int highest = -1;
    for (int i = 0; i < kChannelCount; ++i) {
        TInputButtonState& b = st.Inputs[static_cast<std::size_t>(i)];
        b.TextColor = TPanelColor::WindowText;
        b.Emphasised = false;
        const bool linked = (rec.InputMask() >> i) & 1;
        // Without a function, every button is released and disabled, whatever the mask holds.
        if (func == cfNone) {
            b.Down = false;
            b.Enabled = false;
        } else if (func == cfRemote) {
            b.Down = i == n;
            b.Enabled = i == n;
            if (i == n) {
                b.TextColor = TPanelColor::Fuchsia;
                b.Emphasised = true;
            }
        } else {
            b.Enabled = true;
            b.Down = linked;
            // Linked buttons turn green and bold only while negation is on. `st.Negated` must be
            // set before this step runs.
            if (st.Negated && linked) {
                b.TextColor = TPanelColor::Green;
                b.Emphasised = true;
            }
        }
        if (b.Down)
            highest = i;
    }
    // Example: negated, with bits 1 and 3 set, the label reads the translated "gesteuert von
    // Eingang" followed by " /" and the translated "E", then "3".
    if (highest < 0)
        st.InputLabelText.clear();
    else if (func == cfRemote)
        st.InputLabelText = tr.Translate("gesteuert von Fern-Eingang");
    else if (st.Negated)
        st.InputLabelText = tr.Translate("gesteuert von Eingang") + " /" + tr.Translate("E") +
                            std::to_string(highest);
    else
        st.InputLabelText = tr.Translate("gesteuert von Eingang");
}

void ApplyTimeRange(const TChannelRec& rec, TTimeSlot slot, TChannelPanelState& st) {
    TTimeRange r{};
    // For an unknown base the previous range stays. DescribeChannel then reports the fault instead
    // of showing a number.
    if (!RangeOf(BaseOf(rec, slot), r))
        return; // range left as it was
    TTimeControlState& ctl = ControlOf(st, slot);
    ctl.Minimum = r.Minimum;
    ctl.Maximum = r.Maximum;
    ctl.Step = r.Step;
    ctl.PageStep = r.PageStep;
    // The shown number is pulled into the new range. Example: 150 under seconds becomes 100 when
    // the range changes to hours.
    ctl.Shown = std::clamp(ctl.Shown, ctl.Minimum, ctl.Maximum);
}

// Chooses the description by `st.FuncIndex`, not by the record, so that index must already be set.
// The bar is reset to 0 of 100, orange on tooltip colour, on every call.
void DescribeChannel(const TChannelRec& rec, int n, TChannelPanelState& st, const ITranslator& tr) {
    const std::string a = tr.Translate("A");
    const std::string e = tr.Translate("E");
    auto unit = [&](int base) {
        return tr.Translate(kTimeBaseNames[static_cast<std::size_t>(base)]);
    };
    auto faulty = [&] { st.Description = tr.Translate("Daten fehlerhaft"); };

    st.BarMaximum = 100;
    st.BarPosition = 0;
    st.BarFill = TPanelColor::LightOrange;
    st.BarBase = TPanelColor::InfoBk;

    switch (st.FuncIndex) {
    case cfNone:
        st.Description = tr.Translate("keine E/A Verbindung");
        st.T1.Color = st.T2.Color = TPanelColor::ButtonFace;
        break;
    // Example: channel 2 with inputs 0 and 1 and negation on gives A2 = /E0,1, with A and E
    // translated.
    case cfDirect:
        if (rec.InputMask() == 0)
            st.Description = tr.Translate("keine E/A Verbindung");
        else
            st.Description = a + std::to_string(n) + " = " + (st.Negated ? "/" : "") + e +
                             MaskList(rec.InputMask());
        st.T1.Color = st.T2.Color = TPanelColor::ButtonFace;
        break;
    case cfOnDelay:
    case cfOffDelay:
    case cfOnWiper:
    case cfOffWiper: {
        st.T1.Color = TPanelColor::LightOrange;
        st.T2.Color = TPanelColor::ButtonFace;
        // An unknown base shows 0 and "Daten fehlerhaft" and leaves the bar at its reset values.
        if (rec.T1Base() >= kTimeBaseCount) {
            st.T1.Shown = 0;
            faulty();
            break;
        }
        // Uses the range ApplyTimeRange just set for T1.
        st.T1.Shown = ShownNumber(rec, TTimeSlot::T1, st.T1);
        const char* word = st.FuncIndex == cfOnDelay    ? "Verzoegerung"
                           : st.FuncIndex == cfOffDelay ? "Nachlauf"
                                                        : "Impuls";
        st.Description =
            tr.Translate(word) + " = " + std::to_string(st.T1.Shown) + unit(rec.T1Base());
        // The delays show a fixed bar: 90 for on delay, 10 with swapped colours for off delay. The
        // wipers scale it to T1, e.g. 60 of a 180 maximum.
        if (st.FuncIndex == cfOnDelay) {
            st.BarPosition = 90;
        } else if (st.FuncIndex == cfOffDelay) {
            st.BarPosition = 10;
            st.BarFill = TPanelColor::InfoBk;
            st.BarBase = TPanelColor::LightOrange;
        } else {
            st.BarMaximum = st.T1.Maximum;
            st.BarPosition = st.T1.Shown;
        }
        break;
    }
    case cfPulsePause:
    case cfPulsePeriod:
        st.T1.Color = TPanelColor::LightOrange;
        st.T2.Color = TPanelColor::InfoBk;
        // A bad base on either time zeroes both numbers.
        if (rec.T1Base() >= kTimeBaseCount || rec.T2Base() >= kTimeBaseCount) {
            st.T1.Shown = st.T2.Shown = 0;
            faulty();
            break;
        }
        st.T1.Shown = ShownNumber(rec, TTimeSlot::T1, st.T1);
        st.T2.Shown = ShownNumber(rec, TTimeSlot::T2, st.T2);
        st.Description = tr.Translate("Puls") + " = " + std::to_string(st.T1.Shown) +
                         unit(rec.T1Base()) + ", " +
                         tr.Translate(st.FuncIndex == cfPulsePause ? "Pause" : "Periode") + " = " +
                         std::to_string(st.T2.Shown) + unit(rec.T2Base());
        // The bar comes from the record's own times in milliseconds, not from the clamped numbers
        // shown.
        st.BarPosition = PulseBarPosition(st.FuncIndex, rec);
        break;
    case cfRemote:
        st.Description =
            a + std::to_string(n) + " = " + tr.Translate("Fern") + " " + e + std::to_string(n);
        st.T1.Color = st.T2.Color = TPanelColor::ButtonFace;
        break;
    // Reached with -1, which RefreshChannelPanel sets for a function value past the known
    // functions.
    default: // no valid selection
        faulty();
        st.T1.Shown = st.T2.Shown = 0;
        st.T1.Color = st.T2.Color = TPanelColor::ButtonFace;
        break;
    }
}

// The order matters. ShowInputLinks reads `Negated`, and DescribeChannel reads `FuncIndex` and the
// ranges set just before it.
void RefreshChannelPanel(const TChannelRec& rec, int n, TChannelPanelState& st,
                         const ITranslator& tr) {
    st.Negated = rec.Negate() != 0;
    const int func = rec.Func();
    // A function value past the list becomes -1. Input mode, enable flags and unit indices then
    // keep what the previous record left.
    st.FuncIndex = func < kChannelFuncCount ? func : -1;
    if (st.FuncIndex >= 0) {
        switch (func) {
        case cfNone:
            st.InputMode = TInputGroupMode::Disabled;
            break;
        case cfPulsePause:
        case cfPulsePeriod:
            st.InputMode = TInputGroupMode::NoneOrOne;
            break;
        case cfRemote:
            st.InputMode = TInputGroupMode::OwnInputOnly;
            break;
        default:
            st.InputMode = TInputGroupMode::OneOfEight;
            break;
        }
        // T1 is enabled whenever either time is used; T2 only for the functions UsesT2 accepts.
        st.T1.Enabled = UsesT1(func) || UsesT2(func);
        st.T2.Enabled = UsesT2(func);
        if (st.T1.Enabled)
            st.T1.UnitIndex = UnitIndexOf(rec.T1Base());
        if (st.T2.Enabled)
            st.T2.UnitIndex = UnitIndexOf(rec.T2Base());
    }
    ShowInputLinks(rec, n, st, tr);
    ApplyTimeRange(rec, TTimeSlot::T1, st);
    ApplyTimeRange(rec, TTimeSlot::T2, st);
    DescribeChannel(rec, n, st, tr);
    // A time the function does not use shows the record's own value, not
    // what an earlier record left in the field (a disconnect would leave
    // "180 min" of the module that is gone).
    for (const TTimeSlot slot : {TTimeSlot::T1, TTimeSlot::T2}) {
        TTimeControlState& ctl = ControlOf(st, slot);
        // Only disabled controls with a valid base are filled here. Enabled ones got their numbers
        // in DescribeChannel.
        if (!ctl.Enabled && st.FuncIndex >= 0 && BaseOf(rec, slot) < kTimeBaseCount) {
            ctl.UnitIndex = UnitIndexOf(BaseOf(rec, slot));
            ctl.Shown = ShownNumber(rec, slot, ctl);
        }
    }
}

// ---------------------------------------------------------------- editor

TChannelEditor::TChannelEditor(TConfigurator& c) : m_c(c) {
    // The panels start out showing the block as it is; the records are not
    // touched until the first refresh through the hooks.
    for (int n = 0; n < kChannelCount; ++n) {
        // Rendered from a copy, so the record in the block stays untouched.
        TChannelRec copy = Rec(n);
        ::klv::RefreshChannelPanel(copy, n, State(n), *m_c.Tr);
        // Both unit lists follow the record's bases even for a function that uses no time, with -1
        // for an unknown base.
        State(n).T1.UnitIndex = UnitIndexOf(copy.T1Base());
        State(n).T2.UnitIndex = UnitIndexOf(copy.T2Base());
    }
}

void TChannelEditor::Shown(int n) {
    // Without a handler the state is still computed; only the redraw notice is skipped.
    if (OnPanelShown)
        OnPanelShown(n);
}

void TChannelEditor::EditDone(int n) {
    // Normalises and refreshes through NormaliseAndRefreshChannel, then updates the changed-state
    // markers from the edited block.
    NormaliseAndRefreshChannel(m_c, n);
    UpdateChangedState(m_c);
}

void TChannelEditor::RefreshChannelPanel(int channel) {
    // A channel outside 0 to kChannelCount-1 is ignored.
    if (channel < 0 || channel >= kChannelCount)
        return;
    TConfigurator& c = m_c;
    ::klv::RefreshChannelPanel(Rec(channel), channel, State(channel), *c.Tr);
    // A reserved output keeps its "Watchdog Signal" label while it stays
    // without function; choosing a function for it ends the reservation look.
    auto& view = c.View.Panels[static_cast<std::size_t>(channel)];
    if (Rec(channel).Func() != cfNone) {
        view.WatchdogReserved = false;
        view.InputLabelText.clear();
    }
    Shown(channel);
}

void TChannelEditor::WatchdogStateShown() {
    UpdateChangedState(m_c);
    // Redraws every panel from its current state without recomputing it.
    for (int n = 0; n < kChannelCount; ++n)
        Shown(n);
}

void TChannelEditor::cbFuncSelect(int n, int index) {
    // An index outside the function list, such as -1 for no selection, changes nothing.
    if (index < 0 || index >= kChannelFuncCount)
        return;
    Rec(n).Func() = static_cast<std::uint8_t>(index);
    // Times the new function uses are pulled into their ranges before normalising, so the stored
    // bytes match what the panel will show.
    KeepTimeInRange(Rec(n), TTimeSlot::T1);
    KeepTimeInRange(Rec(n), TTimeSlot::T2);
    EditDone(n);
}

void TChannelEditor::SelectBase(int n, TTimeSlot slot, int index) {
    if (index < 0 || index >= kTimeBaseCount)
        return;
    (slot == TTimeSlot::T1 ? Rec(n).T1Base() : Rec(n).T2Base()) = static_cast<std::uint8_t>(index);
    // The stored byte is kept and read under the new base, then clamped into that base's range.
    KeepTimeInRange(Rec(n), slot);
    EditDone(n);
}

void TChannelEditor::cbT1BSelect(int n, int index) {
    SelectBase(n, TTimeSlot::T1, index);
}
void TChannelEditor::cbT2BSelect(int n, int index) {
    SelectBase(n, TTimeSlot::T2, index);
}

void TChannelEditor::seT1Change(int n, int shown) {
    // While blocked, spin changes are dropped, so values the controls take at start-up never reach
    // a record.
    if (m_panelRefreshBlocked)
        return;
    Rec(n).T1Value() = TimeToByte(Rec(n).T1Base(), shown);
    EditDone(n);
}

void TChannelEditor::seT2Change(int n, int shown) {
    if (m_panelRefreshBlocked)
        return;
    Rec(n).T2Value() = TimeToByte(Rec(n).T2Base(), shown);
    EditDone(n);
}

void TChannelEditor::btnEClick(int n, int input) {
    TChannelPanelState& st = State(n);
    // Out-of-range inputs, remote channels and disabled buttons are ignored. Under remote only the
    // own input counts.
    if (input < 0 || input >= kChannelCount || Rec(n).Func() == cfRemote ||
        !st.Inputs[static_cast<std::size_t>(input)].Enabled)
        return;
    const auto bit = static_cast<std::uint8_t>(1u << input);
    // The pressed set comes from the buttons' state, not from the record's mask.
    std::uint8_t pressed = 0;
    for (int i = 0; i < kChannelCount; ++i)
        if (st.Inputs[static_cast<std::size_t>(i)].Down)
            pressed = static_cast<std::uint8_t>(pressed | (1u << i));
    // One exclusive group per panel: pressing a button releases the others.
    // Only a group that allows all buttons up lets a pressed one be released.
    if ((pressed & bit) && st.InputMode == TInputGroupMode::NoneOrOne)
        pressed = static_cast<std::uint8_t>(pressed & ~bit);
    else
        pressed = bit;
    for (int i = 0; i < kChannelCount; ++i)
        st.Inputs[static_cast<std::size_t>(i)].Down = (pressed >> i) & 1;
    // The mask becomes the single bit or zero. Only the description is recomputed; the record is
    // not normalised here.
    Rec(n).InputMask() = pressed;
    st.InputLabelText = pressed ? m_c.T("gesteuert von Eingang") : std::string();
    DescribeChannel(Rec(n), n, st, *m_c.Tr);
    UpdateChangedState(m_c);
    Shown(n);
}

void TChannelEditor::lblEClick(int n) {
    TChannelPanelState& st = State(n);
    TChannelRec& rec = Rec(n);
    // Negation has no meaning without a function or under remote, so it is forced off there and
    // toggled otherwise.
    if (rec.Func() == cfNone || rec.Func() == cfRemote)
        st.Negated = false;
    else
        st.Negated = !st.Negated;
    // Stored as 255 when on and 0 when off.
    rec.Negate() = st.Negated ? 255 : 0;
    DescribeChannel(rec, n, st, *m_c.Tr);
    UpdateChangedState(m_c);
    Shown(n);
}

void TChannelEditor::ResetChannelPanels() {
    for (int n = 0; n < kChannelCount; ++n) {
        State(n).Negated = false;
        auto& view = m_c.View.Panels[static_cast<std::size_t>(n)];
        view.WatchdogReserved = false;
        view.InputLabelText.clear();
        // Each panel is refreshed through the hooks after its negation flag and watchdog markers
        // are cleared.
        m_c.Hooks->RefreshChannelPanel(m_c, n);
    }
    // Lifted only after every panel has been refreshed, so spin changes caused by these refreshes
    // are still dropped.
    m_panelRefreshBlocked = false;
}

void TChannelEditor::RetranslateChannelPanels() {
    for (int n = 0; n < kChannelCount; ++n) {
        State(n).T1.UnitIndex = UnitIndexOf(Rec(n).T1Base());
        State(n).T2.UnitIndex = UnitIndexOf(Rec(n).T2Base());
    }
    // Reserved outputs get their watchdog label again in the new language.
    for (auto& view : m_c.View.Panels)
        if (view.WatchdogReserved)
            view.InputLabelText = m_c.T("Watchdog Signal");
    m_c.Hooks->RefreshAllChannelPanels(m_c);
    UpdateChangedState(m_c);
}

} // namespace klv
