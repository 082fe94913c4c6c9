/*
 * Connects the link-related menu actions to TLinkSelection and TLinks, and rebuilds the generated
 * link entries from the window state. Each trigger runs through the window's event handler; the
 * update entry gets a process starter and a message box built on the spot. Render rebuilds the
 * COM, MAC and IP menus only when their lists changed and otherwise keeps their check marks in
 * line with the state. It lists the blocked COM ports as disabled notes below the COM entries.
 */
#include "shell/qt_link_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>

#include "core/version.h"
#include "shell/main_window.h"
#include "shell/qt_links.h"

namespace klv {

namespace {

// Adapts file checks and detached process starts to Qt; the program starts with no arguments in
// the given working directory.
class QtProcessStarter final : public IProcessStarter {
  public:
    bool FileExists(const std::string& path) override {
        return QFileInfo::exists(QString::fromStdString(path));
    }
    bool Start(const std::string& program, const std::string& dir) override {
        return QProcess::startDetached(QString::fromStdString(program), {},
                                       QString::fromStdString(dir));
    }
};

class QtMessageBox final : public IMessageBox {
  public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}
    void Error(const std::string& text) override {
        QMessageBox::warning(m_parent, QStringLiteral("KLV"), QString::fromStdString(text));
    }

  private:
    // A guarded pointer: if the parent widget is gone, it reads as null and the warning box gets
    // no parent.
    QPointer<QWidget> m_parent;
};

} // namespace

TLinkMenus::TLinkMenus(TShellState& state, TLinks& links, const TMainWidgets& w,
                       THandleEvent handle, QWidget* messageParent)
    : m_s(state), m_links(links), m_w(w), m_handle(std::move(handle)) {
    TLinkSelection& sel = links.Links();
    connect(w.mnGetLinks, &QAction::triggered, this,
            [this, &sel] { m_handle([&sel] { sel.mnGetLinksClick(VersionText()); }); });
    connect(w.mnNetwork, &QAction::triggered, this,
            [this, &sel] { m_handle([&sel] { sel.mnNetworkClick(); }); });
    connect(w.mnClear, &QAction::triggered, this,
            [this] { m_handle([this] { m_links.mnClearClick(); }); });
    QPointer<QWidget> parent = messageParent;
    connect(w.mnScoutBox, &QAction::triggered, this, [this, &sel, parent] {
        m_handle([this, &sel, parent] {
            QtProcessStarter starter;
            QtMessageBox box(parent);
            sel.mnScoutBoxClick(m_s.Working.Folders.ToolsDir, starter, box);
        });
    });
}

void TLinkMenus::RenderMenu(QMenu* menu, const std::vector<Entry>& entries,
                            std::vector<Entry>& shown) {
    if (entries == shown) {
        // Qt ticks a chosen entry at once; a choice that failed must lose
        // that tick again, so the ticks always follow the state.
        const auto actions = menu->actions();
        // The notes sit after the entries, so the index stops at entries.size() and never touches
        // them. For example, with 3 entries, a separator and 2 notes, only actions 0 to 2 are
        // compared.
        for (qsizetype i = 0; i < actions.size() && i < qsizetype(entries.size()); ++i)
            if (actions[i]->isChecked() != entries[size_t(i)].Checked)
                actions[i]->setChecked(entries[size_t(i)].Checked);
        return;
    }
    // Every old action leaves both the radio group and the menu before deletion. deleteLater keeps
    // an action alive until control returns to the event loop, which matters when its own trigger
    // led to this rebuild.
    for (QAction* a : menu->actions()) {
        m_w.linkGroup->removeAction(a);
        menu->removeAction(a);
        a->deleteLater();
    }
    for (const Entry& e : entries) {
        auto* a = new QAction(QString::fromStdString(e.Caption), menu);
        a->setCheckable(true);
        a->setChecked(e.Checked);
        m_w.linkGroup->addAction(a);
        menu->addAction(a);
        // The handler may rebuild this menu; it works on copies, never on
        // the captures of an action that is being replaced.
        connect(a, &QAction::triggered, this, [this, e] {
            TShellState& s = m_s;
            const Entry chosen = e;
            m_handle([&s, chosen] {
                if (s.Ports.LinkEntryClicked)
                    s.Ports.LinkEntryClicked(chosen);
            });
        });
    }
    shown = entries;
}

void TLinkMenus::Render() {
    const TMainWindowState& v = m_s.Config.View;
    // Taken before RenderMenu updates m_shownVCOM. A rebuild removes every action of the COM menu,
    // the notes included, so the notes must be added again even when they did not change.
    const bool comRebuilt = v.mnVCOM != m_shownVCOM;
    RenderMenu(m_w.mnVCOM, v.mnVCOM, m_shownVCOM);
    // The COM ports that cannot be used, below the others: what blocks them
    // and how to fix it, instead of an entry that is simply missing.
    if (comRebuilt || v.ComAccessNotes != m_shownNotes) {
        for (QAction* a : m_noteActions) {
            m_w.mnVCOM->removeAction(a);
            a->deleteLater();
        }
        m_noteActions.clear();
        // The separator is added only when there is at least one note, and is tracked with the
        // notes so the next change removes it too.
        if (!v.ComAccessNotes.empty())
            m_noteActions.push_back(m_w.mnVCOM->addSeparator());
        for (const std::string& note : v.ComAccessNotes) {
            QAction* a = m_w.mnVCOM->addAction(QString::fromStdString(note));
            a->setEnabled(false);
            m_noteActions.push_back(a);
        }
        m_shownNotes = v.ComAccessNotes;
    }
    RenderMenu(m_w.mnMAC, v.mnMAC, m_shownMAC);
    RenderMenu(m_w.mnIPN, v.mnIPN, m_shownIPN);
}

} // namespace klv
