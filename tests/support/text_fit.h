// Finds texts that do not fit their room in a shown window: a label, button,
// check box, radio button, group title, tab or header section whose text
// (measured with the widget's own font metrics) is wider than the room the
// style leaves for it, or that an ancestor clips. Each finding names the
// widget by its object names from the window down, so a failure says where
// to look.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace klv::test {

// The widget's object names from its window down ("TMain/tsEther/btnConnect");
// an unnamed widget shows its class.
inline QString WidgetPath(const QWidget* w) {
    QStringList names;
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        const QString name = p->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : name);
    }
    return names.join(QLatin1Char('/'));
}

// The part of the widget's rectangle (its own coordinates) that its
// ancestors leave visible. A scroll area's viewport ends the walk: what lies
// outside it is reached by scrolling.
inline QRect VisibleRect(const QWidget* w) {
    QRect r = w->rect();
    QPoint offset;
    for (const QWidget* p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            break;
        offset += p->pos();
        r &= parent->rect().translated(-offset);
        if (parent->parentWidget() &&
            qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
            parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
            break;
    }
    return r;
}

// The place a text of `need` pixels takes in `room` when laid out with
// `align` (left, right or centred).
inline QRect PlaceText(const QRect& room, int need, Qt::Alignment align) {
    QRect r = room;
    r.setWidth(need);
    if (align & Qt::AlignRight)
        r.moveRight(room.right());
    else if (align & Qt::AlignHCenter)
        r.moveLeft(room.left() + (room.width() - need) / 2);
    return r;
}

class TextFit {
  public:
    // Checks every visible widget of `window` (the window included).
    void Check(QWidget* window) {
        CheckOne(window);
        const auto children = window->findChildren<QWidget*>();
        for (QWidget* w : children)
            if (w->isVisible() && w->window() == window)
                CheckOne(w);
    }

    const QStringList& Findings() const { return m_findings; }
    void Clear() { m_findings.clear(); }

  private:
    void Report(const QWidget* w, const QString& text, const QString& what) {
        QString shown = text;
        shown.replace(QLatin1Char('\n'), QLatin1Char('|'));
        const QString line = QStringLiteral("%1 \"%2\": %3").arg(WidgetPath(w), shown, what);
        if (!m_findings.contains(line))
            m_findings << line;
    }

    // The text's rectangle must lie inside the room and the visible part.
    void Expect(const QWidget* w, const QString& text, const QRect& textRect, const QRect& room) {
        if (!room.contains(textRect))
            Report(w, text,
                   QStringLiteral("needs %1x%2 px, has %3x%4")
                       .arg(textRect.width())
                       .arg(textRect.height())
                       .arg(room.width())
                       .arg(room.height()));
        else if (!VisibleRect(w).contains(textRect))
            Report(w, text, QStringLiteral("cut by an enclosing widget"));
    }

    static QSize TextSize(const QWidget* w, const QString& text) {
        return w->fontMetrics().size(Qt::TextShowMnemonic, text);
    }

    void CheckOne(QWidget* w) {
        // A framed widget (a picture's panel, a list, a text field) shows its
        // whole frame.
        if (auto* f = qobject_cast<QFrame*>(w); f && f->frameShape() != QFrame::NoFrame &&
                                                f->frameWidth() > 0 && VisibleRect(f) != f->rect())
            Report(f, QString(), QStringLiteral("frame cut by an enclosing widget"));
        if (auto* l = qobject_cast<QLabel*>(w))
            CheckLabel(l);
        else if (auto* b = qobject_cast<QPushButton*>(w))
            CheckPushButton(b);
        else if (auto* t = qobject_cast<QToolButton*>(w))
            CheckToolButton(t);
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            CheckIndicatorButton(static_cast<QAbstractButton*>(w));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            CheckGroupBox(g);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            CheckTabBar(bar);
        else if (auto* h = qobject_cast<QHeaderView*>(w))
            CheckHeader(h);
        else if (auto* tree = qobject_cast<QTreeWidget*>(w))
            CheckTree(tree);
    }

    void CheckLabel(QLabel* l) {
        const QString text = l->text();
        if (text.isEmpty() || !l->pixmap().isNull())
            return;
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                Report(l, text,
                       QStringLiteral("wrapped text needs %1 px high, has %2")
                           .arg(need)
                           .arg(l->height()));
            return;
        }
        // A label's size hint is its text's extent plus frame, margin and
        // indent: the text fits where the label is at least that large.
        const QSize need = l->sizeHint();
        const QRect textRect = PlaceText(l->rect(), need.width(), l->alignment());
        QRect room = l->rect();
        if (need.height() > room.height())
            room.setHeight(need.height() - 1); // reported as too low
        Expect(l, text, QRect(textRect.left(), 0, textRect.width(), need.height()), room);
    }

    // A push button draws its text inside its frame and margins.
    void CheckPushButton(QPushButton* b) {
        const QString text = b->text();
        if (text.isEmpty())
            return;
        const QStyle* s = b->style();
        const int frame = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const int margin = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        QSize size = TextSize(b, text);
        if (!b->icon().isNull())
            size.rwidth() += b->iconSize().width() + 4;
        const QRect room =
            b->rect().adjusted(frame + margin / 2, frame, -frame - margin / 2, -frame);
        Expect(b, text, PlaceText(room, size.width(), Qt::AlignHCenter), room);
        if (size.height() > b->height())
            Report(b, text,
                   QStringLiteral("needs %1 px high, has %2").arg(size.height()).arg(b->height()));
    }

    void CheckToolButton(QToolButton* b) {
        const QString text = b->text();
        if (text.isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (b->toolButtonStyle() == Qt::ToolButtonFollowStyle && !b->icon().isNull()))
            return;
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const QRect room = b->rect().adjusted(frame, 0, -frame, 0);
        Expect(b, text, PlaceText(room, TextSize(b, text).width(), Qt::AlignHCenter), room);
    }

    // Check boxes and radio buttons: the text beside the indicator.
    void CheckIndicatorButton(QAbstractButton* b) {
        const QString text = b->text();
        if (text.isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
        const QRect room = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
        // The label sits at the contents' left with a margin of a pixel.
        const QRect textRect(room.left() + 1, room.top(), TextSize(b, text).width(), room.height());
        Expect(b, text, textRect, room.intersected(b->rect()));
    }

    // The style lays out the title from its text; it must lie inside the box.
    void CheckGroupBox(QGroupBox* g) {
        const QString text = g->title();
        if (text.isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = text;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.lineWidth = 1;
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        Expect(g, text, label, g->rect());
    }

    void CheckTabBar(QTabBar* bar) {
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QString text = bar->tabText(i);
            if (text.isEmpty())
                continue;
            const QRect tab = bar->tabRect(i);
            const int need = TextSize(bar, text).width() + space;
            if (tab.width() < need)
                Report(bar, text,
                       QStringLiteral("tab needs %1 px, has %2").arg(need).arg(tab.width()));
            else if (!bar->rect().contains(tab))
                Report(bar, text, QStringLiteral("tab lies outside its bar"));
        }
    }

    void CheckHeader(QHeaderView* h) {
        const QAbstractItemModel* model = h->model();
        if (!model || h->isHidden())
            return;
        const QStyle* s = h->style();
        const int margin = s->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const int mark = s->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
        const QFontMetrics fm(h->font());
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                continue;
            const QString text = model->headerData(i, h->orientation()).toString();
            if (text.isEmpty())
                continue;
            int need = (h->orientation() == Qt::Horizontal ? fm.size(0, text).width()
                                                           : fm.size(0, text).height()) +
                       2 * margin;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
                need += mark + margin;
            if (h->sectionSize(i) < need)
                Report(h, text,
                       QStringLiteral("section %1 needs %2 px, has %3")
                           .arg(i)
                           .arg(need)
                           .arg(h->sectionSize(i)));
        }
    }

    // A tree without a horizontal scroll bar must show its items whole.
    void CheckTree(QTreeWidget* tree) {
        if (tree->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            tree->horizontalScrollBar()->isVisible())
            return;
        const int width = tree->viewport()->width();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            const QRect r = tree->visualItemRect(item);
            if (r.isEmpty())
                continue; // collapsed below a closed item
            const int margin =
                tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree);
            int right =
                r.left() + QFontMetrics(tree->font()).horizontalAdvance(item->text(0)) + 2 * margin;
            if (!item->icon(0).isNull())
                right += tree->iconSize().width() + margin;
            if (right > width)
                Report(tree, item->text(0),
                       QStringLiteral("item needs %1 px, the tree shows %2").arg(right).arg(width));
        }
    }

    QStringList m_findings;
};

} // namespace klv::test
