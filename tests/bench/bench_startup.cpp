// Start-up of klvset as a ratio to a bare Qt Widgets program.
//
// Both are started as whole processes, side by side and in turn (klvset,
// bare, klvset, bare, ...), offscreen (QT_QPA_PLATFORM=offscreen), each time
// from fork to the end of the process:
//
//   A  klvset --benchmark-startup --no-splash, in a fresh empty data folder,
//      with the loopback broadcast address and free loopback ports: the
//      start-up (windows, stores, COM probe, first paint of the main window)
//      and the close that saves the stores, without the MAC discovery;
//   B  bare_window: one empty QMainWindow shown, one processEvents, quit.
//
// Printed: median, min and max of the wall time and of the processor time
// (user + system of the finished child) for each, and the ratio A/B, as the
// median of the pair-by-pair ratios (a drift of the machine's speed during
// the run moves both members of a pair) and as the ratio of the medians.
// Goal: wall ratio at most 1.5.
//
//   bench_startup [--runs N] [--klvset PATH] [--bare PATH] [--keep-going]
//
// Standard C++ and POSIX only: no Qt in this process, so that nothing of it
// competes with the children.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

// A UDP port on loopback that nothing listens on right now.
std::string FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return std::to_string(port);
}

// The environment of the children: the caller's, offscreen, and nothing that
// would add COM entries or network settings to klvset's start.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "QT_QPA_PLATFORM" || name == "KLV_BROADCAST" || name == "KLV_MAC_PORT" ||
            name == "KLV_IP_PORT" || name == "KLV_DISCOVERY_PORT" || name == "KLV_COM_MAP")
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

struct RunFigure {
    double WallMs = 0;
    double CpuMs = 0;
};

// Runs one program to its end, its output thrown away; nullopt when it could
// not be started or did not end with status 0.
std::optional<RunFigure> RunOnce(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const double start = MonotonicMs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", args[0], std::strerror(rc));
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double wall = MonotonicMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: %s ended with status %d\n", args[0], status);
        return std::nullopt;
    }
    return RunFigure{wall, Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

std::optional<RunFigure> RunKlvset(const std::string& klvset, const std::vector<std::string>& env) {
    // A fresh, empty data folder for every start: a first start, which
    // creates the stores, as on a new machine.
    std::string pattern = (std::filesystem::temp_directory_path() / "klv-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench_startup: mkdtemp");
        return std::nullopt;
    }
    auto figure = RunOnce({klvset, "--benchmark-startup", "--no-splash", "--data-dir", pattern,
                           "--broadcast", "127.255.255.255", "--discovery-port", FreeLoopbackPort(),
                           "--mac-port", FreeLoopbackPort(), "--ip-port", FreeLoopbackPort()},
                          env);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return figure;
}

struct Spread {
    double Median = 0, Min = 0, Max = 0;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void Print(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = Of(v);
    std::printf("  %-34s median %8.2f%s  min %8.2f%s  max %8.2f%s\n", what, s.Median, unit, s.Min,
                unit, s.Max, unit);
}

} // namespace

int main(int argc, char** argv) {
    std::string klvset = KLVSET_PATH;
    std::string bare = BARE_WINDOW_PATH;
    int runs = 21;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--klvset" && i + 1 < argc)
            klvset = argv[++i];
        else if (a == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--klvset PATH] [--bare PATH]\n");
            return 2;
        }
    }
    const std::vector<std::string> env = ChildEnvironment();

    // One start of each that is not counted: it fills the disk cache.
    if (!RunKlvset(klvset, env) || !RunOnce({bare}, env))
        return 1;

    std::vector<double> aWall, aCpu, bWall, bCpu, wallRatio, cpuRatio;
    for (int i = 0; i < runs; ++i) {
        const auto a = RunKlvset(klvset, env);
        const auto b = RunOnce({bare}, env);
        if (!a || !b)
            return 1;
        aWall.push_back(a->WallMs);
        aCpu.push_back(a->CpuMs);
        bWall.push_back(b->WallMs);
        bCpu.push_back(b->CpuMs);
        wallRatio.push_back(a->WallMs / b->WallMs);
        cpuRatio.push_back(a->CpuMs / std::max(b->CpuMs, 0.001));
    }

    std::printf("start-up as whole processes, offscreen, %d runs each, in turn\n", runs);
    std::printf("A = %s --benchmark-startup --no-splash (fresh data folder, loopback)\n",
                klvset.c_str());
    std::printf("B = %s (one empty QMainWindow shown, processEvents, quit)\n", bare.c_str());
    Print("A wall", aWall, " ms");
    Print("B wall", bWall, " ms");
    Print("A processor (user+sys)", aCpu, " ms");
    Print("B processor (user+sys)", bCpu, " ms");
    Print("A/B wall, pair by pair", wallRatio, "x ");
    Print("A/B processor, pair by pair", cpuRatio, "x ");
    std::printf("  ratio of the medians: wall %.2fx, processor %.2fx (goal: wall at most 1.5x)\n",
                Of(aWall).Median / Of(bWall).Median, Of(aCpu).Median / Of(bCpu).Median);
    return 0;
}
