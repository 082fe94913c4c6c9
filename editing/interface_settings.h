// The group "Modul-IP aendern" as plain data: the network settings of the
// Ethernet interface module (DHCP, IP address, net mask, gateway, RTU target
// IP, user and password), their locks and colours, and the commands that
// send them.
//
// The sixteen numeric fields are the edit surface of TEthernetSettings in the
// model; user and password come with each send as a TInterfaceLogin. The
// settings always go out over the MAC link (broadcast with the module's MAC
// prefix, no CR), whatever link is open: a new IP address would cut an IP
// link. Nothing is acknowledged; the new settings show when the MAC link is
// opened again and the C reply arrives.
//
//   no C reply yet / new link attempt   whole group disabled
//   C reply                              group and "IP aendern" enabled, fields locked
//   "IP aendern"                         fields unlocked (yellow), DHCP can change
//   field or DHCP changed                "IP senden" enabled; DHCP on locks again
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/configurator.h"

namespace klv {

// The sixteen fields: IP address, net mask, gateway, RTU target IP, four
// parts each, in this order.
inline constexpr int kInterfaceFieldCount = 16;
inline constexpr int kInterfaceUserMaxChars = 16;

// The interface module's account as the user gives it (UTF-8; at most 16
// characters go out). The password is never shown, logged or traced.
struct TInterfaceLogin {
    std::string User;
    std::string Password;
};

struct TFieldRange {
    int Minimum, Maximum;
};
TFieldRange InterfaceFieldRange(int field);
int& InterfaceField(TEthernetSettings& eth, int field);
int InterfaceField(const TEthernetSettings& eth, int field);

// The invalid-entry rule: a value outside the field's range, or no number at
// all, becomes the field's minimum.
int InterfaceFieldValue(std::string_view text, int field);

struct TInterfaceSettingsView {
    bool gbIPEnabled = false;     // the inner group with the fields
    bool CaptionsEnabled = false; // the five field captions
    bool cbDHCPEnabled = false;
    bool btnSendIPEnabled = false;
    bool FieldsLocked = true; // the sixteen fields, user, password and their buttons
    bool EverUnlocked = false;
    // Yellow while unlocked, grey while locked, the tooltip colour before the
    // fields were ever unlocked.
    TColor FieldColor() const;
};

class TInterfaceSettings {
  public:
    explicit TInterfaceSettings(TConfigurator& c) : m_c(c) {}

    const TInterfaceSettingsView& View() const { return m_view; }
    // A message box with one OK button (the program) or a recorder (tests).
    std::function<void(const std::string& text)> ShowMessage;

    // The hook: true after a C reply, false on every new link attempt.
    void EnableInterfaceSettings(bool enable);
    void LockInterfaceFields(bool locked);

    void btnChangeIPClick();
    void cbDHCPChange(bool on);
    // A field typed in (the value as typed, range not yet applied).
    void edIPChange(int field, int value);
    // A field left: the invalid-entry rule applied to its text.
    void edIPInvalidEntry(int field, std::string_view text);
    void btnSendIPClick();
    // "User senden" and "Passwort senden": nothing while the fields are
    // locked.
    void btnSendUserClick(const TInterfaceLogin& login);
    void btnSendPassClick(const TInterfaceLogin& login);

    // The sends themselves, over the MAC link; an empty text sends nothing.
    void SendUser(const std::string& user);
    void SendPassword(const std::string& password);
    // The addresses and DHCP: a part outside its range goes out as the
    // field's minimum; the settings become the model's. Refused (and the
    // message returned) when the IP address equals the RTU target IP.
    std::string SendAddresses(TEthernetSettings eth);

  private:
    // False when nothing was sent (no MAC link to address).
    bool SendOverMac(std::string_view command);
    // User or password in the module's code page; a character without a
    // form there goes out as '?' and the user is told, naming the field.
    void SendText(Bytes (*command)(std::string_view), const std::string& utf8, const char* fieldId);

    TConfigurator& m_c;
    TInterfaceSettingsView m_view;
};

// The Service tab's "Anfangswerte vorbesetzen": the factory addresses, user
// and password into the fields. DHCP, the locks and the module stay as they
// are.
void PresetInterfaceDefaults(TConfigurator& c);

} // namespace klv
