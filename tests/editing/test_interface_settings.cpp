// The Ethernet interface settings: field ranges, the lock states and what
// goes out over the MAC link.
#include <gtest/gtest.h>

#include "editing/interface_settings.h"
#include "support/recording_transport.h"

using namespace klv;
using klv::test::RecordingTransport;
using klv::test::SentItem;

namespace {

// Prepended unchanged to every message the tests expect on the wire. Clearing it, as the account
// test does, stops all sending.
const std::string kPrefix = "002000000001002003";

class InterfaceSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        c.SetTransport(wire);
        // The port every broadcast goes to; the first test checks that the recorded item carries
        // 41300.
        c.EditNet().MacPort = 41300;
        // An IP link is open: the settings still go out by MAC.
        c.EditLink().LinkKind = lkIp;
        c.EditLink().PeerIp = "127.0.0.7";
        c.EditLink().MacPrefix = kPrefix;
        c.EditFlags().LinkOpen = true;
        // Collects the messages the user would see, so a refused send can be checked by its exact
        // text.
        settings.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
        auto& eth = c.EditModel().Ethernet;
        eth.Ip = {192, 168, 0, 20};
        eth.NetMask = {255, 255, 255, 0};
        eth.Gateway = {192, 168, 0, 1};
        eth.TargetIp = {192, 168, 0, 2};
    }
    // The C reply arrived and the user pressed "IP aendern".
    void Unlock() {
        // Enabling comes first: as the lock test shows, enabling alone still leaves the fields
        // locked, and only the change button then unlocks them.
        settings.EnableInterfaceSettings(true);
        settings.btnChangeIPClick();
    }

    TConfigurator c;
    RecordingTransport wire;
    // Takes c by reference; c is declared above, so it is constructed first.
    TInterfaceSettings settings{c};
    std::vector<std::string> messages;
};

} // namespace

TEST_F(InterfaceSettings, SendIpBroadcastsTheFiftyCharacterCommand) {
    Unlock();
    // Field 3 is the last octet of the module's own IP. Fields 0 to 3, 4 to 7, 8 to 11 and 12 to
    // 15 are the IP, net mask, gateway and target IP.
    settings.edIPChange(3, 20);
    settings.btnSendIPClick();
    ASSERT_EQ(wire.sent.size(), 1u);
    const SentItem& s = wire.sent[0];
    EXPECT_EQ(s.route, SentItem::Route::Broadcast);
    EXPECT_EQ(s.port, 41300);
    // Each of the four addresses takes 4 octets padded to 3 digits, so 12 characters. With the 2
    // characters of "c0" that gives 2 + 4 * 12 = 50, in the order IP, mask, gateway, target.
    EXPECT_EQ(s.bytes, kPrefix + "c0192168000020255255255000192168000001192168000002");
    EXPECT_EQ(s.bytes.size(), kPrefix.size() + 50);
}

TEST_F(InterfaceSettings, WhatIpSendSends) {
    struct Case {
        bool dhcp;
        std::array<int, 4> ip, target;
        const char* sent; // after the prefix; nullptr: refused
    } cases[] = {
        {true,
         {192, 168, 0, 20},
         {192, 168, 0, 2},
         "c1192168000020255255255000192168000001192168000002"},
        {false, {192, 168, 0, 5}, {192, 168, 0, 5}, nullptr},
        {false,
         {192, 168, 0, 5},
         {192, 168, 0, 6},
         "c0192168000005255255255000192168000001192168000006"},
        {false, {10, 0, 7, 7}, {10, 0, 7, 8}, "c0010000007007255255255000192168000001010000007008"},
    };
    for (const auto& k : cases) {
        wire.sent.clear();
        messages.clear();
        // DHCP is reset first because the previous case may have left it on. DHCP on locks the
        // fields, so the edIPChange calls below would be ignored.
        c.EditModel().Ethernet.Dhcp = false;
        Unlock();
        for (int i = 0; i < 4; ++i) {
            settings.edIPChange(i, k.ip[i]);
            settings.edIPChange(12 + i, k.target[i]);
        }
        settings.cbDHCPChange(k.dhcp); // DHCP on locks the fields but they still go out
        settings.btnSendIPClick();
        if (k.sent) {
            ASSERT_EQ(wire.sent.size(), 1u) << k.sent;
            EXPECT_EQ(wire.sent[0].bytes, kPrefix + k.sent);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_TRUE(wire.sent.empty());
            EXPECT_EQ(messages, std::vector<std::string>{"Unzulaessige Kombination!"});
        }
    }
}

TEST_F(InterfaceSettings, InvalidEntryBecomesTheFieldsMinimum) {
    struct Case {
        int field;
        const char* text;
        int value;
    } cases[] = {
        {4, "300", 0},                                 // net mask
        {7, "255", 255}, {3, "0", 1},                  // edIP4
        {0, "255", 0},   {0, "254", 254}, {8, "0", 1}, // edGW1
        {15, "", 1},     {12, "-3", 0},   {5, "1234", 0},
    };
    // The cases give the field's lowest allowed value. That is 1 for the last octet of the IP and
    // target IP and for the gateway's first octet, and 0 elsewhere. 255 is valid in a mask field
    // but not as the first IP octet.
    for (const auto& k : cases)
        EXPECT_EQ(InterfaceFieldValue(k.text, k.field), k.value) << k.field << " " << k.text;

    // With the fields unlocked, the same corrections reach the model: 300 in the first mask field
    // becomes 0, and 0 in the last IP octet becomes 1.
    Unlock();
    settings.edIPInvalidEntry(4, "300");
    settings.edIPInvalidEntry(3, "0");
    EXPECT_EQ(c.Model.Ethernet.NetMask[0], 0);
    EXPECT_EQ(c.Model.Ethernet.Ip[3], 1);
}

TEST_F(InterfaceSettings, LocksAndColoursFollowTheStates) {
    // Held by reference, so each later check reads the state left by the calls before it.
    const auto& v = settings.View();
    EXPECT_EQ(v.FieldColor(), TColor::InfoBk); // never unlocked
    settings.EnableInterfaceSettings(true);
    EXPECT_TRUE(c.View.gbChangeIPEnabled);
    EXPECT_TRUE(c.View.btnChangeIPEnabled);
    EXPECT_TRUE(v.FieldsLocked);
    EXPECT_FALSE(v.cbDHCPEnabled);
    settings.edIPChange(0, 10); // locked fields take nothing
    EXPECT_EQ(c.Model.Ethernet.Ip[0], 192);

    settings.btnChangeIPClick();
    EXPECT_FALSE(v.FieldsLocked);
    EXPECT_EQ(v.FieldColor(), TColor::Yellow);
    EXPECT_TRUE(v.gbIPEnabled && v.CaptionsEnabled && v.cbDHCPEnabled);
    // Send stays disabled until a field has actually been changed.
    EXPECT_FALSE(v.btnSendIPEnabled);
    settings.edIPChange(0, 10);
    EXPECT_TRUE(v.btnSendIPEnabled);

    // DHCP locks the address fields again and greys them; switching it off unlocks them.
    settings.cbDHCPChange(true);
    EXPECT_TRUE(v.FieldsLocked);
    EXPECT_EQ(v.FieldColor(), TColor::Grey);
    settings.cbDHCPChange(false);
    EXPECT_FALSE(v.FieldsLocked);

    // Disabling turns off every control, including the change button, and relocks the fields
    // despite the earlier unlock.
    settings.EnableInterfaceSettings(false);
    EXPECT_FALSE(c.View.gbChangeIPEnabled || c.View.btnChangeIPEnabled || v.gbIPEnabled ||
                 v.CaptionsEnabled || v.cbDHCPEnabled || v.btnSendIPEnabled);
    EXPECT_TRUE(v.FieldsLocked);
    EXPECT_EQ(v.FieldColor(), TColor::Grey);
}

TEST_F(InterfaceSettings, UserAndPassword) {
    Unlock();
    // Default-constructed, so both user and password are empty.
    const TInterfaceLogin none;
    settings.btnSendUserClick(none); // empty fields send nothing
    settings.btnSendPassClick(none);
    EXPECT_TRUE(wire.sent.empty());
    const TInterfaceLogin login{"admin", "geheim"};
    settings.btnSendUserClick(login);
    settings.btnSendPassClick(login);
    ASSERT_EQ(wire.sent.size(), 2u);
    // The user goes out as "a" plus the name and the password as "p" plus the password, each after
    // the prefix.
    EXPECT_EQ(wire.sent[0].bytes, kPrefix + "aadmin");
    EXPECT_EQ(wire.sent[1].bytes, kPrefix + "pgeheim");

    settings.cbDHCPChange(true); // with DHCP on the account fields are locked
    settings.btnSendUserClick(login);
    EXPECT_EQ(wire.sent.size(), 2u);

    c.EditLink().MacPrefix.clear(); // no MAC module chosen: nothing is broadcast
    // DHCP is switched off again so the fields are unlocked, leaving the missing prefix as the
    // only reason nothing is sent.
    settings.cbDHCPChange(false);
    settings.btnSendUserClick(login);
    settings.btnSendIPClick();
    EXPECT_EQ(wire.sent.size(), 2u);
}

TEST_F(InterfaceSettings, FactoryPresetFillsTheFieldsOnly) {
    c.EditModel().Ethernet.Dhcp = true;
    // The preset writes only the fields in the model and the view. DHCP keeps its value, the
    // settings stay disabled and locked, and nothing is sent.
    PresetInterfaceDefaults(c);
    const auto& eth = c.Model.Ethernet;
    EXPECT_EQ(eth.Ip, (std::array<int, 4>{192, 168, 0, 1}));
    EXPECT_EQ(eth.NetMask, (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(eth.Gateway, (std::array<int, 4>{192, 168, 0, 1}));
    EXPECT_EQ(eth.TargetIp, (std::array<int, 4>{192, 168, 0, 2}));
    EXPECT_EQ(c.View.edtuser, "tulpe");
    EXPECT_EQ(c.View.edtpass, "tulpe");
    EXPECT_TRUE(eth.Dhcp);
    EXPECT_FALSE(c.View.gbChangeIPEnabled);
    EXPECT_TRUE(settings.View().FieldsLocked);
    EXPECT_TRUE(wire.sent.empty());
}
