// The help entry: "KLV-Hilfe" (and F1 anywhere in the main window) opens the
// help window at HelpContextBase of the current language's help file, or says
// which file is missing. The help window is made with the main window and
// shown on demand; it follows the language.
#pragma once

#include <QString>

#include <functional>

#include "help/qt_help_window.h"
#include "ports/translator.h"
#include "ui/window_part.h"

class QAction;

namespace klv {

// The help file of the current language and the context the entry opens.
struct THelpTarget {
    QString Path;    // the file found; empty when there is none
    QString Name;    // "klvset_de.chm", named when it is missing
    int Context = 0; // HelpContextBase
};

class THelpUi final : public TWindowPart {
  public:
    // message: a box in front of the window.
    THelpUi(QAction* mnHelpF1, std::function<THelpTarget()> target, const ITranslator& tr,
            std::function<void(const QString&)> message, THandleEvent handle, QWidget* window);

    void Render() override {}
    void Retranslate() override;

    void mnHelpF1Click();
    THelpWindow& HelpWindow() { return *m_help; }

  private:
    std::function<THelpTarget()> m_target;
    const ITranslator& m_tr;
    std::function<void(const QString&)> m_message;
    THelpWindow* m_help = nullptr;
    bool m_placed = false;
};

} // namespace klv
