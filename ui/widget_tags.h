// The helpers every window part uses for its widgets: object names, the
// German message ids of captions and hints kept on the widget (so that a
// language switch sets every text again from its id), the one colour map of
// TColor, and clicks on plain widgets.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/window_state.h"
#include "ports/translator.h"

class QListWidget;
class QObject;
class QTabWidget;
class QWidget;

namespace klv {

// Gives the object its name (the component name, so tests and readers find
// it) and returns it.
template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
template <class T> T* Named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

// The caption's message id; a suffix (" 3") is added after the translation.
void Tag(QObject* object, const char* id, const QString& suffix = {});
// The hint's (tool tip's) message id.
void TagHint(QObject* object, const char* id);

// Named, with the caption's and the hint's message ids when given.
template <class T>
T* Tagged(T* object, const char* name, const char* id = nullptr, const char* hint = nullptr) {
    Named(object, name);
    if (id)
        Tag(object, id);
    if (hint)
        TagHint(object, hint);
    return object;
}

// Sets every tagged caption and hint below root (root included) from its id
// in the translator's language. Tab pages of `tabs` get their tab text.
void TranslateTagged(QObject* root, QTabWidget* tabs, const ITranslator& tr);

// Sets the text of a caption-bearing object of any kind: action, menu,
// button, label, group box, or a page of `tabs`.
void SetObjectText(QObject* object, QTabWidget* tabs, const QString& text);
void SetObjectHint(QObject* object, const QString& text);

// The display colour of a state colour; Default is the palette's colour of
// the role, InfoBk the palette's tooltip background.
QColor ToQColor(TColor color, const QPalette& palette, QPalette::ColorRole role);
// Sets the role's colour for the enabled states (active and inactive window)
// only; the disabled state keeps the style's colour, so a disabled control
// always looks disabled, whatever colour its state gives it.
void SetEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);
// Sets the role's colour (text of a label, caption of a button) for the
// enabled states, only when it changes, so that a render does not repaint
// what is already right.
void SetTextColor(QWidget* w, TColor color, QPalette::ColorRole role);

// Sets the background of an input field, enabled or not: a locked field
// shows its state's colour, not the style's disabled look. Its text keeps the
// style's colour of enabled text, readable on every state colour.
void SetFieldColor(QWidget* w, TColor color);

// A caption that carries a line break as CR shows it as a second line.
QString DisplayText(const std::string& text);

// A list that only grows until it is emptied (the service list, the network
// log): adds the lines not shown yet, or starts anew when the state's list
// became shorter. `shown` is the count the widget holds.
void RenderGrowingList(QListWidget* list, const std::vector<std::string>& lines,
                       std::size_t& shown);

// Moves a window that is about to show so that it stands centred over its
// owner's window, with the size it will show with, and whole on the owner's
// screen where it fits there.
void PlaceOver(QWidget* window, const QWidget* owner);

// Makes a plain widget report a left click released inside it.
void OnClick(QWidget* target, std::function<void()> onClick);

} // namespace klv
