// A prober for tests: it keeps every batch it is given, and the test answers each probe when it
// wants to, on its own thread, as the real prober would on its threads.
#pragma once

#include <mutex>
#include <vector>

#include "platform/Prober.h"

namespace vardex::testing {

class FakeProber : public Prober {
public:
    struct Batch {
        std::vector<ProbeTarget> targets;
        int timeoutMs = 0;
        AnswerHandler answer;
        DoneHandler done;
    };

    void Probe(std::vector<ProbeTarget> targets, int timeoutMs, AnswerHandler answer,
               DoneHandler done) override {
        std::lock_guard<std::mutex> lock(mutex_);
        batches.push_back({std::move(targets), timeoutMs, std::move(answer), std::move(done)});
    }
    void Cancel() override {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled = true;
    }

    // The hosts of one batch, in order.
    std::vector<std::string> Hosts(size_t batch) const {
        std::vector<std::string> hosts;
        for (const ProbeTarget& target : batches.at(batch).targets) {
            hosts.push_back(target.host);
        }
        return hosts;
    }
    void Answer(size_t batch, size_t target, int milliseconds, bool byPort = false) {
        batches.at(batch).answer(target, ProbeAnswer{milliseconds, byPort});
    }
    // Answers every probe of the batch with what answerOf gives its host, then ends it.
    template <typename F>
    void AnswerAll(size_t batch, F answerOf) {
        for (size_t i = 0; i < batches.at(batch).targets.size(); ++i) {
            Answer(batch, i, answerOf(batches.at(batch).targets[i].host));
        }
        Finish(batch);
    }
    void Finish(size_t batch) { batches.at(batch).done(); }

    std::vector<Batch> batches;
    bool cancelled = false;

private:
    std::mutex mutex_;
};

}  // namespace vardex::testing
