// One channel panel on Qt: the controls of panel n, drawn from its
// TChannelPanelState. Every control carries n in its "tag" property; the
// owner connects their signals to one handler per kind for all panels.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

#include <array>

#include "editing/channel_panel.h"

class QToolButton;

namespace klv {

QColor PanelColor(TPanelColor role, const QPalette& palette);

// The description bar: a gauge with a coloured fill on a base colour and the
// description written across it, on one line when it fits and on two
// otherwise (the two times of a clock function one per line).
class TDescriptionBar final : public QWidget {
    Q_OBJECT
  public:
    explicit TDescriptionBar(QWidget* parent = nullptr);
    void SetBar(int maximum, int position, const QColor& fill, const QColor& base);
    void SetText(const QString& text);
    int Maximum() const { return m_maximum; }
    int Position() const { return m_position; }
    const QString& Text() const { return m_text; }
    QColor Fill() const { return m_fill; }
    QColor Base() const { return m_base; }
    // The lines the text is drawn in, and the area they are drawn into.
    QStringList Lines() const;
    QRect TextRect() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_maximum = 100;
    int m_position = 0;
    QString m_text;
    QColor m_fill, m_base;
};

// The framed input-link label; a click toggles the negation.
class TInputLinkLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit TInputLinkLabel(QWidget* parent = nullptr);
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A time spin control: the number is stepped, never typed; the page keys
// step by the page step of the time base.
class TTimeSpinBox final : public QSpinBox {
    Q_OBJECT
  public:
    explicit TTimeSpinBox(QWidget* parent = nullptr);
    void SetPageStep(int pageStep) { m_pageStep = pageStep; }
    int PageStep() const { return m_pageStep; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_pageStep = 10;
};

// A list whose open list shows every name in full, even where the closed
// box is narrower than its longest name. The width is taken when the list
// opens, so the list itself is built only when it is first opened.
class TListComboBox final : public QComboBox {
    Q_OBJECT
  public:
    explicit TListComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    // The width the open list needs for the longest name.
    int FullListWidth() const;
    void showPopup() override;
};

class QtChannelPanel final : public QWidget {
    Q_OBJECT
  public:
    explicit QtChannelPanel(int channel, QWidget* parent = nullptr);

    int Channel() const { return m_channel; }
    // Fills the function and unit lists and the hint in the current language.
    void FillLists(const ITranslator& tr);
    // Draws the panel; `view` holds the changed marker and the watchdog
    // reservation of the channel.
    void Render(const TChannelPanelState& st, const TChannelPanelView& view);

    QComboBox* cbFunc() const { return m_cbFunc; }
    TTimeSpinBox* seT(TTimeSlot slot) const { return slot == TTimeSlot::T1 ? m_seT1 : m_seT2; }
    QComboBox* cbTB(TTimeSlot slot) const { return slot == TTimeSlot::T1 ? m_cbT1B : m_cbT2B; }
    TDescriptionBar* pb() const { return m_pb; }
    TInputLinkLabel* lblE() const { return m_lblE; }
    QToolButton* btnE(int input) const { return m_btnE.at(static_cast<std::size_t>(input)); }
    QLabel* lblChanged() const { return m_lblChanged; }

  private:
    void RenderTime(TTimeSpinBox* spin, QComboBox* unit, const TTimeControlState& st);

    int m_channel;
    QComboBox* m_cbFunc = nullptr;
    TTimeSpinBox* m_seT1 = nullptr;
    TTimeSpinBox* m_seT2 = nullptr;
    QComboBox* m_cbT1B = nullptr;
    QComboBox* m_cbT2B = nullptr;
    TDescriptionBar* m_pb = nullptr;
    TInputLinkLabel* m_lblE = nullptr;
    std::array<QToolButton*, kChannelCount> m_btnE{};
    QLabel* m_lblChanged = nullptr;
};

} // namespace klv
