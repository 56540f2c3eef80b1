// The probe engine: every target of every batch goes through its steps (a name lookup where
// needed, the echo, then the port) on one thread of its own, with a bounded number of echo
// requests and connections in flight. Name lookups run on a few threads beside it.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ProbeIo.h"

namespace vardex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLookupThreads = 8;
// A name that the resolver has not answered by then counts as unknown; the resolver's own
// time for one query to one name server is five seconds.
constexpr std::chrono::seconds kLookupLimit{5};
// Requests started between two looks at what has come in, so that a burst of replies never
// outgrows the socket's receive buffer.
constexpr size_t kBurst = 64;

// A port is tried only when its text is a number from 1 to 65535 in digits; 0 otherwise.
uint16_t PortNumber(const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'), 65536);
    }
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

// Shared by the engine and its lookup threads, which may outlive it when a resolver hangs.
struct Lookups {
    struct Job {
        uint64_t id;
        std::string host;
        Clock::time_point deadline;
    };

    std::mutex mutex;
    std::deque<Job> waiting;
    std::vector<std::pair<uint64_t, std::optional<IpAddress>>> found;
    size_t threads = 0;
    ProbeIo* io = nullptr;  // woken when something is found; null once the engine has stopped
    ProbeIo::LookUpFunction lookUp = nullptr;
};

void RunLookups(const std::shared_ptr<Lookups>& lookups) {
    std::unique_lock<std::mutex> lock(lookups->mutex);
    while (lookups->io != nullptr && !lookups->waiting.empty()) {
        Lookups::Job job = std::move(lookups->waiting.front());
        lookups->waiting.pop_front();
        if (Clock::now() >= job.deadline) {
            continue;  // the engine has given up on it
        }
        lock.unlock();
        std::optional<IpAddress> address = lookups->lookUp(job.host);
        lock.lock();
        if (lookups->io != nullptr) {
            lookups->found.emplace_back(job.id, address);
            lookups->io->Wake();
        }
    }
    --lookups->threads;
}

class ProbeEngine final : public Prober {
public:
    ProbeEngine(std::unique_ptr<ProbeIo> io, size_t window)
        : io_(std::move(io)),
          maxEchoes_(std::max<size_t>(1, std::min(window, io_->MaxEchoes()))),
          maxConnections_(std::max<size_t>(1, std::min(window, io_->MaxConnections()))),
          lookups_(std::make_shared<Lookups>()) {
        lookups_->io = io_.get();
        lookups_->lookUp = io_->NameLookup();
        thread_ = std::thread([this] { Run(); });
    }

    ~ProbeEngine() override {
        Cancel();
        if (thread_.joinable()) {
            thread_.detach();  // destroyed by one of its own handlers
        }
    }

    void Probe(std::vector<ProbeTarget> targets, int timeoutMs, AnswerHandler answer,
               DoneHandler done) override {
        auto batch = std::make_shared<Batch>();
        batch->targets = std::move(targets);
        batch->timeout = std::chrono::milliseconds(std::max(timeoutMs, 0));
        batch->answer = std::move(answer);
        batch->done = std::move(done);
        batch->left = batch->targets.size();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelled_.load()) {
                return;
            }
            incoming_.push_back(std::move(batch));
        }
        io_->Wake();
    }

    void Cancel() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_.store(true);
            incoming_.clear();
        }
        io_->Wake();
        std::lock_guard<std::mutex> lock(joinMutex_);
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
            thread_.join();
        }
    }

private:
    struct Batch {
        std::vector<ProbeTarget> targets;
        Clock::duration timeout;
        AnswerHandler answer;
        DoneHandler done;
        size_t left = 0;
    };

    enum class Step { Lookup, EchoQueued, Echo, ConnectQueued, Connect };

    struct Task {
        std::shared_ptr<Batch> batch;
        size_t index = 0;
        IpAddress address;
        uint16_t port = 0;
        Step step = Step::Lookup;
        Clock::time_point deadline;  // of the step; min() for a step that has none
    };

    struct Deadline {
        Clock::time_point when;
        uint64_t id;
        bool operator>(const Deadline& other) const { return when > other.when; }
    };

    struct Finished {
        std::shared_ptr<Batch> batch;
        size_t index;
        ProbeAnswer answer;
    };

    void Run() {
        std::vector<ProbeIo::Completion> completions;
        while (TakeIncoming()) {
            TakeLookups();
            Expire(Clock::now());
            const bool more = StartQueued();
            if (!Deliver()) {
                break;
            }
            completions.clear();
            io_->Wait(more ? Clock::now() : NextDeadline(), completions);
            for (const ProbeIo::Completion& completion : completions) {
                Complete(completion);
            }
        }
        {
            std::lock_guard<std::mutex> lock(lookups_->mutex);
            lookups_->io = nullptr;
            lookups_->waiting.clear();
        }
        io_->StopAll();
    }

    // False once cancelled.
    bool TakeIncoming() {
        std::vector<std::shared_ptr<Batch>> batches;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (cancelled_.load()) {
                return false;
            }
            batches.swap(incoming_);
        }
        for (std::shared_ptr<Batch>& batch : batches) {
            Add(batch);
        }
        return true;
    }

    void Add(const std::shared_ptr<Batch>& batch) {
        if (batch->targets.empty()) {
            finished_.push_back({batch, 0, ProbeAnswer{}});  // only its done is called
            return;
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < batch->targets.size(); ++i) {
            const ProbeTarget& target = batch->targets[i];
            const uint64_t id = nextId_++;
            Task& task = tasks_[id];
            task.batch = batch;
            task.index = i;
            task.port = PortNumber(target.port);
            // An empty text would name this computer; a NUL would cut the text short.
            if (target.host.empty() || target.host.find('\0') != std::string::npos) {
                Finish(id, ProbeAnswer{});
            } else if (std::optional<IpAddress> address = io_->ParseAddress(target.host)) {
                task.address = *address;
                QueueEcho(id, task);
            } else {
                LookUp(id, task, target.host, now);
            }
        }
    }

    void LookUp(uint64_t id, Task& task, const std::string& host, Clock::time_point now) {
        task.step = Step::Lookup;
        task.deadline = now + kLookupLimit;
        deadlines_.push({task.deadline, id});
        std::lock_guard<std::mutex> lock(lookups_->mutex);
        lookups_->waiting.push_back({id, host, task.deadline});
        if (lookups_->threads < kLookupThreads) {
            ++lookups_->threads;
            std::shared_ptr<Lookups> lookups = lookups_;
            if (!RunDetached([lookups] { RunLookups(lookups); })) {
                --lookups_->threads;
            }
        }
        // With no thread to run it the lookup waits for one to start; none running at all ends
        // it here.
        if (lookups_->threads == 0) {
            lookups_->waiting.pop_back();
            Finish(id, ProbeAnswer{});
        }
    }

    void TakeLookups() {
        std::vector<std::pair<uint64_t, std::optional<IpAddress>>> found;
        {
            std::lock_guard<std::mutex> lock(lookups_->mutex);
            found.swap(lookups_->found);
        }
        for (auto& [id, address] : found) {
            auto it = tasks_.find(id);
            if (it == tasks_.end() || it->second.step != Step::Lookup) {
                continue;  // given up on at its deadline
            }
            if (address) {
                it->second.address = *address;
                QueueEcho(id, it->second);
            } else {
                Finish(id, ProbeAnswer{});
            }
        }
    }

    void QueueEcho(uint64_t id, Task& task) {
        task.step = Step::EchoQueued;
        task.deadline = Clock::time_point::min();
        echoQueue_.push_back(id);
    }

    // The ping got no answer: the port is next, if it is one.
    void NoEchoAnswer(uint64_t id, Task& task) {
        if (task.port == 0) {
            Finish(id, ProbeAnswer{});
            return;
        }
        task.step = Step::ConnectQueued;
        task.deadline = Clock::time_point::min();
        connectQueue_.push_back(id);
    }

    // Starts what the window has room for; true when more could start at once.
    bool StartQueued() {
        size_t started = 0;
        while (started < kBurst && echoes_ < maxEchoes_ && !echoQueue_.empty()) {
            const uint64_t id = echoQueue_.front();
            echoQueue_.pop_front();
            Task& task = tasks_.at(id);
            ++started;
            const auto timeout = task.batch->timeout;
            if (io_->StartEcho(id, task.address, static_cast<int>(ToMs(timeout)))) {
                task.step = Step::Echo;
                task.deadline = Clock::now() + timeout;
                deadlines_.push({task.deadline, id});
                ++echoes_;
            } else {
                NoEchoAnswer(id, task);
            }
        }
        while (started < kBurst && connections_ < maxConnections_ && !connectQueue_.empty()) {
            const uint64_t id = connectQueue_.front();
            connectQueue_.pop_front();
            Task& task = tasks_.at(id);
            ++started;
            if (io_->StartConnect(id, task.address, task.port)) {
                task.step = Step::Connect;
                task.deadline = Clock::now() + task.batch->timeout;
                deadlines_.push({task.deadline, id});
                ++connections_;
            } else {
                Finish(id, ProbeAnswer{});
            }
        }
        return (echoes_ < maxEchoes_ && !echoQueue_.empty()) ||
               (connections_ < maxConnections_ && !connectQueue_.empty());
    }

    void Complete(const ProbeIo::Completion& completion) {
        auto it = tasks_.find(completion.id);
        if (it == tasks_.end()) {
            return;
        }
        Task& task = it->second;
        if (task.step == Step::Echo) {
            --echoes_;
            if (completion.answered) {
                Finish(completion.id, ProbeAnswer{completion.milliseconds, false});
            } else {
                NoEchoAnswer(completion.id, task);
            }
        } else if (task.step == Step::Connect) {
            --connections_;
            Finish(completion.id, completion.answered ? ProbeAnswer{completion.milliseconds, true}
                                                      : ProbeAnswer{});
        }
    }

    void Expire(Clock::time_point now) {
        while (!deadlines_.empty() && deadlines_.top().when <= now) {
            const Deadline deadline = deadlines_.top();
            deadlines_.pop();
            auto it = tasks_.find(deadline.id);
            if (it == tasks_.end() || it->second.deadline != deadline.when) {
                continue;  // the step ended before its deadline
            }
            Task& task = it->second;
            switch (task.step) {
                case Step::EchoQueued:
                case Step::ConnectQueued:
                    break;
                case Step::Lookup:
                    Finish(deadline.id, ProbeAnswer{});
                    break;
                case Step::Echo:
                    io_->Stop(deadline.id);
                    --echoes_;
                    NoEchoAnswer(deadline.id, task);
                    break;
                case Step::Connect:
                    io_->Stop(deadline.id);
                    --connections_;
                    Finish(deadline.id, ProbeAnswer{});
                    break;
            }
        }
    }

    Clock::time_point NextDeadline() {
        // Deadlines of steps that have ended stay in the heap until they come up.
        while (!deadlines_.empty()) {
            auto it = tasks_.find(deadlines_.top().id);
            if (it != tasks_.end() && it->second.deadline == deadlines_.top().when) {
                return deadlines_.top().when;
            }
            deadlines_.pop();
        }
        return Clock::time_point::max();
    }

    void Finish(uint64_t id, const ProbeAnswer& answer) {
        auto it = tasks_.find(id);
        finished_.push_back({std::move(it->second.batch), it->second.index, answer});
        tasks_.erase(it);
    }

    // Calls the handlers of what has finished; false once cancelled.
    bool Deliver() {
        for (size_t i = 0; i < finished_.size(); ++i) {
            Finished& finished = finished_[i];
            Batch& batch = *finished.batch;
            if (!batch.targets.empty()) {
                if (cancelled_.load()) {
                    return false;
                }
                if (batch.answer) {
                    batch.answer(finished.index, finished.answer);
                }
                --batch.left;
            }
            if (batch.left == 0) {
                if (cancelled_.load()) {
                    return false;
                }
                if (batch.done) {
                    batch.done();
                }
            }
        }
        finished_.clear();
        return true;
    }

    static long long ToMs(Clock::duration duration) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    }

    const std::unique_ptr<ProbeIo> io_;
    const size_t maxEchoes_;
    const size_t maxConnections_;
    const std::shared_ptr<Lookups> lookups_;

    std::mutex mutex_;
    std::vector<std::shared_ptr<Batch>> incoming_;
    std::atomic<bool> cancelled_{false};
    std::mutex joinMutex_;
    std::thread thread_;

    // The engine thread's own.
    std::unordered_map<uint64_t, Task> tasks_;
    std::deque<uint64_t> echoQueue_;
    std::deque<uint64_t> connectQueue_;
    size_t echoes_ = 0;
    size_t connections_ = 0;
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<Deadline>> deadlines_;
    std::vector<Finished> finished_;
    uint64_t nextId_ = 1;
};

}  // namespace

std::unique_ptr<Prober> MakeProber(std::unique_ptr<ProbeIo> io, size_t window) {
    return std::make_unique<ProbeEngine>(std::move(io), window);
}

}  // namespace vardex
