// Finding the links that can be offered (COM ports, modules that answer a MAC
// discovery, addresses that answered before), listing them in the link menu
// and opening the one the user chooses. Opening a link ends with a read.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "link/line_assembler.h"
#include "link/net_channel.h"
#include "link/waits.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr int kMaxComPort = 128;
inline constexpr int kMaxMenuEntries = 32;
inline constexpr int kDiscoveryMs = 3000;
inline constexpr int kTabChannel = 0;
inline constexpr int kTabEther = 3;

// The one serial port; its bytes go through ITransportPort.
class ISerialPort {
  public:
    virtual ~ISerialPort() = default;
    // Probes a device name ("\\.\COM3") without keeping it open; never hangs.
    virtual bool ComPortExists(const std::string& deviceName) = 0;
    // Closes the port if open, then opens port n; false (with a reason) when
    // the device cannot be opened.
    virtual bool Open(int n, std::string& error) = 0;
    virtual void Close() = 0;
    virtual void Discard() = 0;
};

// Starts an outside program without waiting for it.
class IProcessStarter {
  public:
    virtual ~IProcessStarter() = default;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool Start(const std::string& program, const std::string& workingDir) = 0;
};

// A message box the link operations may show.
class IMessageBox {
  public:
    virtual ~IMessageBox() = default;
    virtual void Error(const std::string& text) = 0;
};

class TLinkSelection {
  public:
    TLinkSelection(TConfigurator& c, TWaits& waits, Tnet& net, ISerialPort& serial,
                   TLineAssembler& lines);

    void ScanLinks();
    void MacDiscovery();
    void mnGetLinksClick(const std::string& versionText);
    // A generated entry chosen: kind by its submenu, target by its caption
    // (network entries) or number (COM entries).
    void mnComClick(const TMainWindowState::LinkMenuEntry& entry);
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
    void Tick(const TMainWindowState::LinkMenuEntry& chosen);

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
