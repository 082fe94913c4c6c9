// The links in the window: the serial and UDP channels, the link menu, the
// tabs "Netzwerk-Module" and "Netzwerk-Log", the module menu's "Loeschen",
// "Netzwerk" and "Vexo Update", and "Trennen + Neu".
#pragma once

#include <QObject>

#include <array>
#include <memory>

#include "link/com_port_map.h"
#include "link/line_assembler.h"
#include "protocol/link_selection.h"
#include "protocol/net_channel.h"
#include "link/qt_channels.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace klv {

class TMain;
class TModResetF;
class TWaits;

class TLinkUi final : public QObject {
    Q_OBJECT
public:
    TLinkUi(TMain& main, TWaits& waits, ComPortMap comPorts);
    ~TLinkUi() override;

    TLinkSelection& Links() { return *m_links; }
    Tnet& Net() { return *m_net; }
    QtSerialChannel& Serial() { return *m_serial; }
    QtUdpChannel& Udp() { return *m_udp; }
    TModResetF& ResetDialog() { return *m_resetDialog; }

    // The events of the tab "Netzwerk-Module".
    void btnUDPConClick();
    void mnClearClick();

private:
    void BuildEtherTab();
    void BuildEthListTab();
    void Render();

    TMain& m_main;
    TWaits& m_waits;
    TLineAssembler m_lines;
    std::unique_ptr<QtSerialChannel> m_serial;
    std::unique_ptr<QtUdpChannel> m_udp;
    std::unique_ptr<QtTransport> m_transport;
    std::unique_ptr<Tnet> m_net;
    std::unique_ptr<TLinkSelection> m_links;
    TModResetF* m_resetDialog = nullptr;

    std::array<QLineEdit*, 4> m_edUDPIP{};
    QCheckBox* m_cbUDPCon = nullptr;
    QTreeWidget* m_lbMAC = nullptr;
    QLabel* m_lblMacCon = nullptr;
    QLabel* m_lblIFVersion = nullptr;
    QLabel* m_gbIPCaption = nullptr;
    QListWidget* m_lbEther = nullptr;
    QCheckBox* m_cbEthList = nullptr;
    std::vector<std::string> m_shownMac;
    std::size_t m_etherShown = 0;
};

// An address field of the IP link group: a value outside its range becomes
// the field's minimum.
int AddressFieldValue(const std::string& text, int minimum, int maximum);

} // namespace klv
