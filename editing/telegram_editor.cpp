#include "editing/telegram_editor.h"

#include "protocol/sequences.h"
#include "protocol/telegrams.h"

namespace klv {

namespace {

bool ValidCell(int row, int column) {
    return row >= 0 && row < kTelegramCount && column >= 1 && column <= kGridDataColumns;
}

// Hourglass and the busy mark for the length of a sequence; both come back
// as they were, whichever way the sequence ends.
class SequenceScope {
  public:
    SequenceScope(TConfigurator& c, bool& busy)
        : m_c(c), m_busy(busy), m_previousCursor(c.View.BusyCursor) {
        m_busy = true;
        c.View.BusyCursor = true;
    }
    ~SequenceScope() {
        m_c.View.BusyCursor = m_previousCursor;
        m_busy = false;
    }
    SequenceScope(const SequenceScope&) = delete;
    SequenceScope& operator=(const SequenceScope&) = delete;

  private:
    TConfigurator& m_c;
    bool& m_busy;
    bool m_previousCursor;
};

} // namespace

std::string ConversionErrorText(const TConfigurator& c, const TGridConversionError& e) {
    return c.T("Keine gueltige Hexadezimalzahl in") + " " + c.T("E") + std::to_string(e.Row) +
           ", " + c.T("Spalte") + " " + std::to_string(e.Column);
}

TTelegramEditor::TTelegramEditor(TConfigurator& c, TWaits& waits) : m_c(c), m_waits(waits) {}

void TTelegramEditor::Status2(const std::string& text) {
    m_c.View.StatusPanels[2].Text = text;
}

void TTelegramEditor::ShowTable() {
    m_grid.View = gvHex;
    TableToGrid(m_c.EditModel().Telegrams, m_grid.Cells);
}

void TTelegramEditor::CellEdited(int row, int column, std::string_view typed) {
    if (!ValidCell(row, column) || !m_c.View.sgMessageEnabled)
        return;
    m_grid.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)] =
        EditCell(typed);
}

void TTelegramEditor::CellSelected(int row, int column) {
    if (!ValidCell(row, column))
        return;
    m_grid.SelectedRow = row;
    m_grid.btnSgSelClearEnabled = true;
}

void TTelegramEditor::CellDoubleClicked(int row, int column) {
    if (!ValidCell(row, column))
        return;
    m_grid.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)] = {};
}

void TTelegramEditor::btnSgSelClearClick() {
    if (m_grid.SelectedRow >= 0 && m_grid.SelectedRow < kTelegramCount)
        m_grid.Cells[static_cast<std::size_t>(m_grid.SelectedRow)] = TGridRow{};
    m_grid.btnSgSelClearEnabled = false;
}

void TTelegramEditor::ClearAllCells() {
    ClearGridCells(m_grid.Cells);
}

bool TTelegramEditor::ConvertGrid() {
    if (const auto error = GridToTable(m_grid.Cells, m_c.EditModel().Telegrams)) {
        if (ShowError)
            ShowError(ConversionErrorText(m_c, *error));
        return false;
    }
    return true;
}

bool TTelegramEditor::btnSgSaveClick() {
    return ConvertGrid();
}

void TTelegramEditor::rgSgViewClick(int view) {
    if (view < 0 || view >= kGridViewCount)
        return;
    // A grid that does not convert keeps its view, so the malformed cell
    // stays where the user can see and correct it.
    if (!ConvertGrid())
        return;
    m_grid.View = view;
    ShowTableInView(m_c.Model.Telegrams, m_grid.Cells, view);
}

void TTelegramEditor::SendTelegrams() {
    if (m_busy)
        return;
    SequenceScope scope(m_c, m_busy);
    // The rows as they were when the user pressed the button: a read of the
    // module during the waits empties the grid, and the telegrams still to
    // go must not turn into empty ones that clear the module's.
    const TGridCells cells = m_grid.Cells;
    for (int k = 0; k < kTelegramCount; ++k) {
        const auto& row = cells[static_cast<std::size_t>(k)];
        if (const auto error =
                RowToTelegram(row, k, m_c.EditModel().Telegrams[static_cast<std::size_t>(k)])) {
            // Telegrams before this one are in the module already; this one
            // and those after it are not sent.
            Status2("");
            if (ShowError)
                ShowError(ConversionErrorText(m_c, *error));
            return;
        }
        SendTelegram(m_c, m_waits, k);
    }
    Status2("");
}

void TTelegramEditor::ReadTelegrams() {
    if (m_busy)
        return;
    SequenceScope scope(m_c, m_busy);
    const bool complete = ReadTelegramTable(m_c, m_waits);
    ClearGridCells(m_grid.Cells);
    m_grid.View = gvHex;
    if (complete)
        TableToGrid(m_c.EditModel().Telegrams, m_grid.Cells);
}

TTelegramTable TTelegramEditor::GridForClose() {
    GridToTableSkippingBadRows(m_grid.Cells, m_c.EditModel().Telegrams);
    return m_c.Model.Telegrams;
}

void TTelegramEditor::ChooseMode(int mode) {
    if (mode < 0 || mode >= kAutoMsgModeCount)
        return;
    ChooseAutoMsgMode(m_c.EditModel(), m_c.View, mode);
    UpdateChangedState(m_c);
}

void TTelegramEditor::ChooseInterval(int index) {
    if (index >= 0 && index < static_cast<int>(kAutoMsgIntervals.size()))
        m_c.View.lbAMIntervallIndex = index;
}

void TTelegramEditor::btnAMSendClick() {
    if (!m_c.Flags.LinkOpen)
        return;
    WriteChannel(m_c, 0, m_c.View.lbAMIntervallIndex);
    WriteChannel(m_c, 1, m_c.View.lbAMIntervallIndex);
}

} // namespace klv
