/*
 * Holds the interface module's Ethernet settings as flat fields, one index per part of four
 * addresses: index divided by four picks the address, the remainder picks the part. Edits land in
 * the working model only while the fields are unlocked. LockInterfaceFields also records whether
 * the fields were ever opened, which picks their colour. Addresses, user name and password go out
 * as commands over a copy of the link set to MAC addressing, and only when a full MAC prefix is
 * known.
 */
#include "editing/interface_settings.h"

#include "core/trace_secrets.h"

#include <cstdio>

#include "core/ansi_text.h"
#include "core/text.h"
#include "protocol/messages.h"

namespace klv {

namespace {

constexpr int kPartsPerAddress = 4;

// Per address, the ranges of its four parts.
constexpr std::array<std::array<TFieldRange, 4>, 4> kRanges{{
    {{{0, 254}, {0, 254}, {0, 254}, {1, 254}}}, // IP address
    {{{0, 255}, {0, 255}, {0, 255}, {0, 255}}}, // net mask
    {{{1, 254}, {0, 254}, {0, 254}, {1, 254}}}, // gateway
    {{{0, 254}, {0, 254}, {0, 254}, {1, 254}}}, // RTU target IP
}};

// Any group number past 2 selects the target IP.
std::array<int, 4>& Group(TEthernetSettings& eth, int g) {
    switch (g) {
    case 0:
        return eth.Ip;
    case 1:
        return eth.NetMask;
    case 2:
        return eth.Gateway;
    default:
        return eth.TargetIp;
    }
}

std::string AddressText(const std::array<int, 4>& a) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    return buf;
}

bool ValidField(int field) {
    return field >= 0 && field < kInterfaceFieldCount;
}

} // namespace

// Example: field 6 is address 1, the net mask, part 2, with range 0 to 255. An invalid field gives
// {0, 0}.
TFieldRange InterfaceFieldRange(int field) {
    if (!ValidField(field))
        return {0, 0};
    return kRanges[static_cast<std::size_t>(field / kPartsPerAddress)]
                  [static_cast<std::size_t>(field % kPartsPerAddress)];
}

int& InterfaceField(TEthernetSettings& eth, int field) {
    return Group(eth, field / kPartsPerAddress)[static_cast<std::size_t>(field % kPartsPerAddress)];
}

int InterfaceField(const TEthernetSettings& eth, int field) {
    // Works on a copy, so the const overload can reuse the mutable lookup.
    TEthernetSettings copy = eth;
    return InterfaceField(copy, field);
}

// Empty text, more than three characters, a non-digit or a value outside the range all give the
// field's minimum. Example: "300" in an IP part gives 0, and "0" in the fourth IP part gives 1.
int InterfaceFieldValue(std::string_view text, int field) {
    const TFieldRange r = InterfaceFieldRange(field);
    if (text.empty() || text.size() > 3)
        return r.Minimum;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return r.Minimum;
        v = v * 10 + (ch - '0');
    }
    return v < r.Minimum || v > r.Maximum ? r.Minimum : v;
}

TColor TInterfaceSettingsView::FieldColor() const {
    // Tooltip colour until the fields were unlocked once, then grey while locked and yellow while
    // open.
    if (!EverUnlocked)
        return TColor::InfoBk;
    return FieldsLocked ? TColor::Grey : TColor::Yellow;
}

void TInterfaceSettings::LockInterfaceFields(bool locked) {
    m_view.FieldsLocked = locked;
    if (!locked)
        m_view.EverUnlocked = true;
}

void TInterfaceSettings::EnableInterfaceSettings(bool enable) {
    m_c.View.gbChangeIPEnabled = enable;
    m_c.View.btnChangeIPEnabled = enable;
    if (enable)
        return;
    // Disabling also closes the group and locks the fields; enabling only reopens the change
    // button.
    m_view.gbIPEnabled = false;
    m_view.CaptionsEnabled = false;
    m_view.cbDHCPEnabled = false;
    m_view.btnSendIPEnabled = false;
    LockInterfaceFields(true);
}

void TInterfaceSettings::btnChangeIPClick() {
    if (!m_c.View.btnChangeIPEnabled)
        return;
    m_view.gbIPEnabled = true;
    m_view.CaptionsEnabled = true;
    m_view.cbDHCPEnabled = true;
    LockInterfaceFields(false);
}

void TInterfaceSettings::cbDHCPChange(bool on) {
    if (!m_view.cbDHCPEnabled)
        return;
    m_c.EditModel().Ethernet.Dhcp = on;
    // DHCP on locks the address fields; off unlocks them. Either way, sending becomes possible.
    LockInterfaceFields(on);
    m_view.btnSendIPEnabled = true;
}

void TInterfaceSettings::edIPChange(int field, int value) {
    // Edits to locked or invalid fields are ignored.
    if (!ValidField(field) || m_view.FieldsLocked)
        return;
    InterfaceField(m_c.EditModel().Ethernet, field) = value;
    if (m_c.View.btnChangeIPEnabled)
        m_view.btnSendIPEnabled = true;
}

void TInterfaceSettings::edIPInvalidEntry(int field, std::string_view text) {
    if (!ValidField(field) || m_view.FieldsLocked)
        return;
    InterfaceField(m_c.EditModel().Ethernet, field) = InterfaceFieldValue(text, field);
}

bool TInterfaceSettings::SendOverMac(std::string_view command) {
    // Without a MAC prefix the broadcast would reach every interface module.
    if (m_c.Link.MacPrefix.size() != kMacPrefixLength)
        return false;
    TLinkState mac = m_c.Link;
    mac.LinkKind = lkMac;
    SendCommand(mac, m_c.Net, *m_c.Transport, command);
    return true;
}

void TInterfaceSettings::SendText(Bytes (*command)(std::string_view), const std::string& utf8,
                                  const char* fieldId) {
    bool lost = false;
    // Text is converted to ANSI first. The password is registered as a trace secret before it is
    // sent.
    const std::string text = Utf8ToAnsi(utf8, &lost);
    if (command == CmdPassword)
        RegisterTraceSecret(text);
    // Lost characters are reported only when the command was actually sent.
    if (SendOverMac(command(text)) && lost)
        m_c.Hooks->LostCharacters(m_c, {m_c.T(fieldId)});
}

std::string TInterfaceSettings::SendAddresses(TEthernetSettings eth) {
    // A value still outside its range goes out as the field's minimum, as
    // the field itself would show it.
    for (int f = 0; f < kInterfaceFieldCount; ++f) {
        int& v = InterfaceField(eth, f);
        const TFieldRange r = InterfaceFieldRange(f);
        if (v < r.Minimum || v > r.Maximum)
            v = r.Minimum;
    }
    // The clamped copy replaces the working settings even when the combination is then refused.
    m_c.EditModel().Ethernet = eth;
    // A target IP equal to the module's own IP is refused with a message, and nothing is sent.
    if (AddressText(eth.TargetIp) == AddressText(eth.Ip))
        return m_c.T("Unzulaessige Kombination!");
    SendOverMac(CmdInterfaceSettings(eth));
    return {};
}

void TInterfaceSettings::btnSendIPClick() {
    if (!m_view.btnSendIPEnabled)
        return;
    const std::string refused = SendAddresses(m_c.Model.Ethernet);
    if (!refused.empty() && ShowMessage)
        ShowMessage(refused);
}

void TInterfaceSettings::SendUser(const std::string& user) {
    if (!user.empty())
        SendText(CmdUser, user, "Anwender");
}

void TInterfaceSettings::SendPassword(const std::string& password) {
    if (!password.empty())
        SendText(CmdPassword, password, "Passwort");
}

void TInterfaceSettings::btnSendUserClick(const TInterfaceLogin& login) {
    // User name and password are sent only while the fields are unlocked, and empty values never
    // go out.
    if (!m_view.FieldsLocked)
        SendUser(login.User);
}

void TInterfaceSettings::btnSendPassClick(const TInterfaceLogin& login) {
    if (!m_view.FieldsLocked)
        SendPassword(login.Password);
}

void PresetInterfaceDefaults(TConfigurator& c) {
    auto& eth = c.EditModel().Ethernet;
    eth.Ip = {192, 168, 0, 1};
    eth.NetMask = {255, 255, 255, 0};
    eth.Gateway = {192, 168, 0, 1};
    eth.TargetIp = {192, 168, 0, 2};
    c.View.edtuser = "tulpe";
    c.View.edtpass = "tulpe";
}

} // namespace klv
