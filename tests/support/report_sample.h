// A sample configuration as the report prints it: a KE-20R with a few
// functions, the watchdog on output 7, labels, a description and telegrams.
#pragma once

#include "protocol/wiring_view.h"
#include "report/report_pages.h"

namespace klv::test {

// Builds one report input field by field; channels that `set` is not called for keep their default
// records, so only channels 0 to 6 carry functions.
inline TReportInput SampleReportInput() {
    TReportInput in;
    in.ModelCode = "KE-20R";
    in.FirmwareText = "V 1.40";
    in.InterfaceKind = 'E';
    in.OutputKind = 'R';
    in.ModuleNumberText = "0000A1B2C3D4 (IP 127.0.0.1:65100)";
    in.ModuleName = "Halle 3 Pumpen";
    in.Watchdog = {25, 0x80, false};
    // Writes channel k's function code, input mask and both time pairs (value, then base), each
    // cast to one byte; for example, channel 2 gets 3 with tbMin as its first time.
    auto set = [&](int k, int func, int mask, int t1, int b1, int t2, int b2) {
        TChannelRec& r = in.Channels[k];
        r.Func() = static_cast<std::uint8_t>(func);
        r.InputMask() = static_cast<std::uint8_t>(mask);
        r.T1Value() = static_cast<std::uint8_t>(t1);
        r.T1Base() = static_cast<std::uint8_t>(b1);
        r.T2Value() = static_cast<std::uint8_t>(t2);
        r.T2Base() = static_cast<std::uint8_t>(b2);
    };
    set(0, cfDirect, 0x01, 1, tbSec, 1, tbSec);
    set(1, cfOnDelay, 0x02, 5, tbSec, 1, tbSec);
    set(2, cfOffDelay, 0x04, 3, tbMin, 1, tbSec);
    set(3, cfPulsePause, 0, 5, tb100ms, 2, tbSec);
    set(4, cfPulsePeriod, 0x12, 5, tb100ms, 2, tbSec);
    set(5, cfOnWiper, 0x08, 20, tb100ms, 1, tbSec);
    set(6, cfRemote, 0x40, 1, tbSec, 1, tbSec);
    in.TerminalNames = TerminalNames('R');
    const IdentityTranslator tr;
    // The default labels must be made first: the two assignments below overwrite entries 20 and 21
    // of them.
    in.WireLabels = MakeDefaultWireLabels('R', tr);
    in.WireLabels[20] = "Pumpe 1";
    in.WireLabels[21] = "Pumpe 2";
    in.Memo =
        "Pumpenstation Halle 3\r\nEingang 0: Schwimmer oben\r\nEingang 4: Freigabe Leitstand\r\n";
    in.ConfigName = "halle3";
    const char* row0[] = {"$02", "A", "B", "C", "$0D", "LF"};
    for (int i = 0; i < 6; ++i)
        in.TelegramCells[0][static_cast<std::size_t>(i)].Text = row0[i];
    // Row 1 sets only four cells, one of them blank spaces; its other cells and every later row
    // keep their default text.
    const char* row1[] = {"065", "lf", "  ", "200"};
    for (int i = 0; i < 4; ++i)
        in.TelegramCells[1][static_cast<std::size_t>(i)].Text = row1[i];
    in.AutoMsgMode = amTelegram;
    in.ProgramName = "klvset";
    // A fixed text instead of the clock, so the printed output does not change between runs.
    in.DateTime = "24.03.2025 - 14:05";
    return in;
}

} // namespace klv::test
