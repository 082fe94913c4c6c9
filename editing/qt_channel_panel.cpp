#include "editing/qt_channel_panel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/widget_tags.h"

namespace klv {

namespace {

QColor Rgb(TRgb c) {
    return QColor(c.r, c.g, c.b);
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Named, with the channel as the control's tag: the shared handlers find
// their channel through it.
template <typename W> W* Tagged(W* w, const QString& name, int channel) {
    Named(w, name)->setProperty("tag", channel);
    return w;
}

// A render sets the same colours again and again: setting an equal palette
// would still make Qt re-resolve it for the widget and repaint.
void SetPaletteIfChanged(QWidget* w, const QPalette& p) {
    if (!w->testAttribute(Qt::WA_SetPalette) || !(w->palette() == p))
        w->setPalette(p);
}

// Spin control and unit list take the colour of their role as background.
void SetBackground(QWidget* w, const QColor& color) {
    QPalette p = QPalette();
    SetEnabledColor(p, QPalette::Base, color);
    SetEnabledColor(p, QPalette::Button, color);
    SetPaletteIfChanged(w, p);
}

// The bar and the input-link label write a little smaller than the lists, so
// that the longest descriptions and link texts fit the narrow panels.
QFont SmallerFont(QFont f) {
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() - 1);
    else if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

} // namespace

QColor PanelColor(TPanelColor role, const QPalette& palette) {
    switch (role) {
    case TPanelColor::ButtonFace:
        return palette.color(QPalette::Button);
    case TPanelColor::InfoBk:
        return palette.color(QPalette::ToolTipBase);
    case TPanelColor::LightOrange:
        return Rgb(kLightOrange);
    case TPanelColor::MoneyGreen:
        return Rgb(kMoneyGreen);
    case TPanelColor::WindowText:
        return palette.color(QPalette::WindowText);
    case TPanelColor::Fuchsia:
        return Rgb(kFuchsia);
    case TPanelColor::Green:
        return Rgb(kDarkGreen);
    }
    return palette.color(QPalette::Button);
}

// ---------------------------------------------------------------- description bar

TDescriptionBar::TDescriptionBar(QWidget* parent) : QWidget(parent) {
    setFont(SmallerFont(font()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TDescriptionBar::SetBar(int maximum, int position, const QColor& fill, const QColor& base) {
    // The panels are rendered before every wait of the event loop: a repaint
    // that nothing asked for would wake the loop again at once.
    if (m_maximum == maximum && m_position == position && m_fill == fill && m_base == base)
        return;
    m_maximum = maximum;
    m_position = position;
    m_fill = fill;
    m_base = base;
    update();
}

void TDescriptionBar::SetText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    setToolTip(text);
    update();
}

QRect TDescriptionBar::TextRect() const {
    return rect().adjusted(3, 1, -3, -1);
}

QStringList TDescriptionBar::Lines() const {
    const QFontMetrics fm = fontMetrics();
    const int width = TextRect().width();
    auto fits = [&](const QString& line) { return fm.horizontalAdvance(line) <= width; };
    if (fits(m_text))
        return {m_text};
    // The two times of a clock function, one per line.
    const qsizetype comma = m_text.indexOf(QStringLiteral(", "));
    if (comma > 0) {
        QStringList lines{m_text.left(comma + 1), m_text.mid(comma + 2)};
        if (fits(lines[0]) && fits(lines[1]))
            return lines;
    }
    // Anything else breaks at the last space that lets the first line fit.
    for (qsizetype space = m_text.lastIndexOf(u' '); space > 0;
         space = m_text.lastIndexOf(u' ', space - 1)) {
        if (fits(m_text.left(space)))
            return {m_text.left(space), m_text.mid(space + 1)};
    }
    return {m_text};
}

// Room for two lines, so that every bar of the tab has the same height.
QSize TDescriptionBar::sizeHint() const {
    return {140, 2 * fontMetrics().lineSpacing() + 4};
}

void TDescriptionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, m_base);
    if (m_maximum > 0 && m_position > 0) {
        const qint64 w = qint64{inner.width()} * std::min(m_position, m_maximum) / m_maximum;
        p.fillRect(QRect(inner.left(), inner.top(), static_cast<int>(w), inner.height()), m_fill);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::ToolTipText));

    const QFontMetrics fm = fontMetrics();
    const QRect area = TextRect();
    const QStringList lines = Lines();
    const int lineHeight = fm.lineSpacing();
    int top = area.top() + (area.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const QString& line : lines) {
        // A text longer than the bar (none of ours) keeps its start; the
        // tooltip has all of it.
        p.drawText(QRect(area.left(), top, area.width(), lineHeight), Qt::AlignCenter,
                   fm.elidedText(line, Qt::ElideRight, area.width()));
        top += lineHeight;
    }
}

// ---------------------------------------------------------------- input-link label

TInputLinkLabel::TInputLinkLabel(QWidget* parent) : QLabel(parent) {
    setFont(SmallerFont(font()));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void TInputLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---------------------------------------------------------------- spin control

TTimeSpinBox::TTimeSpinBox(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->setReadOnly(true);
    setAccelerated(true);
}

void TTimeSpinBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        const int steps = std::max(1, m_pageStep / std::max(1, singleStep()));
        stepBy(event->key() == Qt::Key_PageUp ? steps : -steps);
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- list

int TListComboBox::FullListWidth() const {
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QSize text(widest, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this).width();
}

void TListComboBox::showPopup() {
    view()->setMinimumWidth(FullListWidth());
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- panel

QtChannelPanel::QtChannelPanel(int channel, QWidget* parent) : QWidget(parent), m_channel(channel) {
    setObjectName(QStringLiteral("pnCH%1").arg(channel));
    const QString n = QString::number(channel);
    // Eight panels share the fixed-size window: no margins of their own and
    // little room between the rows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_cbFunc = Tagged(new TListComboBox, QStringLiteral("cbFunc") + n, channel);
    layout->addWidget(m_cbFunc);

    auto* times = new QGridLayout;
    times->setHorizontalSpacing(3);
    times->setVerticalSpacing(2);
    auto makeTime = [&](int row, const char* caption, TTimeSpinBox*& spin, QComboBox*& unit,
                        const QString& spinName, const QString& unitName) {
        times->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        spin = Tagged(new TTimeSpinBox, spinName, channel);
        unit = Tagged(new TListComboBox, unitName, channel);
        times->addWidget(spin, row, 1);
        times->addWidget(unit, row, 2);
    };
    makeTime(0, "t1", m_seT1, m_cbT1B, QStringLiteral("se%1T1").arg(channel),
             QStringLiteral("cb%1T1B").arg(channel));
    makeTime(1, "t2", m_seT2, m_cbT2B, QStringLiteral("se%1T2").arg(channel),
             QStringLiteral("cb%1T2B").arg(channel));
    times->setColumnStretch(1, 1);
    layout->addLayout(times);

    m_pb = Tagged(new TDescriptionBar, QStringLiteral("pb") + n, channel);
    layout->addWidget(m_pb);

    m_lblE = Tagged(new TInputLinkLabel, QStringLiteral("lbl%1E").arg(channel), channel);
    m_lblE->setMinimumHeight(m_lblE->fontMetrics().height() + 6);
    // Long link texts must not widen the panel's column at the others' cost.
    m_lblE->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_lblE);

    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(1);
    for (int i = 0; i < kChannelCount; ++i) {
        auto* b = Tagged(new QToolButton, QStringLiteral("btn%1E%2").arg(channel).arg(i), channel);
        b->setProperty("input", i);
        b->setText(QString::number(i));
        b->setCheckable(true);
        b->setAutoRaise(false);
        inputs->addWidget(b);
        m_btnE[static_cast<std::size_t>(i)] = b;
    }
    layout->addLayout(inputs);

    m_lblChanged = Tagged(new QLabel, QStringLiteral("lblChanged") + n, channel);
    QPalette red = m_lblChanged->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_lblChanged->setPalette(red);
    m_lblChanged->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_lblChanged);
    layout->addStretch(1);
}

void QtChannelPanel::FillLists(const ITranslator& tr) {
    auto refill = [](QComboBox* box, auto names, const ITranslator& t) {
        QStringList texts;
        for (std::string_view id : names)
            texts.push_back(Text(t.Translate(id)));
        // The same names again (the retranslation at the first show, a
        // language chosen that is already shown): nothing to rebuild.
        bool same = box->count() == texts.size();
        for (int i = 0; same && i < box->count(); ++i)
            same = box->itemText(i) == texts[i];
        if (same)
            return;
        const QSignalBlocker block(box);
        const int index = box->currentIndex();
        box->clear();
        box->addItems(texts);
        box->setCurrentIndex(index);
    };
    refill(m_cbFunc, kFunctionNames, tr);
    refill(m_cbT1B, kTimeBaseNames, tr);
    refill(m_cbT2B, kTimeBaseNames, tr);
    m_lblE->setToolTip(
        Text(tr.Translate("Mausklick schaltet Negierung der Eingaenge ein oder aus")));
}

void QtChannelPanel::RenderTime(TTimeSpinBox* spin, QComboBox* unit, const TTimeControlState& st) {
    const QSignalBlocker blockSpin(spin);
    const QSignalBlocker blockUnit(unit);
    // A faulty time shows 0, below every base's minimum: the range widens to
    // show it, and the next refresh narrows it again. Set only when it
    // changes: every setRange asks the layouts of the whole tab again, which
    // repaints it, and the panels are rendered before every wait.
    const int minimum = std::min(st.Minimum, st.Shown);
    if (spin->minimum() != minimum || spin->maximum() != st.Maximum)
        spin->setRange(minimum, st.Maximum);
    if (spin->singleStep() != st.Step)
        spin->setSingleStep(st.Step);
    spin->SetPageStep(st.PageStep);
    // setValue repaints even an equal value.
    if (spin->value() != st.Shown)
        spin->setValue(st.Shown);
    spin->setEnabled(st.Enabled);
    unit->setCurrentIndex(st.UnitIndex);
    unit->setEnabled(st.Enabled);
    const QColor color = PanelColor(st.Color, QPalette());
    SetBackground(spin, color);
    SetBackground(unit, color);
}

void QtChannelPanel::Render(const TChannelPanelState& st, const TChannelPanelView& view) {
    const QPalette base;
    {
        const QSignalBlocker block(m_cbFunc);
        m_cbFunc->setCurrentIndex(st.FuncIndex);
    }
    RenderTime(m_seT1, m_cbT1B, st.T1);
    RenderTime(m_seT2, m_cbT2B, st.T2);

    m_pb->SetBar(st.BarMaximum, st.BarPosition, PanelColor(st.BarFill, base),
                 PanelColor(st.BarBase, base));
    m_pb->SetText(Text(st.Description));

    QPalette label = base;
    if (view.WatchdogReserved) {
        m_lblE->setText(Text(view.InputLabelText));
        label.setColor(QPalette::Window, base.color(QPalette::ToolTipBase));
        label.setColor(QPalette::WindowText, Qt::red);
    } else {
        m_lblE->setText(Text(st.InputLabelText));
        label.setColor(
            QPalette::Window,
            PanelColor(st.Negated ? TPanelColor::MoneyGreen : TPanelColor::ButtonFace, base));
    }
    SetPaletteIfChanged(m_lblE, label);
    m_lblE->setLineWidth(st.Negated ? 2 : 1);

    for (int i = 0; i < kChannelCount; ++i) {
        const TInputButtonState& s = st.Inputs[static_cast<std::size_t>(i)];
        QToolButton* b = m_btnE[static_cast<std::size_t>(i)];
        const QSignalBlocker block(b);
        b->setChecked(s.Down);
        b->setEnabled(s.Enabled);
        // The text colour marks the link for the enabled states only, so a
        // button of a function without inputs looks disabled; a pressed
        // button is clearly darker than a released one.
        QPalette p = base;
        SetEnabledColor(p, QPalette::ButtonText, PanelColor(s.TextColor, base));
        if (s.Down)
            SetEnabledColor(p, QPalette::Button, base.color(QPalette::Mid));
        SetPaletteIfChanged(b, p);
        QFont f = b->font();
        f.setBold(s.Emphasised);
        f.setUnderline(s.Emphasised);
        b->setFont(f);
    }

    m_lblChanged->setText(Text(view.lblChanged));
}

} // namespace klv
