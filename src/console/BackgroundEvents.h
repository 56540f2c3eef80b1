// What other threads hand to the window's thread: probe answers, finished saves and client
// starts, failed clients. Posting wakes the window's thread once until it takes the events.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "SaveWriter.h"
#include "platform/ClientStarter.h"
#include "platform/Prober.h"

namespace vardex {

struct ProbeResult {
    uint64_t batch = 0;
    size_t target = 0;
    ProbeAnswer answer;
};

struct ProbesDone {
    uint64_t batch = 0;
};

struct LaunchDone {
    ClientStartResult result;
    uint64_t tag = 0;
    bool fromConnect = false;  // the connect button waits for it
};

using BackgroundEvent = std::variant<ProbeResult, ProbesDone, SaveFailure, LaunchDone, ClientEvent>;

class BackgroundEvents {
public:
    explicit BackgroundEvents(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Any thread.
    void Post(BackgroundEvent event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
        if (!woken_ && wake_) {
            woken_ = true;
            wake_();
        }
    }

    std::vector<BackgroundEvent> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = false;
        return std::exchange(events_, {});
    }

    // The window is going: later events wake nobody.
    void Detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_ = nullptr;
    }

private:
    std::mutex mutex_;
    std::function<void()> wake_;
    std::vector<BackgroundEvent> events_;
    bool woken_ = false;
};

}  // namespace vardex
