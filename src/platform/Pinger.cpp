// The system pinger: each ping is a batch of one on a system prober of its own, without a port.
#include "Pinger.h"

#include <condition_variable>
#include <mutex>

#include "Prober.h"

namespace vardex {
namespace {

class ProbingPinger : public Pinger {
public:
    explicit ProbingPinger(PingMeans means) : prober_(MakeSystemProber(means)) {}
    ~ProbingPinger() override { Cancel(); }

    int PingHost(const std::string& host, int timeoutMs) override {
        auto ping = std::make_shared<Ping>();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelled_) {
                return -1;
            }
        }
        prober_->Probe({ProbeTarget{host, ""}}, timeoutMs,
                       [this, ping](size_t, const ProbeAnswer& answer) {
                           std::lock_guard<std::mutex> lock(mutex_);
                           ping->milliseconds = answer.milliseconds;
                           ping->answered = true;
                           answered_.notify_all();
                       },
                       {});
        std::unique_lock<std::mutex> lock(mutex_);
        answered_.wait(lock, [&] { return cancelled_ || ping->answered; });
        return ping->answered ? ping->milliseconds : -1;
    }

    void Cancel() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        answered_.notify_all();
        prober_->Cancel();
    }

private:
    struct Ping {
        bool answered = false;
        int milliseconds = -1;
    };

    const std::unique_ptr<Prober> prober_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<Pinger> MakeSystemPinger(PingMeans means) {
    return std::make_unique<ProbingPinger>(means);
}

}  // namespace vardex
