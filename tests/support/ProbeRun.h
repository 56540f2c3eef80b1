// For the probe_batch helpers: batches run one after the other on a prober, perhaps cancelled
// from another thread meanwhile, and what the handlers were called with, as lines
// "answer <batch> <target> <ms> <by port> <elapsed ms>" and "done <batch> <elapsed ms>".
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Prober.h"

namespace vardex::testing {

struct ProbeRun {
    std::vector<std::string> lines;  // in the order the handlers were called
    long long cancelMs = -1;         // how long Cancel took
    int afterCancel = 0;             // handlers called after Cancel had returned
};

// Ends with the prober destroyed; with cancelAfterMs, a little after the cancel, so that a
// handler that should not run any more has time to show itself.
inline ProbeRun RunBatches(std::unique_ptr<Prober> prober, const std::vector<ProbeTarget>& targets,
                           int timeoutMs, int repeat, int cancelAfterMs) {
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    ProbeRun run;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> done(static_cast<size_t>(repeat));
    std::atomic<bool> cancelReturned{false};
    std::thread canceller;
    if (cancelAfterMs >= 0) {
        canceller = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
            const Clock::time_point start = Clock::now();
            prober->Cancel();
            std::lock_guard<std::mutex> lock(mutex);
            run.cancelMs = msSince(start);
            cancelReturned.store(true);
            changed.notify_all();
        });
    }
    const auto note = [&](std::string line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (cancelReturned.load()) {
            ++run.afterCancel;
        }
        run.lines.push_back(std::move(line));
    };
    for (int batch = 0; batch < repeat; ++batch) {
        const Clock::time_point start = Clock::now();
        const std::string name = std::to_string(batch);
        prober->Probe(
            targets, timeoutMs,
            [&, name, start](size_t target, const ProbeAnswer& answer) {
                note("answer " + name + " " + std::to_string(target) + " " +
                     std::to_string(answer.milliseconds) + " " + (answer.byPort ? "1" : "0") + " " +
                     std::to_string(msSince(start)));
            },
            [&, name, start, batch] {
                note("done " + name + " " + std::to_string(msSince(start)));
                std::lock_guard<std::mutex> lock(mutex);
                done[static_cast<size_t>(batch)] = true;
                changed.notify_all();
            });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock,
                     [&] { return done[static_cast<size_t>(batch)] || cancelReturned.load(); });
        if (cancelReturned.load()) {
            break;
        }
    }
    if (canceller.joinable()) {
        canceller.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    prober.reset();
    std::lock_guard<std::mutex> lock(mutex);
    return run;
}

inline void PrintRun(const ProbeRun& run, bool cancelled) {
    for (const std::string& line : run.lines) {
        std::printf("%s\n", line.c_str());
    }
    if (cancelled) {
        std::printf("cancel %lld\nafter-cancel %d\n", run.cancelMs, run.afterCancel);
    }
}

// The port texts of the targets name the helper's listening port as LISTEN, a closed one as
// CLOSED.
inline void NamePorts(std::vector<ProbeTarget>& targets, const std::string& listening,
                      const std::string& closed) {
    for (ProbeTarget& target : targets) {
        for (const auto& [placeholder, port] :
             {std::pair{"LISTEN", &listening}, std::pair{"CLOSED", &closed}}) {
            const std::string what = placeholder;
            for (size_t at = target.port.find(what); at != std::string::npos;
                 at = target.port.find(what, at + port->size())) {
                target.port.replace(at, what.size(), *port);
            }
        }
    }
}

}  // namespace vardex::testing
