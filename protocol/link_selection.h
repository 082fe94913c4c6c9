// Finding the links that can be offered (COM ports, modules that answer a MAC
// discovery, addresses that answered before), listing them in the link menu
// and opening the one the user chooses. Opening a link ends with a read.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "link/com_port_map.h"
#include "link/line_assembler.h"
#include "link/waits.h"
#include "ports/dialogs.h"
#include "ports/serial_port.h"
#include "protocol/configurator.h"
#include "protocol/net_channel.h"

namespace klv {

inline constexpr int kMaxMenuEntries = 32;
inline constexpr int kDiscoveryMs = 3000;
inline constexpr int kTabChannel = 0;
inline constexpr int kTabEther = 3;

class TLinkSelection {
  public:
    TLinkSelection(TConfigurator& c, TWaits& waits, Tnet& net, ISerialPort& serial,
                   TLineAssembler& lines);

    void ScanLinks();
    void MacDiscovery();
    void mnGetLinksClick(const std::string& versionText);
    // Opens the link to a target and reads the module; a menu entry chosen
    // opens the target it carries.
    void Open(const TLinkTarget& target);
    void mnComClick(const TMainWindowState::LinkMenuEntry& entry) { Open(entry.Target); }
    void OpenSerialLink(int n);
    void btnUDPConClick(const std::array<int, 4>& fields);
    void btnMacScanClick();
    void lbMACClick(int index);
    void btnMacConClick();
    void mnNetworkClick();
    void mnScoutBoxClick(const std::string& toolsDir, IProcessStarter& starter, IMessageBox& box);

    // Whether to probe COM ports (tests of the network paths switch it off).
    int ComPortLimit = kMaxComPort;
    // The window's reset of the eight channel panels (negation look cleared,
    // every panel shown again); without it the panels are refreshed through
    // the display hooks.
    std::function<void()> ResetChannelPanels;

  private:
    void UntickAll();
    // Ticks the entry of the current link, and only that one.
    void Tick(const TLinkTarget& chosen);

    TConfigurator& m_c;
    TWaits& m_waits;
    Tnet& m_net;
    ISerialPort& m_serial;
    TLineAssembler& m_lines;
};

// "scoutbox.exe" in its folder under the tools folder.
std::string ScoutBoxDir(const std::string& toolsDir);
inline constexpr char kScoutBoxProgram[] = "scoutbox.exe";

} // namespace klv
