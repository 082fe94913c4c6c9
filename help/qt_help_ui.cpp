/*
 * Binds the help action to a help window created with the main window. A trigger asks the target
 * callback for the file and context, opens the file and shows its topic. A missing or unreadable
 * file is reported through the message callback instead.
 */
#include "help/qt_help_ui.h"

#include <QAction>

#include "ui/widget_tags.h"

namespace klv {

THelpUi::THelpUi(QAction* mnHelpF1, std::function<THelpTarget()> target, const ITranslator& tr,
                 std::function<void(const QString&)> message, THandleEvent handle, QWidget* window)
    : m_target(std::move(target)), m_tr(tr), m_message(std::move(message)) {
    m_help = new THelpWindow(window);
    QObject::connect(mnHelpF1, &QAction::triggered, m_help,
                     [this, handle] { handle([this] { mnHelpF1Click(); }); });
}

void THelpUi::Retranslate() {
    m_help->Retranslate(m_tr);
}

void THelpUi::mnHelpF1Click() {
    const THelpTarget t = m_target();
    // An empty path skips OpenFile; the report then names the file by Name, since there is no path
    // to show.
    if (t.Path.isEmpty() || !m_help->OpenFile(t.Path)) {
        m_message(QString::fromStdString(m_tr.Translate("Hilfe-Datei nicht gefunden")) +
                  QLatin1Char('\n') + (t.Path.isEmpty() ? t.Name : t.Path));
        return;
    }
    m_help->ShowContext(t.Context);
    // A first show stands over the main window; later ones stay where the
    // user put the window.
    if (!m_help->isVisible() && !m_placed) {
        PlaceOver(m_help, m_help->parentWidget());
        m_placed = true;
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

} // namespace klv
