// The whole doctor run, as `klvctl doctor` as a process of its own: two
// network interfaces, four serial devices and twenty virtual modules, inside
// network namespaces of its own (veth pairs, 192.0.2.0/24, no interface
// that leads out). Goal: at most the discovery window plus 1 s.
//
//   bench_doctor [--runs N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times each run of klvctl doctor inside the near namespace, in
// milliseconds, one number a line.
const char kScript[] = R"SH(set -e
D=$1; SIM=$2; CTL=$3; RUNS=$4
P="--discovery-port 41535 --mac-port 41300 --ip-port 41100"
ip link set lo up
unshare -n sleep 600 & A=$!
unshare -n sleep 600 & B=$!
PIDS="$A $B"
trap 'kill $PIDS 2>/dev/null || true' EXIT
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
nsenter -t $A -n $SIM --net-modules 20 --bind 192.0.2.2 $P > $D/sim.log 2>&1 &
PIDS="$PIDS $!"
COM=""
for n in 1 2 3 4; do
  $SIM --serial --net-modules 0 --pty-link $D/tty$n > $D/serial$n.log 2>&1 &
  PIDS="$PIDS $!"
  COM="$COM --com $n=$D/tty$n"
done
for i in $(seq 50); do
  $SIM --client discover:192.0.2.63:41535 --client-wait 200 > /dev/null 2>&1 &&
  [ -e $D/tty4 ] && break
  sleep 0.1
done
for r in $(seq $RUNS); do
  sleep 1
  t0=$(date +%s%N)
  $CTL $P $COM doctor --json > $D/run.json || true
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
done
)SH";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    // Stops one short of argc, so a trailing "--runs" with no value is ignored. The last "--runs"
    // wins, and a non-numeric value gives 0 from atoi, which is raised to 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, atoi(argv[i + 1]));
    // The temporary directory holds the script, the simulator logs, the tty links and run.json,
    // and it is removed when dir is destroyed.
    QTemporaryDir dir;
    QFile script(dir.filePath("bench.sh"));
    if (!dir.isValid() || !script.open(QIODevice::WriteOnly))
        return 1;
    script.write(kScript);
    script.close();
    QProcess p;
    // "unshare -n" runs the script in a network namespace of its own, which holds v0 and v1. The
    // arguments become the script's D, SIM, CTL and RUNS in that order.
    p.start("unshare", {"-n", "sh", script.fileName(), dir.path(), KLVSIM_PATH, KLVCTL_PATH,
                        QString::number(runs)});
    // Because of "set -e", any failing setup step ends the script with a non-zero code. The doctor
    // runs end in "|| true", so a failing klvctl does not count.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_doctor: the namespaces could not be made: %s\n",
                     p.readAllStandardError().constData());
        return 1;
    }
    std::vector<int> ms;
    // The script echoes one millisecond figure per run. The final newline leaves an empty last
    // piece, and that piece is skipped here.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            ms.push_back(line.trimmed().toInt());
    // Every run overwrites run.json, so these counts describe only the last run.
    QFile last(dir.filePath("run.json"));
    last.open(QIODevice::ReadOnly);
    const QByteArray json = last.readAll();
    // Plain substring counts on the raw text, so they only match the compact form with no space
    // after the colon.
    const int answers = static_cast<int>(json.count("\"answeredFrom\""));
    const int serial = static_cast<int>(json.count("\"kind\":\"serial-module\""));
    // After sorting, front is the minimum and back the maximum. ms[size/2] is the upper middle for
    // an even count, for example index 2 of 4 runs.
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return 1;
    std::printf("klvctl doctor, 2 interfaces, 4 serial devices, 20 virtual modules (%d runs)\n",
                static_cast<int>(ms.size()));
    std::printf("  last run: %d discovery answers, %d serial modules answered\n", answers, serial);
    std::printf("  wall time: median %d ms, min %d ms, max %d ms\n", ms[ms.size() / 2], ms.front(),
                ms.back());
    // The goal is checked against the slowest run rather than the median, so a single slow run
    // marks it as not met.
    std::printf("  goal: at most the discovery window (3000 ms) plus 1000 ms = 4000 ms: %s\n",
                ms.back() <= 4000 ? "met" : "NOT met");
    return 0;
}
