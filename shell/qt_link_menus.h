// The link entries of the menus, a window part: the generated entries of
// "Verbindung" (mnVCOM, mnMAC, mnIPN, one radio group), "Trennen + Neu", and
// the module menu's "Netzwerk", "Loeschen" and "Vexo Update".
#pragma once

#include <QObject>

#include <vector>

#include "core/window_state.h"
#include "ui/window_part.h"

class QAction;
class QMenu;

namespace klv {

class TLinks;
struct TMainWidgets;
struct TShellState;

class TLinkMenus final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TLinkMenus(TShellState& state, TLinks& links, const TMainWidgets& w, THandleEvent handle,
               QWidget* messageParent);

    // The entries are rebuilt only when the state's list changed; their
    // captions carry no accelerator, so they read back exactly as set.
    void Render() override;

  private:
    using Entry = TMainWindowState::LinkMenuEntry;
    void RenderMenu(QMenu* menu, const std::vector<Entry>& entries, std::vector<Entry>& shown);

    TShellState& m_s;
    TLinks& m_links;
    const TMainWidgets& m_w;
    THandleEvent m_handle;
    std::vector<Entry> m_shownVCOM, m_shownMAC, m_shownIPN;
    std::vector<std::string> m_shownNotes;
    std::vector<QAction*> m_noteActions; // under the COM entries, disabled
};

} // namespace klv
