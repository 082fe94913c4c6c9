// The eight channel panels as plain data: what each panel shows (function,
// times, input buttons, input-link label, description bar, colours) and the
// panel events that edit the working block `Channels`.
//
// The panel state is computed from the channel record by RefreshChannelPanel
// and its three rendering steps; the Qt panels only draw it and forward the
// user's events to TChannelEditor. Showing a record changes nothing in it: the
// operation that put it into the block first enforced its function's input
// rules on it (NormaliseAndRefreshChannel): no input without a function, the
// own input where a function needs one and has none, only the own input for a
// remote input. So a record from a module or a file can change the moment it
// arrives, and then counts as changed against the module's block. Its times, units and
// negation are left as they are (a time outside its control's range is shown
// at the nearest bound); only the user's own edits change them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/configurator.h"

namespace klv {

// Colour roles of the panels. The Qt side maps the system roles to the
// palette and the fixed ones to their RGB values below.
enum class TPanelColor : std::uint8_t {
    ButtonFace,  // controls that take no part
    InfoBk,      // the tooltip colour: the bar's base colour
    LightOrange, // controls that take part, the active part of the bar
    MoneyGreen,  // input-link label fill while negation is on
    WindowText,  // normal button text
    Fuchsia,     // the own-input button under cfRemote
    Green,       // linked input buttons while negation is on
};

struct TRgb {
    std::uint8_t r, g, b;
};
inline constexpr TRgb kLightOrange{246, 182, 118};
inline constexpr TRgb kMoneyGreen{192, 220, 192};
inline constexpr TRgb kFuchsia{255, 0, 255};
inline constexpr TRgb kDarkGreen{0, 128, 0};

// Message ids of the function list (index = TChannelFunc) and the unit lists
// (index = TTimeBase).
inline constexpr std::array<std::string_view, kChannelFuncCount> kFunctionNames = {
    "Ohne Zeitfunktion",     "Direkt vom Eingang", "Einschaltverzoegerung",
    "Ausschaltverzoegerung", "Takt (Puls/Pause)",  "Takt (Puls/Periode)",
    "Einschalt Wischer",     "Ausschalt Wischer",  "Fern Eingang"};
inline constexpr std::array<std::string_view, kTimeBaseCount> kTimeBaseNames = {"ms", "sec", "min",
                                                                                "h"};

enum class TTimeSlot : std::uint8_t { T1, T2 };

// How the eight input buttons of a panel behave on a click.
enum class TInputGroupMode : std::uint8_t {
    Disabled,     // cfNone: all released and disabled
    OneOfEight,   // pressing one releases the others; one always stays pressed
    NoneOrOne,    // as OneOfEight, but the pressed button can be released
    OwnInputOnly, // cfRemote: only the channel's own input, which cannot change
};

// One time: its spin control (range, steps, shown number) and its unit list.
struct TTimeControlState {
    int Minimum = 1;
    int Maximum = 180;
    int Step = 1;
    int PageStep = 10;
    int Shown = 1;
    int UnitIndex = tbSec; // -1: the unit list shows no selection
    bool Enabled = false;
    TPanelColor Color = TPanelColor::ButtonFace; // spin control and unit list
};

struct TInputButtonState {
    bool Down = false;
    bool Enabled = false;
    TPanelColor TextColor = TPanelColor::WindowText;
    bool Emphasised = false; // bold and underlined
};

struct TChannelPanelState {
    int FuncIndex = cfNone; // selection of the function list; -1: none
    TTimeControlState T1, T2;
    TInputGroupMode InputMode = TInputGroupMode::Disabled;
    std::array<TInputButtonState, kChannelCount> Inputs{};
    // The panel's negation state: heavy border and money-green fill on the
    // input-link label while set, light border and button-face fill otherwise.
    bool Negated = false;
    std::string InputLabelText;
    std::string Description;
    int BarMaximum = 100;
    int BarPosition = 0;
    TPanelColor BarFill = TPanelColor::LightOrange;
    TPanelColor BarBase = TPanelColor::InfoBk;
};

// The rendering steps of one panel. `n` is the channel; `rec` its record.
void ShowInputLinks(const TChannelRec& rec, int n, TChannelPanelState& st, const ITranslator& tr);
void ApplyTimeRange(const TChannelRec& rec, TTimeSlot slot, TChannelPanelState& st);
void DescribeChannel(const TChannelRec& rec, int n, TChannelPanelState& st, const ITranslator& tr);
// Shows the record as it is; the operation that put it into the block made
// it whole for its function (NormaliseAndRefreshChannel).
void RefreshChannelPanel(const TChannelRec& rec, int n, TChannelPanelState& st,
                         const ITranslator& tr);

// The bar's filled part for the two clock functions: the pulse's share of the
// cycle in percent, from the times in milliseconds. 64-bit: pulse × 100
// overflows 32 bits from twelve hours up.
int PulseBarPosition(int func, const TChannelRec& rec);

// The channel panels of the main window: the eight panel states, the flag that
// keeps the start-up spin values out of the records, and the panel events.
//
// The program's display hooks hand it every RefreshChannelPanel of the
// dispatcher, the sequences and the watchdog, so that the panel state
// follows the records; OnPanelShown tells the widgets to draw it.
class TChannelEditor final {
  public:
    explicit TChannelEditor(TConfigurator& c);
    TChannelEditor(const TChannelEditor&) = delete;
    TChannelEditor& operator=(const TChannelEditor&) = delete;

    const TChannelPanelState& Panel(int n) const {
        return m_panels.at(static_cast<std::size_t>(n));
    }
    // Set when the main window is created; lifted at the end of the first
    // ResetChannelPanels. While set, spin changes do not reach any record.
    bool PanelRefreshBlocked() const { return m_panelRefreshBlocked; }
    void SetPanelRefreshBlocked(bool blocked) { m_panelRefreshBlocked = blocked; }

    // Called with the channel whenever its panel state was recomputed.
    std::function<void(int)> OnPanelShown;

    // Panel events, one per kind for all eight panels.
    void cbFuncSelect(int n, int index);
    void cbT1BSelect(int n, int index);
    void cbT2BSelect(int n, int index);
    void seT1Change(int n, int shown);
    void seT2Change(int n, int shown);
    void btnEClick(int n, int input);
    void lblEClick(int n);

    void ResetChannelPanels();
    // After a language switch: the unit lists select the records' bases
    // again, every panel is shown in the new language, the markers too.
    void RetranslateChannelPanels();

    // Shows the channel's record in its panel (the rules of its function
    // enforced on it).
    void RefreshChannelPanel(int channel);
    // After the watchdog display was set: a reservation edits Channels, so
    // the markers and every panel follow it at once.
    void WatchdogStateShown();

  private:
    TChannelRec& Rec(int n) { return m_c.EditModel().Channels.at(static_cast<std::size_t>(n)); }
    TChannelPanelState& State(int n) { return m_panels.at(static_cast<std::size_t>(n)); }
    void SelectBase(int n, TTimeSlot slot, int index);
    void Shown(int n);
    void EditDone(int n); // RefreshChannelPanel through the hooks, then the markers

    TConfigurator& m_c;
    std::array<TChannelPanelState, kChannelCount> m_panels{};
    bool m_panelRefreshBlocked = true;
};

} // namespace klv
