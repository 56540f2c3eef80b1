// Ten quick moves of a server among 10,000, and then the close, as the window's thread sees
// them: how long it is held in all ("gui_ms"), the longest single hold ("longest_stall_ms"),
// and the close until both files are on the disk ("close_ms"). BM_TenMoves hands each save to
// the writer; BM_TenMovesWaitingForTheDisk waits for each one as every save did before the
// writer. Run it once more with every fsync made slow (scripts/bench.sh preloads SlowFsync) to
// see a slow disk. The store must hold all ten moves afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "BenchServers.h"
#include "console/Console.h"
#include "store/Rc4Crypt.h"

namespace vardex {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void TenMoves(benchmark::State& state, bool waitForTheDisk) {
    constexpr int kServers = 10000;
    double gui = 0;
    double longest = 0;
    double close = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::StoreFolder folder(kServers);
        auto console = std::make_unique<Console>(folder.path(), folder.path(), ConsoleServices());
        console->SetUp();
        console->SelectionChanged({4999});
        state.ResumeTiming();

        const auto start = Clock::now();
        for (int move = 0; move < 10; ++move) {
            const auto before = Clock::now();
            console->MoveDown();
            if (waitForTheDisk) {
                console->FlushSaves();
            }
            longest = std::max(longest, Ms(Clock::now() - before));
        }
        gui = Ms(Clock::now() - start);
        const auto closing = Clock::now();
        console->Close();
        console.reset();
        close = Ms(Clock::now() - closing);

        state.PauseTiming();
        // The server that was at 5,000 stands at 5,010 now.
        const std::string text =
            Rc4Crypt(ReadWholeFile(JoinPath(folder.path(), "ms.ini")).value_or(""), kStoreKey);
        size_t line = 0;
        for (int skip = 1; skip < 5010; ++skip) {
            line = text.find("\r\n", line) + 2;
        }
        if (text.compare(line, 12, "127.0.19.136") != 0) {
            state.SkipWithError("the store does not hold the ten moves");
        }
        state.ResumeTiming();
    }
    state.counters["gui_ms"] = gui;
    state.counters["longest_stall_ms"] = longest;
    state.counters["close_ms"] = close;
}

void BM_TenMoves(benchmark::State& state) {
    TenMoves(state, false);
}
BENCHMARK(BM_TenMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenMovesWaitingForTheDisk(benchmark::State& state) {
    TenMoves(state, true);
}
BENCHMARK(BM_TenMovesWaitingForTheDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vardex
