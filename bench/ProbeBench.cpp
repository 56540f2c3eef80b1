// A pass of the system prober, time-out 2000 ms, inside a network namespace of its own: over
// 1,000 servers where nothing answers, neither the ping nor the port (addresses routed to an
// interface that drops everything), and over 10,000 loopback servers that answer the ping.
// "/window" is the echo requests (and connections) in flight at most; "/descriptors" the limit of
// open descriptors during the pass, 0 for the process's own. The counters say how the servers
// were found.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "NetworkNamespace_posix.h"
#include "platform/Prober.h"

namespace vardex {
namespace {

std::string namespaceRefusal;

// This process, still with one thread, goes into a user and network namespace of its own, where
// it may set the network up as it pleases.
void EnterNetworkNamespace() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        namespaceRefusal = std::string("unshare: ") + std::strerror(errno);
        return;
    }
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    testing::RequireFreshNamespace();
    testing::BringLoopbackUp();
    testing::WriteSysctl("ipv4/ping_group_range", "0 0");
    testing::MakeSilentNetwork();
}

std::vector<ProbeTarget> SilentServers(int count) {
    std::vector<ProbeTarget> targets;
    for (int i = 0; i < count; ++i) {
        targets.push_back(
            {"10.200." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250), "3389"});
    }
    return targets;
}

std::vector<ProbeTarget> LoopbackServers(int count) {
    std::vector<ProbeTarget> targets;
    for (int i = 1; i <= count; ++i) {
        targets.push_back(
            {"127.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), "3389"});
    }
    return targets;
}

void BM_ProbePass(benchmark::State& state, std::vector<ProbeTarget> targets) {
    if (!namespaceRefusal.empty()) {
        state.SkipWithError(namespaceRefusal.c_str());
        return;
    }
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    if (state.range(1) != 0) {
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(state.range(1));
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    auto prober = MakeSystemProber(PingMeans::Automatic, static_cast<size_t>(state.range(0)));
    std::mutex mutex;
    std::condition_variable finished;
    int64_t byPing = 0;
    int64_t byPort = 0;
    int64_t none = 0;
    for (auto _ : state) {
        bool done = false;
        prober->Probe(
            targets, 2000,
            [&](size_t, const ProbeAnswer& answer) {
                std::lock_guard<std::mutex> lock(mutex);
                ++(answer.milliseconds < 0 ? none : answer.byPort ? byPort : byPing);
            },
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                done = true;
                finished.notify_all();
            });
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done; });
    }
    prober.reset();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    const auto perPass = benchmark::Counter::kAvgIterations;
    state.counters["by_ping"] = benchmark::Counter(static_cast<double>(byPing), perPass);
    state.counters["by_port"] = benchmark::Counter(static_cast<double>(byPort), perPass);
    state.counters["no_answer"] = benchmark::Counter(static_cast<double>(none), perPass);
}

BENCHMARK_CAPTURE(BM_ProbePass, silent, SilentServers(1000))
    ->ArgNames({"window", "descriptors"})
    ->Args({kProbeWindow, 0})
    ->Args({kProbeWindow, 1024})
    ->Args({512, 0})
    ->Args({256, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProbePass, answering, LoopbackServers(10000))
    ->ArgNames({"window", "descriptors"})
    ->Args({kProbeWindow, 0})
    ->Args({256, 0})
    ->Args({64, 0})
    ->Args({16, 0})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vardex

int main(int argc, char** argv) {
    vardex::EnterNetworkNamespace();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
