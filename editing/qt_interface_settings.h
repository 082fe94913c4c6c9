// The group "Modul-IP aendern" on the tab "Netzwerk-Module", a window part:
// DHCP, the sixteen address fields, user and password and their buttons. The
// rules live in TInterfaceSettings; this draws its state and the model's
// settings and forwards the user's events.
#pragma once

#include <QObject>

#include <array>
#include <memory>

#include "editing/interface_settings.h"
#include "ui/window_part.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace klv {

class TInterfaceSettingsGroup final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // host: the group box gbChangeIP that the network tab offers.
    TInterfaceSettingsGroup(TConfigurator& c, QGroupBox* host, THandleEvent handle);
    ~TInterfaceSettingsGroup() override;

    TInterfaceSettings& Settings() { return *m_settings; }

    void Render() override;

  private:
    void Run(const std::function<void()>& handler);

    TConfigurator& m_c;
    THandleEvent m_handle;
    std::unique_ptr<TInterfaceSettings> m_settings;
    QGroupBox* m_gbIP = nullptr;
    QCheckBox* m_cbDHCP = nullptr;
    std::array<QLineEdit*, kInterfaceFieldCount> m_fields{};
    std::array<int, kInterfaceFieldCount> m_shown{};
    std::array<QLabel*, 5> m_captions{};
    QLineEdit* m_edtuser = nullptr;
    QLineEdit* m_edtpass = nullptr;
    QPushButton* m_btnChangeIP = nullptr;
    QPushButton* m_btnSendIP = nullptr;
    QPushButton* m_btnSendUser = nullptr;
    QPushButton* m_btnSendPass = nullptr;
};

} // namespace klv
