// The help menu's entries: "KLV-Hilfe" (and F1) opens the help window at
// HelpContextBase, "Homepage" and "Zum Shop .." open the maker's pages in the
// default browser, "Info .." the About box. The help window and the About
// box are made with the main window and shown on demand.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "help/qt_about_box.h"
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

struct THelpMenuActions {
    QAction* mnHelpF1 = nullptr;
    QAction* mnHome = nullptr;
    QAction* mnShop = nullptr;
    QAction* mnAbout = nullptr;
};

class THelpMenu final : public TWindowPart {
  public:
    // message: a box in front of the window; openUrl: the desktop's handler,
    // false when nothing can open the address.
    THelpMenu(const THelpMenuActions& actions, std::function<THelpTarget()> target,
              const ITranslator& tr, std::function<void(const QString&)> message,
              std::function<bool(const QUrl&)> openUrl, THandleEvent handle, QWidget* window);

    void Render() override {}
    // The help window follows the language; the About box keeps the one it
    // was first translated into (the start-up language).
    void Retranslate() override;

    void mnHelpF1Click();
    void mnHomeClick();
    void mnShopClick();
    void mnAboutClick();
    // Opens a web or mail address; says so when nothing can.
    void OpenLink(const QUrl& url);

    THelpWindow& HelpWindow() { return *m_help; }
    TFAbout& About() { return *m_about; }
    // How the About box is shown (default: modally); tests replace it.
    void SetAboutShow(std::function<void(TFAbout&)> show) { m_aboutShow = std::move(show); }

  private:
    std::function<THelpTarget()> m_target;
    const ITranslator& m_tr;
    std::function<void(const QString&)> m_message;
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<void(TFAbout&)> m_aboutShow;
    THelpWindow* m_help = nullptr;
    TFAbout* m_about = nullptr;
};

} // namespace klv
