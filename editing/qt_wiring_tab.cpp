/*
 * Draws the wiring picture of a module beside a label grid. TPicture paints the housing, the
 * terminal blocks and the connector, and rotated texts and LEDs sit on it as child widgets placed
 * by TerminalX and the geometry constants. User events go to m_handle directly, with no Run
 * wrapper and no Render of their own. Label typing is reported for each keystroke by
 * TLabelDelegate and again on commit by itemChanged. Render copies m_c.View into the grid, texts
 * and LEDs, and while it does so m_rendering keeps its own writes from being reported back.
 */
#include "editing/qt_wiring_tab.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "protocol/timers.h"
#include "protocol/wiring_view.h"
#include "ui/widget_tags.h"

namespace klv {

// ------------------------------------------------------------ picture pieces

// A text written upwards (rotated by 90 degrees) in a fixed-pitch font.
// anchorBottom: the text begins at the lower end (the labels above the top
// terminals end at the terminal); otherwise it ends at the upper end.
class TRotatedText final : public QWidget {
  public:
    // The widget passes mouse events through, so the picture under it gets them.
    TRotatedText(QWidget* parent, QColor color, bool anchorBottom, int pixelSize)
        : QWidget(parent), m_color(color), m_anchorBottom(anchorBottom) {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(pixelSize);
        setFont(f);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Unchanged text returns early, so Render can call this on every pass without causing
    // repaints.
    void SetText(const std::string& text) {
        const QString t = QString::fromStdString(text);
        if (t == m_text)
            return;
        m_text = t;
        update();
    }
    const QString& Text() const { return m_text; }

  protected:
    // Moving the origin to the bottom-left corner and rotating by -90 degrees makes painter x run
    // upwards and y to the right. A 19 x 112 widget gets the text area (2, 0, 108, 19), with 2
    // pixels kept at each end.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(m_color);
        p.translate(0, height());
        p.rotate(-90);
        // After the rotation x runs upwards along the widget, y to the right.
        const QRect area(2, 0, height() - 4, width());
        p.drawText(area, Qt::AlignVCenter | (m_anchorBottom ? Qt::AlignLeft : Qt::AlignRight),
                   m_text);
    }

  private:
    QString m_text;
    QColor m_color;
    bool m_anchorBottom;
};

// A small rectangle, lime when on, silver when off.
class TWiringLed final : public QWidget {
  public:
    // The dynamic property "on" mirrors m_on, so the state can be read through the property
    // system.
    explicit TWiringLed(QWidget* parent) : QWidget(parent) {
        setFixedSize(12, 8);
        setProperty("on", false);
    }
    void SetOn(bool on) {
        if (on == m_on)
            return;
        m_on = on;
        setProperty("on", on);
        update();
    }

  protected:
    // The rectangle is shrunk by one pixel so the pen's outline stays inside the 12 x 8 widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(64, 64, 64));
        p.setBrush(m_on ? QColor(0, 255, 0) : QColor(192, 192, 192));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    bool m_on = false;
};

namespace {

// Geometry of the picture, in pixels.
constexpr int kTermW = 21;      // one terminal
// The values below follow from each other: kLeft is 34, kTopBlockY 114, kHousingY 108,
// kBottomBlockY 108 + 178 - 26 = 260, and kBottomLabelY 290.
constexpr int kTermH = 26;      // a terminal block's height
constexpr int kBlockGap = 8;    // between blocks
constexpr int kLabelLen = 112;  // room for a label written upwards
constexpr int kConnectorW = 30; // the link connector at the housing's left edge
constexpr int kLeft = kConnectorW + 4;
constexpr int kTopBlockY = kLabelLen + 2;
constexpr int kHousingY = kTopBlockY - 6;
constexpr int kHousingH = 178;
constexpr int kBottomBlockY = kHousingY + kHousingH - kTermH;
constexpr int kBottomLabelY = kBottomBlockY + kTermH + 4;
// 20 terminals and two gaps wide: 34 + 420 + 16 + 8 = 478 pixels. The height is 290 + 112 = 402.
constexpr int kPictureW = kLeft + 20 * kTermW + 2 * kBlockGap + 8;
constexpr int kPictureH = kBottomLabelY + kLabelLen;
constexpr int kSideWidth = 262; // the label grid and the buttons
constexpr int kSupplyTerminals = 4;
constexpr int kOutputsPerBlock = 8; // terminals: four outputs of two each

// x of terminal r's left edge, top row (0..19) or bottom row (20..35).
int TerminalX(int r) {
    // Bottom terminal r is drawn as top terminal r - 16, so terminals 20..35 line up under 4..19.
    // Terminal 20 gets x = 34 + 4 * 21 + 8 = 126, the same as terminal 4.
    if (r >= 20)
        r -= 16; // the bottom blocks lie under the output blocks
    int x = kLeft + r * kTermW;
    if (r >= kSupplyTerminals)
        x += kBlockGap;
    // One gap follows the supply block and another the first output block: terminal 12 is at 34 +
    // 252 + 16 = 302.
    if (r >= kSupplyTerminals + kOutputsPerBlock)
        x += kBlockGap;
    return x;
}

// The housing, the terminal blocks and the connector; the texts and LEDs are
// child widgets on top.
class TPicture final : public QWidget {
  public:
    // The fixed size matches the child geometry computed from the same constants.
    TPicture() { setFixedSize(kPictureW, kPictureH); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The housing starts at half the connector's width, so the connector drawn last sticks out
        // past its left edge.
        p.fillRect(QRect(kConnectorW / 2, kHousingY, kPictureW - kConnectorW / 2 - 2, kHousingH),
                   QColor(128, 128, 128));
        const QColor green(0, 128, 64);
        // Each block is filled once, then each terminal is outlined. Its kTermW - 1 wide rectangle
        // keeps the one-pixel outline inside the terminal's own 21 pixels.
        auto block = [&](int first, int count, int y) {
            p.fillRect(QRect(TerminalX(first), y, count * kTermW, kTermH), green);
            p.setPen(QColor(0, 80, 40));
            for (int k = 0; k < count; ++k)
                p.drawRect(QRect(TerminalX(first + k), y, kTermW - 1, kTermH - 1));
        };
        // Blocks: terminals 0..3 and the outputs 4..11 and 12..19 on top, then 20..27 and 28..35
        // at the bottom.
        block(0, kSupplyTerminals, kTopBlockY);
        block(4, kOutputsPerBlock, kTopBlockY);
        block(12, kOutputsPerBlock, kTopBlockY);
        block(20, kOutputsPerBlock, kBottomBlockY);
        block(28, kOutputsPerBlock, kBottomBlockY);
        p.fillRect(QRect(0, kHousingY + 50, kConnectorW, 78), QColor(0, 128, 128));
    }
};

// The label cell's editor: at most kWireLabelMaxLen characters, and every
// keystroke reported.
class TLabelDelegate final : public QStyledItemDelegate {
  public:
    TLabelDelegate(QObject* parent, std::function<void(int, const QString&)> typed)
        : QStyledItemDelegate(parent), m_typed(std::move(typed)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The row is captured when the editor is made, so each keystroke reports the row it was
        // opened on.
        auto* editor = new QLineEdit(parent);
        editor->setMaxLength(kWireLabelMaxLen);
        editor->setFrame(false);
        const int row = index.row();
        connect(editor, &QLineEdit::textEdited, editor,
                [typed = m_typed, row](const QString& text) { typed(row, text); });
        (void)option;
        return editor;
    }

  private:
    std::function<void(int, const QString&)> m_typed;
};

} // namespace

// ------------------------------------------------------------ the tab

TWiringTab::TWiringTab(TConfigurator& c, Ttim& tim, QWidget* page, THandleEvent handle)
    : m_c(c), m_tim(tim), m_handle(std::move(handle)), m_page(page) {
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* picture = new TPicture;
    picture->setObjectName(QStringLiteral("pnWiring"));
    layout->addWidget(picture, 0, Qt::AlignTop);
    BuildPicture(picture);
    auto* side = new QWidget;
    side->setFixedWidth(kSideWidth);
    layout->addWidget(side, 1);
    BuildGrid(side);
    // The filter watches the page for Show events; see eventFilter.
    page->installEventFilter(this);
}

void TWiringTab::BuildPicture(QWidget* picture) {
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // Terminals below 20 are on the top row. Each terminal gets a white name inside its block and
    // a black label outside it: above the top row at y 0, or below the bottom row at
    // kBottomLabelY.
    for (int r = 0; r < kWireLabelCount; ++r) {
        const bool top = r < 20;
        const int x = TerminalX(r);
        auto* name = new TRotatedText(picture, white, true, 9);
        name->setObjectName(QStringLiteral("lblCon%1").arg(r));
        name->setGeometry(x + 1, top ? kTopBlockY : kBottomBlockY, kTermW - 2, kTermH);
        m_lblCon[r] = name;
        auto* label = new TRotatedText(picture, black, top, 10);
        label->setObjectName(QStringLiteral("lblWire%1").arg(r));
        label->setGeometry(x + 1, top ? 0 : kBottomLabelY, kTermW - 2, kLabelLen);
        m_lblWire[r] = label;
    }
    // Output LEDs sit just under the top blocks at y 144, input LEDs just above the bottom blocks
    // at y 248.
    const int outputLedY = kTopBlockY + kTermH + 4;
    const int inputLedY = kBottomBlockY - 12;
    for (int k = 0; k < 8; ++k) {
        // LED k is centred on the line between terminals 4 + 2k and 5 + 2k: for k = 0 that is 126
        // + 21 = 147, so the 12-pixel LED starts at 141.
        const int pairCentre = TerminalX(4 + 2 * k) + kTermW;
        m_ledO[k] = new TWiringLed(picture);
        m_ledO[k]->setObjectName(QStringLiteral("ledO%1").arg(k));
        m_ledO[k]->move(pairCentre - 6, outputLedY);
        m_ledI[k] = new TWiringLed(picture);
        m_ledI[k]->setObjectName(QStringLiteral("ledI%1").arg(k));
        m_ledI[k]->move(pairCentre - 6, inputLedY);
    }
    // The three supply LEDs line up over the supply block at x 38, 64 and 90.
    TWiringLed** supply[] = {&m_ledUb, &m_ledAlive, &m_ledCmd};
    const char* supplyNames[] = {"ledUb", "ledAlive", "ledCmd"};
    for (int i = 0; i < 3; ++i) {
        *supply[i] = new TWiringLed(picture);
        (*supply[i])->setObjectName(QString::fromLatin1(supplyNames[i]));
        (*supply[i])->move(TerminalX(0) + 4 + i * 26, outputLedY);
    }
    // The link text fills the connector rectangle that TPicture paints at the same place.
    m_lblConLink = new TRotatedText(picture, white, true, 11);
    m_lblConLink->setObjectName(QStringLiteral("lblConLink"));
    m_lblConLink->setGeometry(2, kHousingY + 50, kConnectorW - 4, 78);

    // The identifier is drawn in white, centred across the housing between the two rows of blocks.
    m_lblWiringID = Named(new QLabel(picture), "lblWiringID");
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    f.setPixelSize(14);
    m_lblWiringID->setFont(f);
    m_lblWiringID->setAlignment(Qt::AlignCenter);
    QPalette pal = m_lblWiringID->palette();
    pal.setColor(QPalette::WindowText, white);
    m_lblWiringID->setPalette(pal);
    m_lblWiringID->setGeometry(kLeft + 40, kHousingY + 70, kPictureW - kLeft - 80, 40);
}

void TWiringTab::BuildGrid(QWidget* side) {
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    // Column 0 shows each terminal's name and column 1 its label; row r is terminal r in the
    // picture.
    m_grid = Named(new QTableWidget(kWireLabelCount, 2), "sgWireLabel");
    TagHint(m_grid, "Freie Beschriftung, maximal 20 Zeichen.");
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->setColumnWidth(0, 44);
    for (int r = 0; r < kWireLabelCount; ++r) {
        auto* header = new QTableWidgetItem;
        // With only ItemIsEnabled set, name cells can be neither edited nor selected.
        header->setFlags(Qt::ItemIsEnabled);
        header->setBackground(m_grid->palette().button());
        m_grid->setItem(r, 0, header);
        m_grid->setItem(r, 1, new QTableWidgetItem);
    }
    // The delegate covers column 1 only, so only label cells open the limited editor and report
    // each keystroke.
    m_grid->setItemDelegateForColumn(1,
                                     new TLabelDelegate(m_grid, [this](int row, const QString& t) {
                                         m_handle([this, row, text = t.toStdString()] {
                                             sgWireLabelEditChange(m_c, row, text);
                                         });
                                     }));
    // itemChanged fires on commit and also on Render's setText. The m_rendering check drops the
    // latter, and the column check drops name cells.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_rendering || item->column() != 1)
            return;
        const int row = item->row();
        const std::string text = item->text().toStdString();
        m_handle([this, row, text] { sgWireLabelEditChange(m_c, row, text); });
    });
    layout->addWidget(m_grid, 1);

    auto* def = Tagged(new QPushButton, "btnDefaultLabel", "Original Beschriftung");
    auto* clear = Tagged(new QPushButton, "btnClearLabel", "Beschriftung entfernen");
    m_btnMonitor = Tagged(new QPushButton, "btnMonitor", "E/A Dialog");
    // Checkable: each click toggles the button and clicked carries its new state.
    m_btnMonitor->setCheckable(true);
    layout->addWidget(def);
    layout->addWidget(clear);
    layout->addWidget(m_btnMonitor);
    connect(def, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnDefaultLabelClick(m_c); }); });
    connect(clear, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnClearLabelClick(m_c); }); });
    connect(m_btnMonitor, &QPushButton::clicked, this,
            [this](bool down) { m_handle([this, down] { btnMonitorClick(down); }); });
}

bool TWiringTab::eventFilter(QObject* watched, QEvent* event) {
    // Queued: the page is shown while the page control is still switching,
    // before the window state knows the new tab; a render right now would
    // switch back to the tab before.
    if (watched == m_page && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(
            this, [this] { m_handle([this] { tsWireShow(); }); }, Qt::QueuedConnection);
    // The event is passed on unconsumed, so the page still handles Show itself.
    return QObject::eventFilter(watched, event);
}

void TWiringTab::btnMonitorClick(bool down) {
    // The state remembers whether the button is down; Render reads it back.
    m_c.View.btnMonitorDown = down;
    // Releasing the button leaves the timer running; its ticks then do nothing.
    if (down)
        m_tim.StartMonitor();
}

// Showing the tab again always lifts the monitor button; the timer is left alone.
void TWiringTab::tsWireShow() {
    m_c.View.btnMonitorDown = false;
}

// m_rendering is set only around the grid writes. The picture's texts and LEDs check for changes
// in their own setters.
void TWiringTab::Render() {
    const TMainWindowState& v = m_c.View;
    m_rendering = true;
    for (int r = 0; r < kWireLabelCount; ++r) {
        const QString name = QString::fromStdString(v.lblCon[r]);
        if (m_grid->item(r, 0)->text() != name)
            m_grid->item(r, 0)->setText(name);
        const QString label = QString::fromStdString(v.sgWireLabel[r]);
        if (m_grid->item(r, 1)->text() != label)
            m_grid->item(r, 1)->setText(label);
        m_lblCon[r]->SetText(v.lblCon[r]);
        m_lblWire[r]->SetText(v.lblWire[r]);
    }
    m_rendering = false;
    for (int k = 0; k < 8; ++k) {
        m_ledI[k]->SetOn(v.ledI[k]);
        m_ledO[k]->SetOn(v.ledO[k]);
    }
    m_ledUb->SetOn(v.ledUb);
    m_ledAlive->SetOn(v.ledAlive);
    m_ledCmd->SetOn(v.ledCmd);
    m_lblConLink->SetText(v.lblConLink);
    const QString id = QString::fromStdString(v.lblWiringID);
    if (m_lblWiringID->text() != id)
        m_lblWiringID->setText(id);
    // Signals of the button are blocked while it is set to follow the state, so nothing is
    // reported back to the handlers.
    if (m_btnMonitor->isChecked() != v.btnMonitorDown) {
        const QSignalBlocker block(m_btnMonitor);
        m_btnMonitor->setChecked(v.btnMonitorDown);
    }
}

} // namespace klv
