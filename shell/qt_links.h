// The configurator's links on Qt: the serial and UDP channels, the transport
// the core sends through, the UDP reply handling (Tnet), the link selection
// and the module reset dialog. Received text is handled like any other event
// of the window. No widgets of its own: the link menus and the network tabs
// are window parts that use it.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "link/com_port_map.h"
#include "link/line_assembler.h"
#include "link/qt_channels.h"
#include "protocol/link_selection.h"
#include "protocol/net_channel.h"
#include "protocol/qt_module_reset_dialog.h"
#include "ui/window_part.h"

class QWidget;

namespace klv {

class TModResetF;
struct TShellState;

class TLinks final : public QObject {
    Q_OBJECT
  public:
    // dialogParent: the window the reset dialog belongs to.
    TLinks(TShellState& state, ComPortMap comPorts, THandleEvent handle, QWidget* dialogParent);
    ~TLinks() override;

    TLinkSelection& Links() { return *m_links; }
    Tnet& Net() { return *m_net; }
    QtSerialChannel& Serial() { return *m_serial; }
    QtUdpChannel& Udp() { return *m_udp; }
    TModResetF& ResetDialog() { return *m_resetDialog; }

    // The module menu's "Loeschen".
    void mnClearClick();

  private:
    TShellState& m_s;
    THandleEvent m_handle;
    TLineAssembler m_lines;
    std::unique_ptr<QtSerialChannel> m_serial;
    std::unique_ptr<QtUdpChannel> m_udp;
    std::unique_ptr<QtTransport> m_transport;
    std::unique_ptr<Tnet> m_net;
    std::unique_ptr<TLinkSelection> m_links;
    QPointer<TModResetF> m_resetDialog; // belongs to the dialog parent as well
};

} // namespace klv
