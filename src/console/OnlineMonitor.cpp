/*
 * Probes whether servers are online, off the window's thread, and applies the answers on it.
 * StartPass sends one pass over every row of the list, and only one pass runs at a time;
 * ProbeRecords sends chosen records. Send copies each record's address and port, files the targets
 * under a batch number and counts probes in flight per serial. Answers and each batch's end return
 * through BackgroundEvents to Apply and Finished. Stop cancels the prober and forgets every batch,
 * so answers arriving later are ignored.
 */
#include "OnlineMonitor.h"

#include <utility>

#include "BackgroundEvents.h"
#include "ServerList.h"
#include "store/ServerTable.h"

namespace vardex {

OnlineMonitor::OnlineMonitor(Prober* prober, std::shared_ptr<BackgroundEvents> events)
    : prober_(prober), events_(std::move(events)) {}

OnlineMonitor::~OnlineMonitor() {
    Stop();
}

void OnlineMonitor::Stop() {
    // The prober is cancelled only on the first Stop; a later Stop, the destructor's included,
    // only clears again.
    if (prober_ && !stopped_) {
        prober_->Cancel();
    }
    stopped_ = true;
    batches_.clear();
    probing_.clear();
    // A pass_ of 0 means no pass is running.
    pass_ = 0;
}

bool OnlineMonitor::StartPass(const ServerTable& table, const ServerList& list) {
    // Gives false and sends nothing while a pass runs, with no prober, or after Stop.
    if (pass_ != 0 || !prober_ || stopped_) {
        return false;
    }
    std::vector<Target> targets;
    targets.reserve(static_cast<size_t>(list.Count()));
    for (int row = 0; row < list.Count(); ++row) {
        targets.push_back({list.RecordIndexAt(row), 0, false});
    }
    Send(table, std::move(targets), true);
    return true;
}

void OnlineMonitor::ProbeRecords(const ServerTable& table, const std::vector<int>& recordIndices,
                                 bool unpingedOnly) {
    if (!prober_ || stopped_) {
        return;
    }
    std::vector<Target> targets;
    for (const int index : recordIndices) {
        bool wanted = true;
        table.Visit(index, [&](const ServerRecord& r) {
            // With unpingedOnly, skips records already probed or whose serial has a probe in
            // flight, so none is probed twice at once.
            wanted =
                !unpingedOnly || (r.status == kStatusNotPinged && probing_.count(r.serial) == 0);
        });
        if (wanted) {
            targets.push_back({index, 0, false});
        }
    }
    if (!targets.empty()) {
        Send(table, std::move(targets), false);
    }
}

void OnlineMonitor::Send(const ServerTable& table, std::vector<Target> targets, bool pass) {
    // The probes work on copies: the records may change or go while they run.
    std::vector<ProbeTarget> probes;
    std::vector<Target> kept;
    probes.reserve(targets.size());
    kept.reserve(targets.size());
    // A target whose record Visit does not find is dropped, so probes and kept stay in step and a
    // probe's position indexes kept.
    for (Target& target : targets) {
        table.Visit(target.recordIndex, [&](const ServerRecord& r) {
            target.serial = r.serial;
            probes.push_back({r.address, r.port});
            kept.push_back(target);
            ++probing_[r.serial];
        });
    }
    const uint64_t batch = nextBatch_++;
    batches_[batch] = std::move(kept);
    if (pass) {
        pass_ = batch;
    }
    // The callbacks hold only a weak pointer: once the events are gone, late answers are dropped,
    // not posted.
    std::weak_ptr<BackgroundEvents> events = events_;
    prober_->Probe(
        std::move(probes), kTimeoutMs,
        [events, batch](size_t target, const ProbeAnswer& answer) {
            if (const auto live = events.lock()) {
                live->Post(ProbeResult{batch, target, answer});
            }
        },
        [events, batch] {
            if (const auto live = events.lock()) {
                live->Post(ProbesDone{batch});
            }
        });
}

void OnlineMonitor::Forget(Target& target) {
    // The answered flag keeps a target answered by Apply from being counted down again by
    // Finished.
    if (target.answered) {
        return;
    }
    target.answered = true;
    const auto found = probing_.find(target.serial);
    // A serial sent in two batches counts 2 and leaves probing_ only after both targets are
    // answered or finished.
    if (found != probing_.end() && --found->second <= 0) {
        probing_.erase(found);
    }
}

bool OnlineMonitor::Apply(const ProbeResult& result, ServerTable& table) {
    const auto batch = batches_.find(result.batch);
    if (batch == batches_.end() || result.target >= batch->second.size()) {
        return false;  // stopped, or an answer of no probe of ours
    }
    Target& target = batch->second[result.target];
    Forget(target);
    // A negative time means no answer: the server is offline.
    const bool online = result.answer.milliseconds >= 0;
    // The status lands only if the record at that index still has the serial copied at sending.
    return table.SetStatusIfSame(target.recordIndex, target.serial,
                                 online ? kStatusOnline : kStatusOffline,
                                 result.answer.milliseconds, online && result.answer.byPort);
}

void OnlineMonitor::Finished(const ProbesDone& done) {
    const auto batch = batches_.find(done.batch);
    if (batch == batches_.end()) {
        return;
    }
    for (Target& target : batch->second) {
        Forget(target);
    }
    batches_.erase(batch);
    // Only the pass's own batch ends the pass, letting StartPass run again.
    if (pass_ == done.batch) {
        pass_ = 0;
    }
}

}  // namespace vardex
