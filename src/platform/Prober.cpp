// A prober that pings one target after the other on a worker thread of its own, and the system's
// prober, which is the probe engine over the system's means.
#include "Prober.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "ProbeIo.h"

namespace vardex {
namespace {

// Probe queues batches, and one worker thread, started by the first Probe, takes them in order. It
// pings each target through the shared pinger, so answers come in target order and done follows
// its batch's last answer.
class SequentialProber : public Prober {
public:
    explicit SequentialProber(Pinger& pinger) : pinger_(pinger) {}
    ~SequentialProber() override { Cancel(); }

    // All of this runs under mutex_, so a racing Cancel either clears this batch or makes this
    // call drop it. After Cancel, new batches are ignored and their handlers never run.
    void Probe(std::vector<ProbeTarget> targets, int timeoutMs, AnswerHandler answer,
               DoneHandler done) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_) {
            return;
        }
        batches_.push_back({std::move(targets), timeoutMs, std::move(answer), std::move(done)});
        // Run returns only once cancelled, so the worker is started once and stays joinable until
        // Cancel joins it.
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    // The flag is set before the worker is woken and the pinger cancelled, so a PingHost cut short
    // returns into a Run that sees it and calls no handler. The join is skipped when a handler
    // calls Cancel on the worker itself, which cannot join itself.
    void Cancel() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
            batches_.clear();
        }
        wake_.notify_one();
        pinger_.Cancel();
        if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
            worker_.join();
        }
    }

private:
    struct Batch {
        std::vector<ProbeTarget> targets;
        int timeoutMs;
        AnswerHandler answer;
        DoneHandler done;
    };

    void Run() {
        for (;;) {
            Batch batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return cancelled_ || !batches_.empty(); });
                if (cancelled_) {
                    return;
                }
                batch = std::move(batches_.front());
                batches_.pop_front();
            }
            // Handlers run outside the lock, so they may call Probe or Cancel. The check after
            // each ping drops an answer that a cancel interrupted. Only milliseconds is filled,
            // and byPort stays false.
            for (size_t i = 0; i < batch.targets.size(); ++i) {
                ProbeAnswer answer;
                answer.milliseconds = pinger_.PingHost(batch.targets[i].host, batch.timeoutMs);
                if (IsCancelled()) {
                    return;
                }
                batch.answer(i, answer);
            }
            if (IsCancelled()) {
                return;
            }
            batch.done();
        }
    }

    bool IsCancelled() {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_;
    }

    Pinger& pinger_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Batch> batches_;
    bool cancelled_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<Prober> MakeSequentialProber(Pinger& pinger) {
    return std::make_unique<SequentialProber>(pinger);
}

std::unique_ptr<Prober> MakeSystemProber(PingMeans means, size_t window) {
    return MakeProber(MakeSystemProbeIo(means), window);
}

}  // namespace vardex
