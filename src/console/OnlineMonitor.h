// The online monitor: when a pass starts, what it probes, and where each answer goes. A pass
// probes copies of the servers the list shows; an answer goes to the record that was probed
// while the table still holds it at that index, and nowhere else. Passes never pile up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Prober.h"

namespace vardex {

class BackgroundEvents;
class ServerList;
class ServerTable;
struct ProbeResult;
struct ProbesDone;

class OnlineMonitor {
public:
    static constexpr int kTimeoutMs = 2000;
    static constexpr int kPeriodMs = 120000;
    static constexpr int kPeriodAfterDeleteMs = 3000;

    // Without a prober nothing is probed.
    OnlineMonitor(Prober* prober, std::shared_ptr<BackgroundEvents> events);
    // Ends the probes in flight without waiting for them.
    ~OnlineMonitor();
    OnlineMonitor(const OnlineMonitor&) = delete;
    OnlineMonitor& operator=(const OnlineMonitor&) = delete;

    // A pass over the records the list shows now; false while one runs.
    bool StartPass(const ServerTable& table, const ServerList& list);
    bool PassRunning() const { return pass_ != 0; }

    // Probes these records at once, beside a pass; with unpingedOnly, only those that have no
    // answer yet and no probe on its way.
    void ProbeRecords(const ServerTable& table, const std::vector<int>& recordIndices,
                      bool unpingedOnly);

    // True when the answer reached its record.
    bool Apply(const ProbeResult& result, ServerTable& table);
    void Finished(const ProbesDone& done);

    // Any probe still on its way ends; answers that arrive later are dropped.
    void Stop();

private:
    struct Target {
        int recordIndex;
        uint64_t serial;
        bool answered;
    };
    void Send(const ServerTable& table, std::vector<Target> targets, bool pass);
    void Forget(Target& target);

    Prober* prober_;
    std::shared_ptr<BackgroundEvents> events_;
    std::map<uint64_t, std::vector<Target>> batches_;
    std::unordered_map<uint64_t, int> probing_;  // serial -> probes on their way
    uint64_t nextBatch_ = 1;
    uint64_t pass_ = 0;  // the batch of the pass that runs, 0 for none
    bool stopped_ = false;
};

}  // namespace vardex
