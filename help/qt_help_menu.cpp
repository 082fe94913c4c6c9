/*
 * Wires the help menu. Each action runs through handle. F1 asks the target callback for the
 * current help file and context and opens it in the help window; Homepage and Shop open maker
 * pages through OpenLink; Info shows the About box. Both windows are created up front with the
 * main window as parent. Retranslate updates the help window on every call but translates the
 * About box only once.
 */
#include "help/qt_help_menu.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>

#include "help/maker.h"

namespace klv {

THelpMenu::THelpMenu(const THelpMenuActions& actions, std::function<THelpTarget()> target,
                     const ITranslator& tr, std::function<void(const QString&)> message,
                     std::function<bool(const QUrl&)> openUrl, THandleEvent handle, QWidget* window)
    : m_target(std::move(target)), m_tr(tr), m_message(std::move(message)),
      m_openUrl(std::move(openUrl)) {
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_aboutShow = [](TFAbout& box) { box.ShowModal(); };
    m_help = new THelpWindow(window);
    m_about = new TFAbout([this](const QUrl& url) { OpenLink(url); }, window);

    // The help window is the connection context, so the menu stops reacting once it is destroyed.
    QObject::connect(actions.mnHelpF1, &QAction::triggered, m_help,
                     [this, handle] { handle([this] { mnHelpF1Click(); }); });
    QObject::connect(actions.mnHome, &QAction::triggered, m_help,
                     [this, handle] { handle([this] { mnHomeClick(); }); });
    QObject::connect(actions.mnShop, &QAction::triggered, m_help,
                     [this, handle] { handle([this] { mnShopClick(); }); });
    QObject::connect(actions.mnAbout, &QAction::triggered, m_help,
                     [this, handle] { handle([this] { mnAboutClick(); }); });
}

void THelpMenu::Retranslate() {
    m_help->Retranslate(m_tr);
    if (!m_about->Translated())
        m_about->Translate(m_tr);
}

void THelpMenu::mnHelpF1Click() {
    const THelpTarget t = m_target();
    // A missing file (empty Path) names the file that was expected; a file that fails to open
    // names the path tried.
    if (t.Path.isEmpty() || !m_help->OpenFile(t.Path)) {
        m_message(QString::fromStdString(m_tr.Translate("Hilfe-Datei nicht gefunden")) +
                  QLatin1Char('\n') + (t.Path.isEmpty() ? t.Name : t.Path));
        return;
    }
    // The context is set before showing; raise and activateWindow bring an already open window to
    // the front.
    m_help->ShowContext(t.Context);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void THelpMenu::mnHomeClick() {
    OpenLink(QUrl(QString::fromUtf8(kMaker.HomeUrl)));
}

void THelpMenu::mnShopClick() {
    OpenLink(QUrl(QString::fromUtf8(kMaker.ShopUrl)));
}

void THelpMenu::mnAboutClick() {
    // The cursor is the default one after the box, also when showing it failed.
    struct ResetCursor {
        ~ResetCursor() {
            // Restores until no override cursor is left, also when showing the box threw.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
    } reset;
    // Translated at the first display of the window; a box opened before
    // that takes the language of now.
    if (!m_about->Translated())
        m_about->Translate(m_tr);
    m_aboutShow(*m_about);
}

void THelpMenu::OpenLink(const QUrl& url) {
    // When the opener fails, the translated message also names the address.
    if (m_openUrl(url))
        return;
    m_message(
        QString::fromStdString(m_tr.Translate("Kein Programm zum Oeffnen der Adresse gefunden")) +
        QLatin1Char('\n') + url.toDisplayString());
}

} // namespace klv
