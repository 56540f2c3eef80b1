// Loading and saving the store at 1,000, 10,000 and 100,000 servers: the text work alone, and
// the whole way from and to ms.ini on this machine's disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchServers.h"
#include "store/ProgramState.h"
#include "store/Rc4Crypt.h"
#include "store/StoreFormat.h"

namespace vardex {
namespace {

// From file bytes to table and settings, as at start.
void BM_LoadStore(benchmark::State& state) {
    ServerTable source;
    bench::FillTable(source, static_cast<int>(state.range(0)));
    const std::string file = Rc4Crypt(BuildStorePlaintext(source, WindowSettings{}, ""), kStoreKey);
    for (auto _ : state) {
        ServerTable table;
        const std::string bytes = Rc4Crypt(file, kStoreKey);
        benchmark::DoNotOptimize(StartupPasswordIn(bytes));
        benchmark::DoNotOptimize(ApplyStore(bytes, table));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_LoadStore)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// From table to enciphered bytes; the atomic write itself is the disk's business.
void BM_SaveStore(benchmark::State& state) {
    ServerTable table;
    bench::FillTable(table, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Rc4Crypt(BuildStorePlaintext(table, WindowSettings{}, ""), kStoreKey));
    }
}
BENCHMARK(BM_SaveStore)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A run directory of its own, holding the store of the benchmark's size.
class StoreFolder {
public:
    explicit StoreFolder(int servers) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vardex-bench-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
        ProgramState state(path_);
        bench::FillTable(state.table, servers);
        state.SaveStore(WindowSettings{});
    }
    ~StoreFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Reading ms.ini, deciphering it and filling the table, as a start does.
void BM_LoadStoreFile(benchmark::State& state) {
    const StoreFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ProgramState program(folder.Path());
        program.LoadStoreAtStart();
        benchmark::DoNotOptimize(ApplyStore(program.store.StoreBytes(), program.table));
    }
}
BENCHMARK(BM_LoadStoreFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A save as the program makes it after a change: build, encipher, write beside, fsync, rename.
void BM_SaveStoreFile(benchmark::State& state) {
    const StoreFolder folder(static_cast<int>(state.range(0)));
    ProgramState program(folder.Path());
    program.LoadStoreAtStart();
    ApplyStore(program.store.StoreBytes(), program.table);
    program.SaveStore(WindowSettings{});  // the run's first save also writes the backup
    for (auto _ : state) {
        if (!program.SaveStore(WindowSettings{}).ok()) {
            state.SkipWithError("the store could not be saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveStoreFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vardex
