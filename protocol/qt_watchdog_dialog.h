// The watchdog dialog Twdog on Qt, and TWatchdogUi, which connects the main
// window's watchdog button btnWD and menu entry mnSetWD to it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include "protocol/watchdog.h"
#include "ui/window_part.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace klv {

class Twdog final : public QDialog, public IWatchdogDialog {
    Q_OBJECT
  public:
    explicit Twdog(const ITranslator& tr, QWidget* parent = nullptr);

    // Loads the setting, shows the dialog modally, and on OK hands back what
    // the dialog holds.
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput& input) override;
    const TWatchdogDialogState& State() const { return m_state; }

  private:
    void Retranslate();
    void Render();

    const ITranslator& m_tr;
    TWatchdogDialogState m_state;
    QGroupBox* m_gbWD = nullptr;
    QLineEdit* m_edWD = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QPushButton* m_btnClear = nullptr;
    QCheckBox* m_cbPing = nullptr;
    QGroupBox* m_cgOut = nullptr;
    std::array<QCheckBox*, kChannelCount> m_out{};
    QPushButton* m_btnSetWD = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// A window part: the watchdog button btnWD and the menu entry mnSetWD, and
// the dialog they open.
class TWatchdogUi final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // `dialog`: the dialog to use; by default a Twdog of its own.
    TWatchdogUi(TConfigurator& c, QAbstractButton* btnWD, QAction* mnSetWD,
                THandleEvent handle = {}, QWidget* dialogParent = nullptr,
                IWatchdogDialog* dialog = nullptr);
    ~TWatchdogUi() override;

    // Caption, colour, pressed and enabled state of btnWD; mnSetWD enabled.
    void Render() override;

  private:
    class ShowFirst;
    void Run(const std::function<void()>& handler);

    TConfigurator& m_c;
    QPointer<QAbstractButton> m_btnWD;
    QPointer<QAction> m_mnSetWD;
    THandleEvent m_handle;
    QPointer<Twdog> m_own; // may belong to dialogParent as well
    IWatchdogDialog* m_dialog;
    std::unique_ptr<ShowFirst> m_showFirst;
};

} // namespace klv
