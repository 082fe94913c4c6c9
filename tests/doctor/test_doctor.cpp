// The connection doctor's reasoning on data: a probe that hands in
// interfaces, serial devices, filter rules and what answered.
#include <gtest/gtest.h>

#include <algorithm>

#include "doctor/doctor.h"

namespace klv {
namespace {

constexpr char kMac1[] = "002.075.076.000.000.001"; // 02-4B-4C-00-00-01
constexpr char kMac2[] = "002.075.076.000.000.002";

// Builds an up, non-loopback interface from its name, address, prefix length and broadcast
// address; only the first of the two trailing flags differs from Lo.
TNetInterface Eth(std::string name, std::string address, int prefix, std::string broadcast) {
    return {std::move(name), std::move(address), prefix, std::move(broadcast), false, true};
}
// Loopback has no broadcast address; ModuleInTheSameSegmentWorks shows that the discovery is not
// sent to it while another interface is up.
TNetInterface Lo() {
    return {"lo", "127.0.0.1", 8, "", true, true};
}

// Hands RunDoctor fixed data and records the last plan it was asked to probe, so a test can check
// both the report and what the doctor chose to try.
class TFakeProbe final : public IDoctorProbe {
  public:
    std::vector<TNetInterface> Ifaces;
    std::vector<TSerialDevice> Devices;
    std::vector<std::string> Rules;
    TDoctorResults Results;
    TDoctorPlan SeenPlan;

    std::vector<TNetInterface> Interfaces() override { return Ifaces; }
    std::vector<TSerialDevice> SerialDevices() override { return Devices; }
    // SeenPlan is overwritten on every run, so a test that calls Run twice sees only the second
    // plan.
    TDoctorResults Probe(const TDoctorPlan& plan) override {
        SeenPlan = plan;
        return Results;
    }
    std::vector<std::string> FilterRules() override { return Rules; }
};

TDoctorAnswer Answer(const char* mac, std::string from, std::string iface, std::string broadcast,
                     std::optional<std::array<int, 4>> ip) {
    TDoctorAnswer a;
    a.MacText = mac;
    a.AnsweredFrom = std::move(from);
    a.Interface = std::move(iface);
    a.Broadcast = std::move(broadcast);
    a.Ip = ip;
    a.NetMask = std::array<int, 4>{255, 255, 255, 0};
    return a;
}

// The pointers point into r.Findings, so they are valid only while that report lives; keep the
// report in a variable before dereferencing them.
std::vector<const TFinding*> OfKind(const TDoctorReport& r, const std::string& kind) {
    std::vector<const TFinding*> out;
    for (const auto& f : r.Findings)
        if (f.Kind == kind)
            out.push_back(&f);
    return out;
}

// Access is left at its default, which MakePlan counts as free, as OnlyFreeSerialDevicesGetARead
// shows for "/dev/ttyUSB0".
TSerialDevice Dev(std::string device, int com) {
    TSerialDevice d;
    d.Device = std::move(device);
    d.ComNumber = com;
    return d;
}

// The identity translator leaves the English texts as they stand, so tests can search the report
// for whole sentences.
std::string Words(const TDoctorReport& r) {
    return DoctorWords(IdentityTranslator(), r);
}

class DoctorNetwork : public ::testing::Test {
  protected:
    TFakeProbe probe;
    TDoctorOptions options; // the product's broadcast address
    void SetUp() override {
        probe.Ifaces = {Lo(), Eth("eth0", "192.168.0.7", 24, "192.168.0.255")};
    }
    TDoctorReport Run() { return RunDoctor(probe, options); }
};

TEST_F(DoctorNetwork, ModuleInTheSameSegmentWorks) {
    probe.Results.Answers = {
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}})};
    const TDoctorReport r = Run();
    // The words are streamed on failure so the whole report shows what the doctor concluded.
    EXPECT_FALSE(r.NeedsAction()) << Words(r);
    ASSERT_EQ(OfKind(r, "module-found").size(), 1u);
    EXPECT_NE(Words(r).find("MAC 02-4B-4C-00-00-01 answers through eth0"), std::string::npos)
        << Words(r);
    // The discovery went to eth0's own broadcast address, not to loopback.
    EXPECT_EQ(probe.SeenPlan.Targets, (std::vector<TDiscoveryTarget>{{"eth0", "192.168.0.255"}}));
}

TEST_F(DoctorNetwork, ModuleOutsideEverySubnetIsReachedByMacOnly) {
    probe.Results.Answers = {Answer(kMac1, "10.0.0.5", "eth0", "192.168.0.255", {{10, 0, 0, 5}})};
    const TDoctorReport r = Run();
    EXPECT_TRUE(r.NeedsAction());
    const auto found = OfKind(r, "module-outside-subnets");
    ASSERT_EQ(found.size(), 1u) << Words(r);
    const IdentityTranslator tr;
    const std::string text = FindingText(tr, *found[0]);
    const std::string fix = FindingFix(tr, *found[0]);
    EXPECT_NE(text.find("10.0.0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("192.168.0.0/24 (eth0)"), std::string::npos) << text;
    EXPECT_NE(text.find("The MAC link reaches it, the IP link will not."), std::string::npos);
    // How to set its address: in the subnet it answered through, with that
    // subnet's mask, over the MAC link.
    EXPECT_NE(fix.find("MAC > MAC 02-4B-4C-00-00-01"), std::string::npos) << fix;
    EXPECT_NE(fix.find("free address in 192.168.0.0/24 with the net mask 255.255.255.0"),
              std::string::npos)
        << fix;
    EXPECT_NE(fix.find("klvctl net mac:02-4B-4C-00-00-01 --ip ADDRESS --mask 255.255.255.0"),
              std::string::npos)
        << fix;
}

TEST_F(DoctorNetwork, ModuleWithoutSettingsReplyIsJudgedByItsSenderAddress) {
    probe.Results.Answers = {Answer(kMac1, "172.16.1.1", "eth0", "192.168.0.255", std::nullopt)};
    const TDoctorReport r = Run();
    ASSERT_EQ(OfKind(r, "module-outside-subnets").size(), 1u) << Words(r);
    EXPECT_NE(Words(r).find("172.16.1.1"), std::string::npos);
}

TEST_F(DoctorNetwork, TwoModulesForOneAddress) {
    probe.Results.Answers = {
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}}),
        Answer(kMac2, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}})};
    const TDoctorReport r = Run();
    EXPECT_TRUE(r.NeedsAction());
    const auto dup = OfKind(r, "duplicate-ip");
    ASSERT_EQ(dup.size(), 1u) << Words(r);
    EXPECT_EQ(FindingText(IdentityTranslator(), *dup[0]),
              "2 modules answer for the address 192.168.0.20: 02-4B-4C-00-00-01, "
              "02-4B-4C-00-00-02.");
    // The same module answering twice is one module, not a duplicate.
    probe.Results.Answers = {
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}}),
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}})};
    EXPECT_TRUE(OfKind(Run(), "duplicate-ip").empty());
}

TEST_F(DoctorNetwork, ModuleOnOneOfTwoInterfaces) {
    probe.Ifaces.push_back(Eth("eth1", "10.1.0.2", 16, "10.1.255.255"));
    probe.Results.Answers = {Answer(kMac1, "10.1.0.9", "eth1", "10.1.255.255", {{10, 1, 0, 9}})};
    const TDoctorReport r = Run();
    EXPECT_EQ(probe.SeenPlan.Targets.size(), 2u);
    const auto one = OfKind(r, "module-one-interface");
    ASSERT_EQ(one.size(), 1u) << Words(r);
    EXPECT_EQ(FindingText(IdentityTranslator(), *one[0]),
              "MAC 02-4B-4C-00-00-01 answers only through eth1, not through eth0.");
    EXPECT_EQ(one[0]->Level, TFindingLevel::Info);
    // Answering through only one interface is shown at Info level and does not on its own call for
    // action.
    EXPECT_FALSE(r.NeedsAction()) << Words(r);
}

TEST_F(DoctorNetwork, KnownAddressesThatNoLongerAnswer) {
    // The plan must pass the known addresses on to the probe; the probe reports that only .20
    // answered, so .30 becomes the one silent finding.
    options.KnownIps = {"192.168.0.20", "192.168.0.30"};
    probe.Results.Answers = {
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{192, 168, 0, 20}})};
    probe.Results.KnownIpsAnswered = {"192.168.0.20"};
    const TDoctorReport r = Run();
    EXPECT_EQ(probe.SeenPlan.KnownIpsToTry, options.KnownIps);
    const auto silent = OfKind(r, "known-ip-silent");
    ASSERT_EQ(silent.size(), 1u) << Words(r);
    EXPECT_EQ(silent[0]->Subject, "192.168.0.30");
    EXPECT_EQ(OfKind(r, "known-ip-answers").size(), 1u);
    EXPECT_TRUE(r.NeedsAction());
}

TEST_F(DoctorNetwork, NothingAnswersNamesThePortsAndTheFilter) {
    struct TCase {
        std::vector<std::string> Rules;
        bool FilterFinding;
        std::string FixHas;
    };
    // No rules at all, a rule that touches none of the ports, and a rule that drops two of them;
    // only the last earns a filter-drops finding.
    const TCase cases[] = {
        {{}, false, "No packet filter rules could be read here"},
        {{"tcp dport 22 accept"}, false, "do not drop them"},
        {{"udp dport { 65300, 65535 } drop"}, true, "drops them (see above)"},
    };
    for (const auto& c : cases) {
        // Results stays empty, so every pass is a run in which nothing answered.
        probe.Rules = c.Rules;
        const TDoctorReport r = Run();
        const auto none = OfKind(r, "nothing-found");
        ASSERT_EQ(none.size(), 1u) << Words(r);
        const IdentityTranslator tr;
        EXPECT_EQ(FindingText(tr, *none[0]),
                  "No module answered the discovery (UDP port 65535) on 192.168.0.255 (eth0).");
        const std::string fix = FindingFix(tr, *none[0]);
        EXPECT_NE(fix.find("UDP ports 65535 (discovery), 65300 (MAC) and 65100 (IP)"),
                  std::string::npos)
            << fix;
        EXPECT_NE(fix.find(c.FixHas), std::string::npos) << fix;
        EXPECT_EQ(OfKind(r, "filter-drops").size(), c.FilterFinding ? 1u : 0u) << Words(r);
        EXPECT_TRUE(r.NeedsAction());
    }
}

TEST_F(DoctorNetwork, NoInterfaceUpButLoopback) {
    // Only loopback is up, so the plan has no discovery target and the report says no interface is
    // usable.
    probe.Ifaces = {Lo()};
    const TDoctorReport r = Run();
    EXPECT_EQ(OfKind(r, "net-no-interface").size(), 1u) << Words(r);
    EXPECT_TRUE(probe.SeenPlan.Targets.empty());
}

// A loopback address is a subnet of this computer only for a module that
// answered through loopback (a virtual one); through a network it reaches
// nothing.
TEST_F(DoctorNetwork, LoopbackAddressCountsOnlyThroughLoopback) {
    probe.Results.Answers = {
        Answer(kMac1, "192.168.0.20", "eth0", "192.168.0.255", {{127, 0, 0, 2}})};
    EXPECT_EQ(OfKind(Run(), "module-outside-subnets").size(), 1u);
    // With the broadcast address moved to loopback, the same claimed address answering through lo
    // counts as found.
    options.Net.BroadcastAddress = "127.255.255.255";
    probe.Results.Answers = {Answer(kMac1, "127.0.0.1", "lo", "127.255.255.255", {{127, 0, 0, 2}})};
    const TDoctorReport r = Run();
    EXPECT_EQ(OfKind(r, "module-found").size(), 1u) << Words(r);
    EXPECT_FALSE(r.NeedsAction()) << Words(r);
}

// A broadcast address of one's own keeps the whole run inside its network:
// the discovery goes there alone and known addresses outside are not tried.
TEST(DoctorPlan, OwnBroadcastAddressKeepsTheRunInItsNetwork) {
    const std::vector<TNetInterface> ifaces = {Lo(),
                                               Eth("eth0", "192.168.0.7", 24, "192.168.0.255")};
    TDoctorOptions o;
    o.Net.BroadcastAddress = "127.255.255.255";
    o.KnownIps = {"127.0.0.1", "192.168.0.20"};
    const TDoctorPlan plan = MakePlan(ifaces, {}, o);
    EXPECT_EQ(plan.Targets, (std::vector<TDiscoveryTarget>{{"lo", "127.255.255.255"}}));
    EXPECT_EQ(plan.KnownIpsToTry, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(plan.KnownIpsNotTried, std::vector<std::string>{"192.168.0.20"});
    // An address that belongs to no interface: sent there, nothing else tried.
    o.Net.BroadcastAddress = "10.255.255.255";
    const TDoctorPlan other = MakePlan(ifaces, {}, o);
    EXPECT_EQ(other.Targets, (std::vector<TDiscoveryTarget>{{"", "10.255.255.255"}}));
    EXPECT_TRUE(other.KnownIpsToTry.empty());
}

TEST(DoctorPlan, OnlyFreeSerialDevicesGetARead) {
    TSerialDevice free = Dev("/dev/ttyUSB0", 1), held = Dev("/dev/ttyUSB1", 2),
                  phantom = Dev("/dev/ttyS0", 3);
    held.Access = TSerialAccess::InUse;
    phantom.Access = TSerialAccess::NoUart;
    // A device in use or without a UART gets no read; only the one left free is probed.
    const TDoctorPlan plan = MakePlan({}, {free, held, phantom}, {});
    EXPECT_EQ(plan.SerialToProbe, std::vector<std::string>{"/dev/ttyUSB0"});
}

// ------------------------------------------------------------ serial

TDeviceAccessFacts Facts(unsigned mode, unsigned uid, std::vector<unsigned> session,
                         std::vector<unsigned> listed) {
    // The device belongs to user 0 and to group 20, named dialout; `session` is the group list of
    // the running session and `listed` the one on record for the user.
    TDeviceAccessFacts f;
    f.Mode = mode;
    f.OwnerUid = 0;
    f.Gid = 20;
    f.GroupName = "dialout";
    f.Uid = uid;
    f.UserName = uid == 0 ? "root" : "anna";
    f.SessionGroups = std::move(session);
    f.ListedGroups = std::move(listed);
    return f;
}

TEST(DoctorSerialAccess, ModeBitsUserAndGroups) {
    struct TCase {
        const char* What;
        TDeviceAccessFacts F;
        TSerialAccess Expected;
    };
    // 0660 gives the group read and write; being listed but not in the session gives
    // GroupInactive, while 0600 and 0640 leave the group without write, which yields NoGroup
    // whatever the membership.
    const TCase cases[] = {
        {"root passes whatever the mode", Facts(0000, 0, {0}, {0}), TSerialAccess::Free},
        {"in the group this session", Facts(0660, 1000, {1000, 20}, {1000, 20}),
         TSerialAccess::Free},
        {"not in the group", Facts(0660, 1000, {1000}, {1000}), TSerialAccess::NoPermission},
        {"listed, but not in this session", Facts(0660, 1000, {1000}, {1000, 20}),
         TSerialAccess::GroupInactive},
        {"owner only", Facts(0600, 1000, {1000, 20}, {1000, 20}), TSerialAccess::NoGroup},
        {"group without write", Facts(0640, 1000, {1000}, {1000, 20}), TSerialAccess::NoGroup},
        {"everyone", Facts(0666, 1000, {1000}, {1000}), TSerialAccess::Free},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeDeviceAccess(c.F), c.Expected) << c.What;
}

TEST(DoctorSerial, UnreadableDeviceNamesGroupAndFix) {
    TFakeProbe probe;
    probe.Ifaces = {Lo()};
    // Not in the group, so JudgeDeviceAccess gives NoPermission and the fix names the usermod
    // command.
    TSerialDevice d = Dev("/dev/ttyUSB0", 1);
    d.Driver = "ftdi_sio";
    d.UsbIds = "0403:6001";
    d.Facts = Facts(0660, 1000, {1000}, {1000});
    d.Access = JudgeDeviceAccess(d.Facts);
    // Listed but not in this session: the fix is only to log out and in.
    TSerialDevice inactive = Dev("/dev/ttyUSB1", 2);
    inactive.Facts = Facts(0660, 1000, {1000}, {1000, 20});
    inactive.Access = JudgeDeviceAccess(inactive.Facts);
    TSerialDevice held = Dev("/dev/ttyACM0", 3);
    held.Access = TSerialAccess::InUse;
    held.Holder = "minicom (pid 4711)";
    probe.Devices = {d, inactive, held};
    TDoctorOptions o;
    // Keeps the network part of the run on loopback so that the report is about the serial
    // devices.
    o.Net.BroadcastAddress = "127.255.255.255";
    const TDoctorReport r = RunDoctor(probe, o);
    const std::string words = Words(r);
    EXPECT_NE(words.find("ACTION: COM1 (/dev/ttyUSB0): the user anna may not open it (not in the "
                         "group dialout).\n  what to do: Run: sudo usermod -aG dialout anna, then "
                         "log out and in again."),
              std::string::npos)
        << words;
    EXPECT_NE(words.find("COM2 (/dev/ttyUSB1): the user anna is in the group dialout only since "
                         "this session began.\n  what to do: Log out and in again."),
              std::string::npos)
        << words;
    EXPECT_NE(words.find("COM3 (/dev/ttyACM0) is held by minicom (pid 4711).\n  what to do: "
                         "Close minicom (pid 4711), then try again."),
              std::string::npos)
        << words;
    // None of the three devices is free, so the plan reads none of them.
    EXPECT_TRUE(probe.SeenPlan.SerialToProbe.empty());
}

TEST(DoctorSerial, FreeDeviceWithAndWithoutModule) {
    TFakeProbe probe;
    probe.Ifaces = {Lo()};
    probe.Devices = {Dev("/dev/ttyUSB0", 1), Dev("/dev/ttyUSB1", 2)};
    // Only ttyUSB1 (COM2) answers; the silent ttyUSB0 is reported at Info level, because a free
    // port without a module needs no action.
    probe.Results.SerialAnswers = {{"/dev/ttyUSB1", "UL KS-20"}};
    TDoctorOptions o;
    o.Net.BroadcastAddress = "127.255.255.255";
    const TDoctorReport r = RunDoctor(probe, o);
    ASSERT_EQ(OfKind(r, "serial-module").size(), 1u);
    EXPECT_EQ(OfKind(r, "serial-module")[0]->Subject, "COM2");
    ASSERT_EQ(OfKind(r, "serial-silent").size(), 1u);
    EXPECT_EQ(OfKind(r, "serial-silent")[0]->Level, TFindingLevel::Info);
}

// ------------------------------------------------------------ pieces

TEST(DoctorPieces, FilterRulesThatDropThePorts) {
    // Discovery, MAC and IP ports, the same three the nothing-found fix names.
    const std::vector<std::uint16_t> ports = {65535, 65300, 65100};
    struct TCase {
        const char* Rule;
        bool Drops;
    };
    // A port range that covers them, and a reject, both count as dropping; 6553 is not one of the
    // ports, even though "65535" starts with those digits.
    const TCase cases[] = {
        {"udp dport { 65300, 65535 } drop", true},
        {"-A INPUT -p udp -m udp --dport 65000:65535 -j DROP", true},
        {"udp dport 65100 reject", true},
        {"udp dport 65535 accept", false},
        {"tcp dport 22 drop", false},
        {"udp dport 6553 drop", false},
        {"-A INPUT -j DROP", false}, // drops all, but names no port: not shown as the cause
    };
    for (const auto& c : cases)
        EXPECT_EQ(DroppingRules({c.Rule}, ports).size(), c.Drops ? 1u : 0u) << c.Rule;
}

TEST(DoctorPieces, SettingsReply) {
    const std::string good = "C0127000000002255000000000127000000001127000000002";
    const auto r = ParseSettingsReply(good + "\r");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->Dhcp);
    EXPECT_EQ(r->Ip, (std::array<int, 4>{127, 0, 0, 2}));
    EXPECT_EQ(r->NetMask, (std::array<int, 4>{255, 0, 0, 0}));
    // A reply one character short, one with 256 where the good reply has 255, and one with another
    // first letter are all refused.
    EXPECT_FALSE(ParseSettingsReply(good.substr(0, 49)));
    EXPECT_FALSE(ParseSettingsReply("C0127000000002256" + good.substr(17)));
    EXPECT_FALSE(ParseSettingsReply("X" + good.substr(1)));
}

TEST(DoctorPieces, AddressesAndArguments) {
    EXPECT_EQ(ParseIpv4("192.0.2.1"), (std::array<int, 4>{192, 0, 2, 1}));
    // A missing or extra group, a value above 255, trailing space and an empty group are all
    // refused.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "1..2.3"})
        EXPECT_FALSE(ParseIpv4(bad)) << bad;
    EXPECT_TRUE(InSubnet({192, 0, 2, 100}, {192, 0, 2, 1}, 25));
    EXPECT_FALSE(InSubnet({192, 0, 2, 200}, {192, 0, 2, 1}, 25));
    // An argument holding "%1" is taken as it stands.
    EXPECT_EQ(FillArgs("%1 and %2", {"50%1", "x"}), "50%1 and x");
    // A placeholder without an argument stays in the text unchanged.
    EXPECT_EQ(FillArgs("%3 stays", {"a"}), "%3 stays");
}

} // namespace
} // namespace klv
