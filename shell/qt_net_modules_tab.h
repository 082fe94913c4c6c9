// The tab "Netzwerk-Module", a window part: the IP link group (four address
// fields, "Verbinden", the answered box), the MAC discovery list with its
// buttons, the interface version, and the group "Modul-IP aendern", whose
// content is a part of its own (editing/qt_interface_settings.h).
#pragma once

#include <QObject>

#include <array>
#include <string>
#include <vector>

#include "protocol/configurator.h"
#include "ui/window_part.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace klv {

class TLinkSelection;

class TNetModulesTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TNetModulesTab(TConfigurator& c, TLinkSelection& links, QWidget* page, THandleEvent handle);

    void Render() override;
    // The group "Modul-IP aendern", the host of the interface-settings part.
    QGroupBox* ChangeIPHost() const { return m_gbChangeIP; }
    // "Verbinden": the four fields corrected to their ranges, then the IP link.
    void btnUDPConClick();

  private:
    TConfigurator& m_c;
    TLinkSelection& m_links;
    THandleEvent m_handle;
    std::array<QLineEdit*, 4> m_edUDPIP{};
    QCheckBox* m_cbUDPCon = nullptr;
    QTreeWidget* m_lbMAC = nullptr;
    QLabel* m_lblMacCon = nullptr;
    QLabel* m_lblIFVersion = nullptr;
    QGroupBox* m_gbChangeIP = nullptr;
    std::vector<std::string> m_shownMac;
};

// An address field of the IP link group: a value outside its range becomes
// the field's minimum.
int AddressFieldValue(const std::string& text, int minimum, int maximum);

} // namespace klv
