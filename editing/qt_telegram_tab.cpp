/*
 * Builds the Messages tab: a fixed telegram table with hints, a view choice and buttons, plus the
 * automatic-message group with modes and intervals. Every user event reaches TTelegramEditor
 * through Run, which calls m_handle when set or the handler itself, then Render. Table columns are
 * passed to the editor shifted by one: view column 0 is editor column 1. Render writes cells and
 * the interval row with m_rendering set, so the cellChanged, currentCellChanged and
 * currentRowChanged handlers ignore changes made by the program. Clear All first asks AskClearAll,
 * outside Run.
 */
#include "editing/qt_telegram_tab.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

// A cell takes at most kCellMaxChars characters, typed in the normal text
// colour; the cell's colour shows once the edit ended.
class CellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a line-edit editor gets the length limit; any other editor the base delegate makes is
    // returned unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(kCellMaxChars);
        return editor;
    }
};

// kModeIds and kModeNames are parallel. Index i becomes button id i in m_rbAM, which is both the
// mode passed to ChooseMode and the index Render compares with v.AutoMsgMode.
constexpr const char* kModeIds[kAutoMsgModeCount] = {"Standard", "Alle Aus", "Daten-Telegramm",
                                                     "Ausgaenge Aus"};
constexpr const char* kModeNames[kAutoMsgModeCount] = {"rbAMStd", "rbAMOff", "rbAMTel", "rbAMAOff"};

} // namespace

TTelegramTab::TTelegramTab(TConfigurator& c, TWaits& waits, QWidget* page, THandleEvent handle)
    : m_c(c), m_handle(std::move(handle)), m_editor(std::make_unique<TTelegramEditor>(c, waits)) {
    // Editor errors appear as a modal warning parented on the page, titled through m_c.T.
    m_editor->ShowError = [page, this](const std::string& text) {
        QMessageBox::warning(page, QString::fromStdString(m_c.T("KLV Konfigurator")),
                             QString::fromStdString(text));
    };
    // The default question is modal and returns true only when the Yes button was clicked.
    // Answering No, or closing the box, returns false.
    AskClearAll = [page, this] {
        QMessageBox box(QMessageBox::Question, QString::fromStdString(m_c.T("MB_Bestaetigung")),
                        QString::fromStdString(m_c.T("Alle Telegramme loeschen?")),
                        QMessageBox::NoButton, page);
        QPushButton* yes =
            box.addButton(QString::fromStdString(m_c.T("MB_Ja")), QMessageBox::YesRole);
        box.addButton(QString::fromStdString(m_c.T("MB_Nein")), QMessageBox::NoRole);
        box.exec();
        return box.clickedButton() == yes;
    };

    auto* layout = new QGridLayout(page);

    auto* title = Tagged(new QLabel, "lblSgTTL", "Daten-Telegramme");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title, 0, 0, 1, 3);

    // The row and column counts are fixed here and never changed; RenderCells and the handlers
    // rely on every index inside them.
    m_sgMessage = Named(new QTableWidget(kTelegramCount, kGridDataColumns), "sgMessage");
    m_sgMessage->setItemDelegate(new CellDelegate(m_sgMessage));
    // DoubleClicked is not an edit trigger, so a double click does not open an editor and reaches
    // CellDoubleClicked instead.
    m_sgMessage->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
    m_sgMessage->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgMessage->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_sgMessage->horizontalHeader()->setMinimumSectionSize(24);
    m_sgMessage->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every cell gets an item up front, so item(row, col) in the cellChanged handler and in
    // RenderCells always finds one.
    for (int r = 0; r < kTelegramCount; ++r)
        for (int col = 0; col < kGridDataColumns; ++col) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_sgMessage->setItem(r, col, item);
        }
    layout->addWidget(m_sgMessage, 1, 0, 1, 3);
    // cellChanged also fires when RenderCells sets text or colour, which the m_rendering check
    // filters out. The column is shifted: view column 2 reaches CellEdited as column 3.
    connect(m_sgMessage, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (m_rendering)
            return;
        const std::string typed = m_sgMessage->item(row, col)->text().toStdString();
        Run([this, row, col, typed] { m_editor->CellEdited(row, col + 1, typed); });
    });
    // A cell is selected by a click or by moving to it with the keys.
    connect(m_sgMessage, &QTableWidget::cellClicked, this, [this](int row, int col) {
        Run([this, row, col] { m_editor->CellSelected(row, col + 1); });
    });
    // Qt reports -1 for row or column when no cell is current, and those reports are dropped. A
    // click on a new cell emits both this signal and cellClicked, so CellSelected can run twice
    // for it.
    connect(m_sgMessage, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (!m_rendering && row >= 0 && col >= 0)
            Run([this, row, col] { m_editor->CellSelected(row, col + 1); });
    });
    connect(m_sgMessage, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        Run([this, row, col] { m_editor->CellDoubleClicked(row, col + 1); });
    });

    auto* hints = new QVBoxLayout;
    for (QLabel* hint :
         {Tagged(new QLabel, "lblSgHHex", "Hexadezimal: $-Zeichen voranstellen ($0A)"),
          Tagged(new QLabel, "lblSgHDec",
                 "Dezimal: Bei weniger als 3 Zeichen eine 0 voranstellen (010)"),
          Tagged(new QLabel, "lblSgHDC", "Doppelklick auf Zelle loescht den Zellen-Inhalt")}) {
        // A long hint takes a second line rather than being cut.
        hint->setWordWrap(true);
        hints->addWidget(hint);
    }
    layout->addLayout(hints, 2, 0);

    auto* viewBox = Tagged(new QGroupBox, "rgSgView", "Anzeige");
    auto* viewLayout = new QHBoxLayout(viewBox);
    // Button id i is the view index passed to rgSgViewClick and compared with g.View in Render.
    m_rgSgView = new QButtonGroup(this);
    const char* viewNames[kGridViewCount] = {"Hex", "Ascii", "Dez"};
    for (int i = 0; i < kGridViewCount; ++i) {
        auto* rb = Tagged(new QRadioButton, (std::string("rbSgView") + viewNames[i]).c_str(),
                          viewNames[i]);
        m_rgSgView->addButton(rb, i);
        viewLayout->addWidget(rb);
    }
    layout->addWidget(viewBox, 2, 1);
    // idClicked is emitted only for user clicks, so Render's setChecked does not call back into
    // the editor.
    connect(m_rgSgView, &QButtonGroup::idClicked, this,
            [this](int id) { Run([this, id] { m_editor->rgSgViewClick(id); }); });

    auto* buttons = new QHBoxLayout;
    m_btnSgSelClear = Tagged(new QPushButton, "btnSgSelClear", "Clear Selected");
    auto* clearAll = Tagged(new QPushButton, "btnSgClear", "Clear All");
    auto* save = Tagged(new QPushButton, "btnSgSave", "Save");
    m_btnSgSend = Tagged(new QPushButton, "btnSgSend", "Send to Module");
    m_btnSgReceive = Tagged(new QPushButton, "btnSgReceive", "Read from Module");
    for (auto* b : {m_btnSgSelClear, clearAll, save, m_btnSgSend, m_btnSgReceive})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    connect(m_btnSgSelClear, &QPushButton::clicked, this,
            [this] { Run([this] { m_editor->btnSgSelClearClick(); }); });
    // Clear All goes through btnSgClearClick so that the question comes before Run.
    connect(clearAll, &QPushButton::clicked, this, [this] { btnSgClearClick(); });
    connect(save, &QPushButton::clicked, this,
            [this] { Run([this] { m_editor->btnSgSaveClick(); }); });
    connect(m_btnSgSend, &QPushButton::clicked, this,
            [this] { Run([this] { m_editor->SendTelegrams(); }); });
    connect(m_btnSgReceive, &QPushButton::clicked, this,
            [this] { Run([this] { m_editor->ReadTelegrams(); }); });

    auto* am = Tagged(new QGroupBox, "gbAutoMsg", "Automatische Meldungen");
    auto* amLayout = new QGridLayout(am);
    m_rbAM = new QButtonGroup(this);
    for (int i = 0; i < kAutoMsgModeCount; ++i) {
        auto* rb = Tagged(new QRadioButton, kModeNames[i], kModeIds[i]);
        m_rbAM->addButton(rb, i);
        amLayout->addWidget(rb, i, 0);
    }
    connect(m_rbAM, &QButtonGroup::idClicked, this,
            [this](int id) { Run([this, id] { m_editor->ChooseMode(id); }); });
    amLayout->addWidget(Tagged(new QLabel, "lblAMIntervall", "Intervall"), 0, 1);
    m_lbAMIntervall = Named(new QListWidget, "lbAMIntervall");
    // The order of kAutoMsgIntervals fixes the row numbers that ChooseInterval receives and
    // lbAMIntervallIndex selects.
    for (std::string_view name : kAutoMsgIntervals)
        m_lbAMIntervall->addItem(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    amLayout->addWidget(m_lbAMIntervall, 1, 1, 3, 1);
    // currentRowChanged also fires on setCurrentRow from Render, which runs with m_rendering set,
    // so the editor sees only rows the user picks.
    connect(m_lbAMIntervall, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_rendering)
            Run([this, row] { m_editor->ChooseInterval(row); });
    });
    auto* amSend = Tagged(new QPushButton, "btnAMSend", "Modul");
    amLayout->addWidget(amSend, 4, 1);
    connect(amSend, &QPushButton::clicked, this,
            [this] { Run([this] { m_editor->btnAMSendClick(); }); });
    layout->addWidget(am, 2, 2, 2, 1);
    // Column 0 and the table's row 1 take all spare space, so the grid grows with the page while
    // the side groups keep their size.
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);

    // Retranslate runs first to set the row headers before the first Render fills the cells.
    Retranslate();
    Render();
}

TTelegramTab::~TTelegramTab() = default;

// Render follows whether or not m_handle ran the handler at once, so widgets can show the state
// from before a deferred handler.
void TTelegramTab::Run(const std::function<void()>& handler) {
    if (m_handle)
        m_handle(handler);
    else
        handler();
    Render();
}

// With no AskClearAll set, all cells are cleared without asking; a false answer returns before
// Run, so no Render follows.
void TTelegramTab::btnSgClearClick() {
    if (AskClearAll && !AskClearAll())
        return;
    Run([this] { m_editor->ClearAllCells(); });
}

// Row r is labelled with the translated prefix followed by r, counting from 0.
void TTelegramTab::Retranslate() {
    QStringList rows;
    const QString e = QString::fromStdString(m_c.T("E"));
    for (int r = 0; r < kTelegramCount; ++r)
        rows << e + QString::number(r);
    m_sgMessage->setVerticalHeaderLabels(rows);
}

// Text and colour are compared before being set, so unchanged cells cause no item change and no
// repaint. ToQColor receives the table's palette and the Text role along with the cell's colour.
void TTelegramTab::RenderCells() {
    const auto& cells = m_editor->Grid().Cells;
    for (int r = 0; r < kTelegramCount; ++r) {
        for (int col = 0; col < kGridDataColumns; ++col) {
            const TGridCell& cell =
                cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
            QTableWidgetItem* item = m_sgMessage->item(r, col);
            const QString text = QString::fromStdString(cell.Text);
            if (item->text() != text)
                item->setText(text);
            const QColor colour = ToQColor(cell.Color, m_sgMessage->palette(), QPalette::Text);
            if (item->foreground().color() != colour)
                item->setForeground(colour);
        }
    }
}

// Only the cell writes and the interval row need m_rendering; the radio buttons are set with
// setChecked, which emits no idClicked.
void TTelegramTab::Render() {
    const TMainWindowState& v = m_c.View;
    const TTelegramGridState& g = m_editor->Grid();
    m_rendering = true;
    RenderCells();
    m_rendering = false;
    if (m_sgMessage->isEnabled() != v.sgMessageEnabled)
        m_sgMessage->setEnabled(v.sgMessageEnabled);
    // button returns null for an id with no button, so a view index out of range checks nothing.
    if (QAbstractButton* rb = m_rgSgView->button(g.View); rb && !rb->isChecked())
        rb->setChecked(true);
    m_btnSgSelClear->setEnabled(g.btnSgSelClearEnabled);
    m_btnSgSend->setEnabled(v.btnSgSendEnabled);
    m_btnSgReceive->setEnabled(v.btnSgReceiveEnabled);

    if (QAbstractButton* rb = m_rbAM->button(v.AutoMsgMode); rb && !rb->isChecked())
        rb->setChecked(true);
    m_lbAMIntervall->setEnabled(v.lbAMIntervallEnabled);
    if (m_lbAMIntervall->currentRow() != v.lbAMIntervallIndex) {
        m_rendering = true;
        m_lbAMIntervall->setCurrentRow(v.lbAMIntervallIndex);
        m_rendering = false;
    }
}

} // namespace klv
