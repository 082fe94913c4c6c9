// The About box and the maker's web links: "Info .." shows the About box
// (made with the main window, kept in the start-up language), "Homepage" and
// "Zum Shop .." open the maker's pages in the default browser; an address
// that nothing can open is told.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "help/qt_about_box.h"
#include "ports/translator.h"
#include "ui/window_part.h"

class QAction;

namespace klv {

struct TAboutActions {
    QAction* mnHome = nullptr;
    QAction* mnShop = nullptr;
    QAction* mnAbout = nullptr;
};

class TAboutUi final : public TWindowPart {
  public:
    // message: a box in front of the window; openUrl: the desktop's handler,
    // false when nothing can open the address (default: QDesktopServices).
    TAboutUi(const TAboutActions& actions, const ITranslator& tr,
             std::function<void(const QString&)> message, std::function<bool(const QUrl&)> openUrl,
             THandleEvent handle, QWidget* window);

    void Render() override {}
    // The box takes the language it is first translated into (the start-up
    // language) and keeps it.
    void Retranslate() override;

    void mnHomeClick();
    void mnShopClick();
    void mnAboutClick();
    // Opens a web or mail address; says so when nothing can.
    void OpenLink(const QUrl& url);

    TFAbout& About() { return *m_about; }
    // How the About box is shown (default: modally).
    void SetAboutShow(std::function<void(TFAbout&)> show) { m_aboutShow = std::move(show); }

  private:
    const ITranslator& m_tr;
    std::function<void(const QString&)> m_message;
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<void(TFAbout&)> m_aboutShow;
    TFAbout* m_about = nullptr;
};

} // namespace klv
