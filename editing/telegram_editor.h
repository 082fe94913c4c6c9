// The tab "Messages" as plain data: the telegram grid with its view and
// buttons, the two telegram sequences and the group "Automatische
// Meldungen". The Qt tab draws this state and forwards the user's events.
//
// Send to Module, for each telegram k:
//
//   row k -> record k    t '0'+2k <half 0>   500 ms   t '0'+2k+1 <half 1>   500 ms
//
// Read from Module, for each selector s = 0..15: T '0'+s, then wait up to
// kTelegramReplyWaitMs for the T reply that the dispatcher stores into the
// table. The grid shows the table only once all sixteen halves arrived.
#pragma once

#include <functional>
#include <string>

#include "editing/telegram_grid.h"
#include "link/waits.h"
#include "protocol/configurator.h"
#include "protocol/telegrams.h"

namespace klv {

struct TTelegramGridState {
    TGridCells Cells{};
    int View = gvHex;     // rgSgView
    int SelectedRow = -1; // the row of the last selected cell
    bool btnSgSelClearEnabled = false;
};

class TTelegramEditor {
  public:
    TTelegramEditor(TConfigurator& c, TWaits& waits);

    const TTelegramGridState& Grid() const { return m_grid; }
    // Tells the user why a conversion stopped (a message box in the program).
    std::function<void(const std::string& text)> ShowError;

    // Start-up: the table loaded from the store, shown in the "Hex" view.
    void ShowTable();

    // The end of a cell's edit (row 0..7, data column 1..18).
    void CellEdited(int row, int column, std::string_view typed);
    void CellSelected(int row, int column);
    void CellDoubleClicked(int row, int column);

    void btnSgSelClearClick();
    // "Clear All" once the user agreed: the data cells, not the table.
    void ClearAllCells();
    // Also the hook ClearTelegramGrid: a read of a module empties the grid
    // without asking.
    void ClearTelegramGrid() { ClearGridCells(m_grid.Cells); }
    // "Save": grid into table. False (and the message shown) on a malformed cell.
    bool btnSgSaveClick();
    void rgSgViewClick(int view);
    void SendTelegrams();
    void ReadTelegrams();
    // The close: every row that converts goes into the table, which is returned.
    TTelegramTable GridForClose();

    // Group "Automatische Meldungen".
    void ChooseMode(int mode);
    void ChooseInterval(int index);
    void btnAMSendClick();

    // True while a telegram sequence runs; a second start is ignored.
    bool Busy() const { return m_busy; }

  private:
    bool ConvertGrid();
    void Status2(const std::string& text);

    TConfigurator& m_c;
    TWaits& m_waits;
    TTelegramGridState m_grid;
    bool m_busy = false;
};

// The message naming the cell a conversion stopped at.
std::string ConversionErrorText(const TConfigurator& c, const TGridConversionError& e);

} // namespace klv
