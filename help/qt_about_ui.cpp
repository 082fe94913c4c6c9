/*
 * Wires the maker's menu entries. Each action's click runs through handle, then opens a maker page
 * through OpenLink or shows the About box built at construction. OpenLink uses the injected
 * opener, QDesktopServices when none is given, and reports an address that nothing could open
 * through message.
 */
#include "help/qt_about_ui.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>

#include "help/maker.h"

namespace klv {

TAboutUi::TAboutUi(const TAboutActions& actions, const ITranslator& tr,
                   std::function<void(const QString&)> message,
                   std::function<bool(const QUrl&)> openUrl, THandleEvent handle, QWidget* window)
    : m_tr(tr), m_message(std::move(message)), m_openUrl(std::move(openUrl)) {
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_aboutShow = [](TFAbout& box) { box.ShowModal(); };
    m_about = new TFAbout([this](const QUrl& url) { OpenLink(url); }, window);

    // m_about is the connection context, so these connections end when the box is destroyed.
    QObject::connect(actions.mnHome, &QAction::triggered, m_about,
                     [this, handle] { handle([this] { mnHomeClick(); }); });
    QObject::connect(actions.mnShop, &QAction::triggered, m_about,
                     [this, handle] { handle([this] { mnShopClick(); }); });
    QObject::connect(actions.mnAbout, &QAction::triggered, m_about,
                     [this, handle] { handle([this] { mnAboutClick(); }); });
}

void TAboutUi::Retranslate() {
    // Only the first call translates; later language switches leave the box as it is.
    if (!m_about->Translated())
        m_about->Translate(m_tr);
}

void TAboutUi::mnHomeClick() {
    OpenLink(QUrl(QString::fromUtf8(kMaker.HomeUrl)));
}

void TAboutUi::mnShopClick() {
    OpenLink(QUrl(QString::fromUtf8(kMaker.ShopUrl)));
}

void TAboutUi::mnAboutClick() {
    // The cursor is the default one after the box, also when showing it failed.
    struct ResetCursor {
        // Pops every override cursor still set, whether the box was shown or showing it threw.
        ~ResetCursor() {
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

void TAboutUi::OpenLink(const QUrl& url) {
    // When the opener fails, the translated message also names the address.
    if (m_openUrl(url))
        return;
    m_message(
        QString::fromStdString(m_tr.Translate("Kein Programm zum Oeffnen der Adresse gefunden")) +
        QLatin1Char('\n') + url.toDisplayString());
}

} // namespace klv
