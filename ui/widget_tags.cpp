/*
 * Keeps the message ids of captions and hints on Qt objects as dynamic properties so a later walk
 * can translate them again, and bundles the widget helpers for state colours, growing lists,
 * window placement and clicks. Tag and TagHint store the ids, and TranslateTagged walks a root and
 * all its descendants. For each object it translates the ids and hands the text to SetObjectText
 * or SetObjectHint, which pick the setter by the object's type. SetTextColor and SetFieldColor
 * resolve a TColor through ToQColor against the application's palette for the widget, and they
 * call setPalette only when some colour differs.
 */
#include "ui/widget_tags.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVariant>

namespace klv {

namespace {

// These property names are shared by Tag, TagHint and TranslateOne, and an object that has none of
// them is left alone by translation.
const char* const kTextProperty = "klvText";
const char* const kSuffixProperty = "klvSuffix";
const char* const kHintProperty = "klvHint";

// The filter is parented to its target, so it is deleted with the widget it watches.
class TClickFilter final : public QObject {
  public:
    TClickFilter(QWidget* target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick)) {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

  protected:
    // It fires on release, not press, and only when the release point lies inside the widget's
    // rect, so a drag that ends outside does not click.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint()))
                m_onClick();
        }
        // The base result does not consume the event, so the widget still gets its own release.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_onClick;
};

// The suffix is appended after translation, so id X with suffix " 3" shows as the translation of X
// followed by " 3". A missing suffix property gives an invalid QVariant, whose string is empty.
void TranslateOne(QObject* o, QTabWidget* tabs, const ITranslator& tr) {
    const QVariant id = o->property(kTextProperty);
    if (id.isValid())
        SetObjectText(o, tabs,
                      QString::fromStdString(tr.Translate(id.toString().toStdString())) +
                          o->property(kSuffixProperty).toString());
    const QVariant hint = o->property(kHintProperty);
    if (hint.isValid())
        SetObjectHint(o, QString::fromStdString(tr.Translate(hint.toString().toStdString())));
}

} // namespace

void Tag(QObject* object, const char* id, const QString& suffix) {
    object->setProperty(kTextProperty, QString::fromUtf8(id));
    // An empty suffix sets no property.
    if (!suffix.isEmpty())
        object->setProperty(kSuffixProperty, suffix);
}

void TagHint(QObject* object, const char* id) {
    object->setProperty(kHintProperty, QString::fromUtf8(id));
}

void TranslateTagged(QObject* root, QTabWidget* tabs, const ITranslator& tr) {
    TranslateOne(root, tabs, tr);
    // findChildren searches recursively by default, so every descendant is visited, not only
    // direct children.
    const auto objects = root->findChildren<QObject*>();
    for (QObject* o : objects)
        TranslateOne(o, tabs, tr);
}

void SetObjectText(QObject* object, QTabWidget* tabs, const QString& text) {
    // QMenu, buttons, labels and group boxes are all QWidgets, so they are tested before the
    // plain-widget case. Otherwise they would be treated as possible tab pages.
    if (auto* a = qobject_cast<QAction*>(object))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(object))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(object))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(object))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(object))
        g->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(object); w && tabs) {
        // A widget that is not a page of tabs gets -1 here and keeps its text.
        const int index = tabs->indexOf(w);
        if (index >= 0)
            tabs->setTabText(index, text);
    }
}

void SetObjectHint(QObject* object, const QString& text) {
    // QAction is not a QWidget, so it needs its own branch, and an object of neither kind gets no
    // hint.
    if (auto* a = qobject_cast<QAction*>(object))
        a->setToolTip(text);
    else if (auto* w = qobject_cast<QWidget*>(object))
        w->setToolTip(text);
}

QColor ToQColor(TColor color, const QPalette& palette, QPalette::ColorRole role) {
    switch (color) {
    case TColor::Green:
        return QColor(0x00, 0x80, 0x00);
    case TColor::Red:
        return QColor(0xFF, 0x00, 0x00);
    case TColor::Blue:
        return QColor(0x00, 0x00, 0xFF);
    case TColor::InfoBk:
        // InfoBk reads the given palette's current colour group, like the Default fall-through
        // below.
        return palette.color(QPalette::ToolTipBase);
    case TColor::Yellow:
        return QColor(0xFF, 0xFF, 0x00);
    case TColor::Grey:
        return QColor(0x80, 0x80, 0x80);
    case TColor::Navy:
        return QColor(0x00, 0x00, 0x80);
    case TColor::Default:
        break;
    }
    return palette.color(role);
}

void SetEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

void SetTextColor(QWidget* w, TColor color, QPalette::ColorRole role) {
    // The wanted colours come from the application palette, not the widget's own, so an earlier
    // override never feeds back into the result.
    QPalette pal = w->palette();
    const QPalette& style = QApplication::palette(w);
    const QColor wanted = ToQColor(color, style, role);
    const QColor disabled = style.color(QPalette::Disabled, role);
    // All three groups are compared so that an unchanged widget gets no setPalette and no repaint.
    if (pal.color(QPalette::Active, role) != wanted ||
        pal.color(QPalette::Inactive, role) != wanted ||
        pal.color(QPalette::Disabled, role) != disabled) {
        SetEnabledColor(pal, role, wanted);
        pal.setColor(QPalette::Disabled, role, disabled);
        w->setPalette(pal);
    }
}

void SetFieldColor(QWidget* w, TColor color) {
    const QPalette& style = QApplication::palette(w);
    const QColor base = ToQColor(color, style, QPalette::Base);
    // The style's text colour of an enabled field: dark on the light
    // tooltip colour and on yellow, and still readable on the grey.
    const QColor text = style.color(QPalette::Active, QPalette::Text);
    QPalette pal = w->palette();
    bool changed = false;
    // Unlike SetTextColor, the Disabled group also gets the state colour here.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (pal.color(group, QPalette::Base) != base || pal.color(group, QPalette::Text) != text) {
            pal.setColor(group, QPalette::Base, base);
            pal.setColor(group, QPalette::Text, text);
            changed = true;
        }
    }
    if (changed)
        w->setPalette(pal);
}

QString DisplayText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void RenderGrowingList(QListWidget* list, const std::vector<std::string>& lines,
                       std::size_t& shown) {
    if (lines.size() < shown) {
        list->clear();
        shown = 0;
    }
    for (; shown < lines.size(); ++shown)
        list->addItem(QString::fromStdString(lines[shown]));
}

void PlaceOver(QWidget* window, const QWidget* owner) {
    // Without an owner, the window keeps whatever position it has.
    if (!owner)
        return;
    // The size the window will show with: what its layout asks for, unless
    // it was given a size.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    // WA_Resized is set once the window was sized explicitly, and that size is kept.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QWidget* top = owner->window();
    // Before the first show the frame may not be known yet, so the client size serves as a lower
    // bound.
    QRect r(QPoint(), window->frameGeometry().size().expandedTo(window->size()));
    r.moveCenter(top->frameGeometry().center());
    // Whole on the owner's screen where it fits there.
    if (const QScreen* screen = top->screen()) {
        const QRect avail = screen->availableGeometry();
        // Right and bottom are clamped before left and top, so a window larger than the screen
        // keeps its top-left corner visible.
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.bottom() > avail.bottom())
            r.moveBottom(avail.bottom());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
        if (r.top() < avail.top())
            r.moveTop(avail.top());
    }
    window->move(r.topLeft());
}

void OnClick(QWidget* target, std::function<void()> onClick) {
    // Each call installs another filter, so two calls on one widget run both callbacks.
    new TClickFilter(target, std::move(onClick));
}

} // namespace klv
