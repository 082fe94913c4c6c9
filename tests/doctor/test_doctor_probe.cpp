// The doctor's probe of this machine: pseudo-terminals held by a process or
// with their permissions taken away, and `klvctl doctor` end to end inside
// network namespaces the test makes itself (veth pairs between them,
// addresses from 192.0.2.0/24 only, no interface that leads out, klvsim on
// the far side).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doctor/qt_doctor_probe.h"

namespace klv {
namespace {

// A pseudo-terminal whose slave side stands in for a serial device.
struct TPty {
    int Master = -1, Slave = -1;
    std::string Path;
    TPty() {
        char name[256] = {};
        if (::openpty(&Master, &Slave, name, nullptr, nullptr) == 0)
            Path = name;
    }
    ~TPty() {
        if (Slave >= 0)
            ::close(Slave);
        if (Master >= 0)
            ::close(Master);
    }
};

TSerialDevice Examine(const std::string& device) {
    ComPortMap map;
    map.Set(7, device);
    QtDoctorProbe probe(map);
    const auto devices = probe.SerialDevices();
    EXPECT_EQ(devices.size(), 1u);
    return devices.empty() ? TSerialDevice{} : devices.front();
}

TEST(DoctorProbe, PortHeldByAProcessNamesIt) {
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    ASSERT_EQ(::flock(pty.Slave, LOCK_EX | LOCK_NB), 0);
    const TSerialDevice d = Examine(pty.Path);
    EXPECT_EQ(d.Access, TSerialAccess::InUse);
    EXPECT_EQ(d.ComNumber, 7);
    // This test holds it: its name and pid are named.
    EXPECT_NE(d.Holder.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << d.Holder;
    ::flock(pty.Slave, LOCK_UN);
    EXPECT_EQ(Examine(pty.Path).Access, TSerialAccess::Free);
}

// With every permission taken away, a user other than root may not open the
// device, and no group would help. Root opens it all the same: the doctor
// then rightly reports it free (tests run as root in CI, where this is the
// case shown; the reasoning for other users is tested on data, and below
// through klvctl run as another user).
TEST(DoctorProbe, PseudoTerminalWithoutPermissions) {
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    ASSERT_EQ(::chmod(pty.Path.c_str(), 0), 0);
    const TSerialDevice d = Examine(pty.Path);
    EXPECT_EQ(d.Facts.Mode, 0u);
    EXPECT_EQ(d.Facts.Uid, ::geteuid());
    if (::geteuid() == 0)
        EXPECT_EQ(d.Access, TSerialAccess::Free) << "root passes every permission check";
    else
        EXPECT_EQ(d.Access, TSerialAccess::NoGroup);
}

// The filter tools are read while the probes wait; one still busy when the
// window ends is not waited for.
TEST(DoctorProbe, FilterRulesAreReadFromTheToolsThatAnswerInTime) {
    QtDoctorProbe probe{ComPortMap()};
    probe.FilterCommands = {{"sh", "-c", "echo 'udp dport 41535 drop'; echo ''"},
                            {"sh", "-c", "sleep 5; echo 'late rule'"},
                            {"no-such-filter-tool"}};
    TDoctorPlan plan;
    plan.WindowMs = 500;
    probe.Probe(plan);
    EXPECT_EQ(probe.FilterRules(), std::vector<std::string>{"udp dport 41535 drop"});
}

bool CanRun(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonArray Findings(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object().value("findings").toArray();
}

std::vector<QJsonObject> OfKind(const QJsonArray& findings, const QString& kind) {
    std::vector<QJsonObject> out;
    for (const auto& f : findings)
        if (f.toObject().value("kind").toString() == kind)
            out.push_back(f.toObject());
    return out;
}

// klvctl doctor as the user nobody, on a pseudo-terminal of the group
// dialout with mode 0660: the real permission check, names group and fix.
TEST(DoctorProbe, UnreadableDeviceForAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run klvctl as another user";
    if (!CanRun("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "true"}))
        GTEST_SKIP() << "setpriv cannot change the user here";
    const group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout on this machine";
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    ASSERT_EQ(::chown(pty.Path.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(pty.Path.c_str(), 0660), 0);
    QProcess p;
    p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", KLVCTL_PATH,
                        "--broadcast", "127.255.255.255", "--discovery-port", "1", "--com",
                        "4=" + QString::fromStdString(pty.Path), "doctor", "--json"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const auto found = OfKind(Findings(p.readAllStandardOutput()), "serial-no-permission");
    ASSERT_EQ(found.size(), 1u) << p.readAllStandardError().toStdString();
    const QString text = found[0].value("text").toString();
    EXPECT_TRUE(text.startsWith("COM4 (" + QString::fromStdString(pty.Path) + ")"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("the user nobody may not open it (not in the group dialout)"))
        << text.toStdString();
    EXPECT_EQ(found[0].value("fix").toString(),
              "Run: sudo usermod -aG dialout nobody, then log out and in again.");
}

// ------------------------------------------------------------ namespaces

// Two interfaces on this side (v0 192.0.2.1/26, v1 192.0.2.65/26), each a
// veth pair into a namespace of its own; klvsim with two Ethernet modules
// behind v0 at 192.0.2.2, nothing behind v1. Module 1 has its address in
// v0's subnet; module 2 keeps klvsim's default 127.0.0.2, another subnet.
// Then module 2 is given module 1's address over the MAC link.
const char kScript[] = R"SH(set -e
D=$1; SIM=$2; CTL=$3
P="--discovery-port 41535 --mac-port 41300 --ip-port 41100"
ip link set lo up
unshare -n sleep 600 & A=$!
unshare -n sleep 600 & B=$!
S=
trap 'kill $S $A $B 2>/dev/null || true' EXIT
for i in $(seq 50); do
  [ "$(readlink /proc/$A/ns/net)" != "$(readlink /proc/$$/ns/net)" ] &&
  [ "$(readlink /proc/$B/ns/net)" != "$(readlink /proc/$$/ns/net)" ] && break
  sleep 0.1
done
ip link add name v0 type veth peer name a0 netns $A
ip link add name v1 type veth peer name b0 netns $B
ip addr add 192.0.2.1/26 dev v0; ip link set v0 up
ip addr add 192.0.2.65/26 dev v1; ip link set v1 up
nsenter -t $A -n sh -c 'ip link set lo up; ip addr add 192.0.2.2/26 dev a0; ip link set a0 up'
nsenter -t $B -n sh -c 'ip link set lo up; ip addr add 192.0.2.66/26 dev b0; ip link set b0 up'
printf 'ip = 192.0.2.2\nnetmask = 255.255.255.192\n' > $D/m1.txt
nsenter -t $A -n $SIM --net-modules 2 --bind 192.0.2.2 --net-state $D/m1.txt $P > $D/sim.log 2>&1 &
S=$!
for i in $(seq 50); do
  $SIM --client discover:192.0.2.63:41535 --client-wait 200 > /dev/null 2>&1 && break
  sleep 0.1
done
set +e
$CTL $P doctor --json --known-ip 192.0.2.2 --known-ip 192.0.2.3 > $D/first.json; echo $? > $D/first.rc
$CTL $P --broadcast 192.0.2.63 net mac:02-4B-4C-00-00-02 --ip 192.0.2.2 --mask 255.255.255.192 > $D/net.log 2>&1
$CTL $P doctor --json > $D/second.json; echo $? > $D/second.rc
)SH";

TEST(DoctorNamespaces, SubnetsInterfacesAndDuplicateAddress) {
    if (!CanRun("unshare",
                {"-n", "ip", "link", "add", "name", "t0", "type", "veth", "peer", "name", "t1"}))
        GTEST_SKIP() << "this machine cannot make network namespaces with veth pairs";
    if (!CanRun("nsenter", {"--version"}))
        GTEST_SKIP() << "nsenter is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("net.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kScript);
    }
    QProcess p;
    p.start("unshare", {"-n", "sh", script, dir.path(), KLVSIM_PATH, KLVCTL_PATH});
    ASSERT_TRUE(p.waitForFinished(90000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    auto read = [&](const char* name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray first = read("first.json");
    const QJsonObject report = QJsonDocument::fromJson(first).object();
    ASSERT_FALSE(report.isEmpty()) << first.toStdString() << read("sim.log").toStdString();
    EXPECT_EQ(read("first.rc").trimmed(), "1");
    // The discovery went to each interface's own broadcast address.
    QStringList targets;
    for (const auto& t : report.value("discovery").toObject().value("targets").toArray())
        targets << t.toObject().value("interface").toString() + " " +
                       t.toObject().value("broadcast").toString();
    targets.sort();
    EXPECT_EQ(targets, QStringList({"v0 192.0.2.63", "v1 192.0.2.127"}));

    const QJsonArray f1 = report.value("findings").toArray();
    const auto found = OfKind(f1, "module-found");
    ASSERT_EQ(found.size(), 1u) << first.toStdString();
    EXPECT_EQ(found[0].value("subject").toString(), "MAC 02-4B-4C-00-00-01");
    const auto outside = OfKind(f1, "module-outside-subnets");
    ASSERT_EQ(outside.size(), 1u) << first.toStdString();
    EXPECT_EQ(outside[0].value("subject").toString(), "MAC 02-4B-4C-00-00-02");
    EXPECT_TRUE(outside[0].value("fix").toString().contains(
        "free address in 192.0.2.0/26 with the net mask 255.255.255.192"))
        << outside[0].value("fix").toString().toStdString();
    // Both modules answer through v0 only.
    EXPECT_EQ(OfKind(f1, "module-one-interface").size(), 2u);
    for (const auto& f : OfKind(f1, "module-one-interface"))
        EXPECT_TRUE(f.value("text").toString().endsWith("only through v0, not through v1."));
    const auto silent = OfKind(f1, "known-ip-silent");
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_EQ(silent[0].value("subject").toString(), "192.0.2.3");
    EXPECT_EQ(OfKind(f1, "known-ip-answers").size(), 1u);

    const QByteArray second = read("second.json");
    const auto dup = OfKind(Findings(second), "duplicate-ip");
    ASSERT_EQ(dup.size(), 1u) << second.toStdString() << read("net.log").toStdString();
    EXPECT_EQ(dup[0].value("text").toString(),
              "2 modules answer for the address 192.0.2.2: 02-4B-4C-00-00-01, "
              "02-4B-4C-00-00-02.");
    EXPECT_TRUE(OfKind(Findings(second), "module-outside-subnets").empty());
    EXPECT_EQ(read("second.rc").trimmed(), "1");
}

} // namespace
} // namespace klv

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
