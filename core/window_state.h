// What the main window shows, as plain data. The handlers write it; the Qt
// window renders it and forwards the user's events. Display text is UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/link_state.h"
#include "core/model.h"

namespace klv {

enum class TColor : std::uint8_t { Default, Green, Red, Blue, InfoBk, Yellow, Grey, Navy };

struct TStatusPanel {
    std::string Text;
    TColor Color = TColor::Default;
};

// Per channel panel: what the watchdog reservation and the changed marker put
// on it. The panel's editing controls render from the model.
struct TChannelPanelView {
    std::string lblChanged;        // "Einstellungen veraendert" or empty
    bool WatchdogReserved = false; // input label shows "Watchdog Signal"
    std::string InputLabelText;    // set while reserved
};

struct TMainWindowState {
    // status bar sb: panel 0 module state (bold, green by default), 1, 2 messages
    std::array<TStatusPanel, 3> StatusPanels{TStatusPanel{"", TColor::Green}, TStatusPanel{},
                                             TStatusPanel{}};
    std::string Caption;

    std::string lblModulID;
    std::string lblModulSerial;
    std::string lblConLink;
    std::string lblWiringID;
    std::string lblIFVersion;
    std::string edModulCustomID; // the name field

    bool ledUb = false;
    bool ledCmd = false;
    bool ledAlive = false;
    std::array<bool, 8> ledI{};
    std::array<bool, 8> ledO{};

    bool mnCfgSaveEnabled = false;

    // group "Automatische Meldungen"
    int AutoMsgMode = amStandard; // the selected radio button rbAMStd..rbAMAOff
    bool lbAMIntervallEnabled = true;
    int lbAMIntervallIndex = 0;
    bool sgMessageEnabled = false; // the telegram grid is editable
    bool btnSgSendEnabled = false;
    bool btnSgReceiveEnabled = false;

    // watchdog button and menu entry
    bool btnWDEnabled = false;
    bool mnSetWDEnabled = false;
    std::string btnWDCaption = "WatchDog\rOFF";
    TColor btnWDColor = TColor::Red;
    bool btnWDDown = false;

    // wiring tab: terminal names (row headers), grid column 1, labels above
    // and below the terminals
    std::array<std::string, kWireLabelCount> lblCon{};
    std::array<std::string, kWireLabelCount> sgWireLabel{};
    std::array<std::string, kWireLabelCount> lblWire{};

    // write button and changed markers
    std::string btnWriteConfigCaption = "Modul ueberschreiben";
    std::string btnWriteNameCaption = "Modulnamen ueberschreiben";
    TColor btnWriteConfigColor = TColor::Default;
    std::array<TChannelPanelView, kChannelCount> Panels{};

    // Ethernet interface settings group
    bool gbChangeIPEnabled = false;
    bool btnChangeIPEnabled = false;

    bool BusyCursor = false; // hourglass while a sequence runs
    int ActiveTab = 0;       // index in pcConfig; 1 is the wiring tab tsWire
    bool btnMonitorDown = false;

    // generated entries of the link menu "Verbindung"; one radio group. Each
    // entry carries the link it opens; the caption is only shown.
    struct LinkMenuEntry {
        std::string Caption;
        TLinkTarget Target;
        bool Checked = false;
        bool operator==(const LinkMenuEntry&) const = default;
    };
    std::vector<LinkMenuEntry> mnVCOM, mnMAC, mnIPN;
    // COM ports with a device this user cannot use, each a line naming the
    // device, the reason and the fix; shown under the COM entries.
    std::vector<std::string> ComAccessNotes;
    bool mnScoutBoxVisible = false;
    std::string lblMacCon;
    std::string edtuser, edtpass; // interface user and password fields

    // tab "Netzwerk-Module" and "Netzwerk-Log"
    std::vector<std::string> lbMAC; // the discovered modules' lines "MAC;IP"
    bool cbEthList = false;         // the network log records
    bool cbUDPCon = false;          // the IP link answered
    std::string gbIPCaption;
    bool tsEtherVisible = false;
    bool tsEthListVisible = false;

    // service list lbService (append-only) and network log lbEther
    std::vector<std::string> lbService;
    std::vector<std::string> lbEther;
};

} // namespace klv
