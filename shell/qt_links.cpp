#include "shell/qt_links.h"

#include "link/serial_access.h"
#include "protocol/dispatcher.h"
#include "protocol/qt_module_reset_dialog.h"
#include "protocol/sequences.h"
#include "shell/shell_state.h"

namespace klv {

TLinks::TLinks(TShellState& state, ComPortMap comPorts, THandleEvent handle, QWidget* dialogParent)
    : m_s(state), m_handle(std::move(handle)) {
    TConfigurator& c = state.Config;
    m_serial = std::make_unique<QtSerialChannel>(std::move(comPorts), c.Flags, m_lines);
    m_udp = std::make_unique<QtUdpChannel>(c.Net);
    m_transport = std::make_unique<QtTransport>(*m_serial, *m_udp);
    m_net = std::make_unique<Tnet>(c, state.Waits, *m_udp);
    m_links = std::make_unique<TLinkSelection>(c, state.Waits, *m_net, *m_serial, m_lines);
    m_resetDialog = new TModResetF(*c.Tr, dialogParent);
    m_links->ResetChannelPanels = [&c] { c.Hooks->ResetChannelPanels(c); };
    c.SetTransport(*m_transport.get());

    // Received text is handled like any other event: the handler, then the
    // window shows the result.
    m_serial->OnLine = [this](std::string_view line) {
        const std::string copy(line);
        m_handle([this, copy] { DispatchReply(m_s.Config, copy); });
    };
    m_udp->OnDatagram = [this](std::string_view d, const std::string& from) {
        const std::string copy(d);
        m_handle([this, copy, from] { m_net->udpServerUDPRead(copy, from); });
    };
    m_udp->OnStatus = [this](const std::string& text, TSocketStatus status) {
        m_net->udpServerStatus(text, status);
    };
    m_udp->OnError = [this](const std::string& text) { m_net->udpServerUDPException(text); };

    // A port the caller set already stays (tests replace the link scan).
    TShellPorts& ports = state.Ports;
    if (!ports.ScanLinks)
        ports.ScanLinks = [this](TMain&) {
            m_links->ScanLinks();
            m_s.ComAccess = SerialAccessNotes(m_serial->Map());
            m_s.ShowComAccessNotes();
        };
    if (!ports.ClearPartialLine)
        ports.ClearPartialLine = [this] { m_lines.ClearPartialLine(); };
    if (!ports.CloseSerialPort)
        ports.CloseSerialPort = [this] { m_serial->Close(); };
    if (!ports.LinkEntryClicked)
        ports.LinkEntryClicked = [this](const TMainWindowState::LinkMenuEntry& e) {
            m_links->mnComClick(e);
        };
}

TLinks::~TLinks() {
    // Closing the socket and the port reports a status change: nothing of
    // ours may hear it while it is being taken down.
    m_udp->OnDatagram = nullptr;
    m_udp->OnStatus = nullptr;
    m_udp->OnError = nullptr;
    m_serial->OnLine = nullptr;
    // The state outlives us: its ports and transport no longer reach us.
    TShellPorts kept;
    kept.ShowMessage = m_s.Ports.ShowMessage;
    m_s.Ports = std::move(kept);
    m_s.Config.SetTransport(DefaultTransport());
    delete m_resetDialog.data();
}

void TLinks::mnClearClick() {
    ClearModule(m_s.Config, m_s.Waits, *m_resetDialog);
}

} // namespace klv
