// The tab "Messages", a window part: the telegram grid sgMessage with its
// hints, view and buttons, and the group "Automatische Meldungen". The rules
// and the sequences live in TTelegramEditor; this draws its state and
// forwards the user's events.
#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>

#include "editing/telegram_editor.h"
#include "ui/window_part.h"

class QButtonGroup;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace klv {

class TTelegramTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TTelegramTab(TConfigurator& c, TWaits& waits, QWidget* page, THandleEvent handle);
    ~TTelegramTab() override;

    TTelegramEditor& Editor() { return *m_editor; }
    // "Clear All" asks first; tests answer for the user.
    std::function<bool()> AskClearAll;

    void Render() override;
    void Retranslate() override;

    void btnSgClearClick();

  private:
    void Run(const std::function<void()>& handler);
    void RenderCells();

    TConfigurator& m_c;
    THandleEvent m_handle;
    std::unique_ptr<TTelegramEditor> m_editor;
    QTableWidget* m_sgMessage = nullptr;
    QButtonGroup* m_rgSgView = nullptr;
    QButtonGroup* m_rbAM = nullptr;
    QListWidget* m_lbAMIntervall = nullptr;
    QPushButton* m_btnSgSelClear = nullptr;
    QPushButton* m_btnSgSend = nullptr;
    QPushButton* m_btnSgReceive = nullptr;
    bool m_rendering = false;
};

} // namespace klv
