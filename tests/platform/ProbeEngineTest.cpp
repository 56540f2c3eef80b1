// The probe engine over a fake of the system: the steps of a probe (name lookup, echo, port),
// its window, overlapping batches, and Cancel, with a name lookup that hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProbeIo.h"

namespace vardex {
namespace {

using Clock = std::chrono::steady_clock;

// "10.0.0.N": how the host treats an echo request, by N.
enum : uint8_t { kAnswers = 1, kSilent = 2, kCannotSend = 3, kFails = 4 };
// And a connection, by port.
enum : uint16_t { kAccepts = 1, kRefuses = 2, kIgnores = 3 };

// Each answered echo completes after a reported 7 ms and each answered connection after 3 ms, so
// the milliseconds alone tell which step gave the answer: 7 means the echo, 3 means the port.
constexpr int kEchoMs = 7;
constexpr int kConnectMs = 3;

// What the engine did to the fake system; read after Cancel, which ends the engine's thread.
struct Record {
    // echoes and connections count what is in flight now; each max field keeps the highest count
    // reached, which the window test compares with the window size.
    size_t echoes = 0;
    size_t maxEchoes = 0;
    size_t connections = 0;
    size_t maxConnections = 0;
    std::vector<std::string> connected;  // "N:port"
};

// A name lookup that waits until the test lets it go.
struct HangingLookup {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;

    // Sets free under the lock before notifying, so a lookup that is about to wait cannot miss the
    // release.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        free = true;
        released.notify_all();
    }
};
// One object for the whole program, and free stays set once released, so after the first Release
// any later lookup of hang.example returns at once.
HangingLookup hanging;

std::optional<IpAddress> FakeLookUp(const std::string& host) {
    if (host == "hang.example") {
        std::unique_lock<std::mutex> lock(hanging.mutex);
        hanging.released.wait(lock, [] { return hanging.free; });
    }
    if (host == "answers.example") {
        IpAddress address;
        address.bytes = {10, 0, 0, kAnswers};
        return address;
    }
    return std::nullopt;
}

// A start call only queues its outcome in ready_, and the next Wait hands it over; silent hosts
// and ignored ports queue nothing, so only the engine's own time-out or Stop ends them.
class FakeIo : public ProbeIo {
public:
    explicit FakeIo(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    // Set far above the window, so only the engine's window limits how many run at once.
    size_t MaxEchoes() const override { return 1000; }
    size_t MaxConnections() const override { return 1000; }

    // Only text starting with 10.0.0. reads as an address, with what follows as the last byte;
    // every other text goes to NameLookup.
    std::optional<IpAddress> ParseAddress(const std::string& host) const override {
        if (host.rfind("10.0.0.", 0) != 0) {
            return std::nullopt;
        }
        IpAddress address;
        address.bytes = {10, 0, 0, static_cast<uint8_t>(std::stoi(host.substr(7)))};
        return address;
    }

    LookUpFunction NameLookup() const override { return FakeLookUp; }

    // kCannotSend fails before anything is counted, so the engine must go on without an echo;
    // kSilent matches no case and stays in flight with no completion.
    bool StartEcho(uint64_t id, const IpAddress& to, int) override {
        switch (to.bytes[3]) {
            case kCannotSend:
                return false;
            case kAnswers:
                ready_.push_back({id, true, kEchoMs});
                break;
            case kFails:
                ready_.push_back({id, false, 0});
                break;
        }
        // Counted on start and uncounted in End, so maxEchoes is the peak number of echoes in
        // flight at once.
        record_->maxEchoes = std::max(record_->maxEchoes, ++record_->echoes);
        echoes_[id] = true;
        return true;
    }

    bool StartConnect(uint64_t id, const IpAddress& to, uint16_t port) override {
        // Every connection tried is recorded, answered or not, so the test can check each was
        // tried exactly as often as expected.
        record_->connected.push_back(std::to_string(to.bytes[3]) + ":" + std::to_string(port));
        if (port == kAccepts || port == kRefuses) {
            ready_.push_back({id, port == kAccepts, kConnectMs});
        }
        record_->maxConnections = std::max(record_->maxConnections, ++record_->connections);
        echoes_[id] = false;
        return true;
    }

    void Stop(uint64_t id) override { End(id); }

    // Returns when Wake was called, a completion is queued, or the deadline passes;
    // time_point::max() means no deadline. Each completion is ended before it is handed over, so
    // the counters drop before the engine sees it.
    void Wait(Clock::time_point deadline, std::vector<Completion>& completions) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto woken = [this] { return woken_ || !ready_.empty(); };
        if (deadline == Clock::time_point::max()) {
            wake_.wait(lock, woken);
        } else {
            wake_.wait_until(lock, deadline, woken);
        }
        // Cleared so the next Wait blocks again.
        woken_ = false;
        for (const Completion& completion : ready_) {
            End(completion.id);
        }
        completions.insert(completions.end(), ready_.begin(), ready_.end());
        ready_.clear();
    }

    // Setting woken_ under the lock means a Wake that comes before Wait starts waiting still ends
    // that Wait.
    void Wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        wake_.notify_all();
    }

    void StopAll() override {}

private:
    // Decrements echoes or connections by the kind stored at start, then forgets the id.
    void End(uint64_t id) {
        auto it = echoes_.find(id);
        --(it->second ? record_->echoes : record_->connections);
        echoes_.erase(it);
    }

    const std::shared_ptr<Record> record_;
    std::map<uint64_t, bool> echoes_;  // in flight: true for an echo, false for a connection
    std::vector<Completion> ready_;    // the engine's thread only, as all but Wake
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

// What the handlers were called with.
struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, std::map<size_t, std::vector<ProbeAnswer>>> answers;  // by batch and target
    std::map<int, int> done;
    // Set when an answer for a batch arrives after that batch's done handler has run.
    bool answerAfterDone = false;

    Prober::AnswerHandler Answer(int batch) {
        return [this, batch](size_t target, const ProbeAnswer& answer) {
            std::lock_guard<std::mutex> lock(mutex);
            answers[batch][target].push_back(answer);
            answerAfterDone = answerAfterDone || done[batch] > 0;
            changed.notify_all();
        };
    }
    Prober::DoneHandler Done(int batch) {
        return [this, batch] {
            std::lock_guard<std::mutex> lock(mutex);
            ++done[batch];
            changed.notify_all();
        };
    }
    // Waits at most ten seconds and returns whether the condition held; the condition runs with
    // the mutex held.
    template <typename Condition>
    bool WaitFor(Condition condition) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }
};

// ms is the expected milliseconds, -1 for no answer; byPort says the answer came from a connection
// rather than an echo.
struct Expected {
    ProbeTarget target;
    int ms;
    bool byPort;
    const char* connects;  // the connection tried, if any
};

TEST(ProbeEngine, TakesEachTargetThroughItsStepsWithinTheWindow) {
    const Expected cases[] = {
        {{"10.0.0.1", "1"}, kEchoMs, false, nullptr},  // an answered ping is the answer
        {{"answers.example", "1"}, kEchoMs, false, nullptr},
        {{"10.0.0.2", "1"}, kConnectMs, true, "2:1"},  // silent: the port at its time-out
        {{"10.0.0.2", "2"}, -1, false, "2:2"},
        {{"10.0.0.2", "3"}, -1, false, "2:3"},
        {{"10.0.0.2", "x"}, -1, false, nullptr},
        {{"10.0.0.3", "1"}, kConnectMs, true, "3:1"},  // no echo could be sent
        {{"10.0.0.4", "1"}, kConnectMs, true, "4:1"},  // the echo failed
        {{"10.0.0.4", ""}, -1, false, nullptr},
        {{"unknown.example", "1"}, -1, false, nullptr},
        {{"", "1"}, -1, false, nullptr},
        {{std::string("10.0.0.1\0", 9), "1"}, -1, false, nullptr},
    };
    // 20 rounds of 12 cases make 240 targets, far more than the window of 16, so the window fills
    // and must be kept.
    constexpr int kRounds = 20;
    constexpr size_t kWindow = 16;
    std::vector<ProbeTarget> targets;
    // Expected tries per connection: each case that connects adds one per round.
    std::map<std::string, size_t> connects;
    for (int round = 0; round < kRounds; ++round) {
        for (const Expected& c : cases) {
            targets.push_back(c.target);
            if (c.connects != nullptr) {
                ++connects[c.connects];
            }
        }
    }
    auto record = std::make_shared<Record>();
    auto prober = MakeProber(std::make_unique<FakeIo>(record), kWindow);
    Calls calls;
    // Overlapping batches, one of them empty.
    prober->Probe(targets, 30, calls.Answer(0), calls.Done(0));
    // The empty batch must still get exactly one done call; 30 is the time-out after which a
    // silent host's echo gives way to its port.
    prober->Probe({}, 30, calls.Answer(1), calls.Done(1));
    prober->Probe({cases[0].target}, 30, calls.Answer(2), calls.Done(2));
    ASSERT_TRUE(calls.WaitFor([&] { return calls.done[0] && calls.done[1] && calls.done[2]; }));
    // Cancel ends the engine's thread, so record is read only after it.
    prober->Cancel();

    std::lock_guard<std::mutex> lock(calls.mutex);
    ASSERT_EQ(calls.answers[0].size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        // Targets repeat the cases in order, so i modulo the case count finds the case.
        const Expected& c = cases[i % std::size(cases)];
        SCOPED_TRACE(c.target.host + " port \"" + c.target.port + "\"");
        const std::vector<ProbeAnswer>& answers = calls.answers[0][i];
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].milliseconds, c.ms);
        EXPECT_EQ(answers[0].byPort, c.byPort);
    }
    EXPECT_TRUE(calls.answers[1].empty());
    EXPECT_EQ(calls.answers[2].size(), 1u);
    EXPECT_EQ(calls.done, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(calls.answerAfterDone);
    std::map<std::string, size_t> connected;
    for (const std::string& connection : record->connected) {
        ++connected[connection];
    }
    EXPECT_EQ(connected, connects);
    // Equal, not just at most: at some point the engine had 16 echoes in flight.
    EXPECT_EQ(record->maxEchoes, kWindow);
    EXPECT_LE(record->maxConnections, kWindow);
}

TEST(ProbeEngine, AHangingNameLookupHoldsUpNothingElseAndCancelEndsIt) {
    auto record = std::make_shared<Record>();
    auto prober = MakeProber(std::make_unique<FakeIo>(record), 16);
    Calls calls;
    // hang.example is target 0; the two others must be answered while its lookup still blocks.
    prober->Probe({{"hang.example", "1"}, {"10.0.0.1", "1"}, {"answers.example", "1"}}, 2000,
                  calls.Answer(0), calls.Done(0));
    const bool othersAnswered = calls.WaitFor([&] { return calls.answers[0].size() == 2; });
    if (!othersAnswered) {
        hanging.Release();  // or the engine's thread would keep Cancel waiting for good
    }
    EXPECT_TRUE(othersAnswered);
    const Clock::time_point start = Clock::now();
    prober->Cancel();
    // Cancel must return without waiting for the blocked lookup.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    hanging.Release();  // its answer now has nobody to go to
    // Gives the released lookup time to return, so a late answer or done call would show below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(calls.mutex);
    // Target 0 never got an answer, and the batch never got its done call.
    EXPECT_EQ(calls.answers[0].count(0), 0u);
    EXPECT_EQ(calls.answers[0].size(), 2u);
    EXPECT_EQ(calls.done[0], 0);
}

TEST(ProbeEngine, CancelFromAHandlerEndsTheRest) {
    auto record = std::make_shared<Record>();
    auto prober = MakeProber(std::make_unique<FakeIo>(record), 16);
    Calls calls;
    int answers = 0;
    // A raw pointer lets the handler call Cancel on the same prober that is calling it.
    Prober* const raw = prober.get();
    prober->Probe(
        std::vector<ProbeTarget>(50, {"10.0.0.1", ""}), 2000,
        [&answers, raw](size_t, const ProbeAnswer&) {
            ++answers;
            raw->Cancel();
        },
        calls.Done(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    prober.reset();
    // All 50 echoes answer, yet the handler runs once: Cancel from inside a handler stops later
    // answers, and done is never called.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(calls.done[0], 0);
}

}  // namespace
}  // namespace vardex
