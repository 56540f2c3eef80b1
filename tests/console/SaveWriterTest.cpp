// The writer: the newest save of each kind is written, older ones waiting are dropped, one kind
// never waits for the other, a flush waits for what was handed over, and failures are told.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "console/SaveWriter.h"

namespace vardex {
namespace {

// A job that waits until the test lets it go, so that others queue up behind it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

TEST(SaveWriter, WritesTheNewestOfEachKindAndDropsTheOlderOnesWaiting) {
    std::mutex mutex;
    std::vector<std::string> names;
    const auto job = [&](std::string name) {
        return [&mutex, &names, name]() -> std::optional<SaveFailure> {
            std::lock_guard<std::mutex> lock(mutex);
            names.push_back(name);
            return std::nullopt;
        };
    };
    Gate storeGate;
    Gate groupsGate;
    SaveWriter writer(nullptr);
    for (auto [kind, gate] :
         {std::pair{SaveKind::Store, &storeGate}, {SaveKind::Groups, &groupsGate}}) {
        writer.Submit(kind, [gate = gate]() -> std::optional<SaveFailure> {
            gate->Wait();
            return std::nullopt;
        });
        gate->WaitUntilEntered();
    }
    for (int move = 1; move <= 10; ++move) {
        writer.Submit(SaveKind::Store, job("store " + std::to_string(move)));
    }
    writer.Submit(SaveKind::Groups, job("groups 1"));
    writer.Submit(SaveKind::Groups, job("groups 2"));
    // One file's slow disk does not hold up the other.
    groupsGate.Open();
    const auto written = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::set<std::string>(names.begin(), names.end());
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (written().count("groups 2") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(written(), std::set<std::string>{"groups 2"});
    storeGate.Open();
    writer.Flush();
    EXPECT_EQ(written(), (std::set<std::string>{"store 10", "groups 2"}));
}

TEST(SaveWriter, AFlushWaitsForTheJobBeingWrittenAndFailuresAreTold) {
    std::vector<SaveFailure> failures;
    std::atomic<bool> done{false};
    {
        SaveWriter writer([&failures](const SaveFailure& failure) { failures.push_back(failure); });
        writer.Submit(SaveKind::Groups, [&done]() -> std::optional<SaveFailure> {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
            return SaveFailure{SaveKind::Groups, false, "fz.ini", "disk full"};
        });
        writer.Flush();
        EXPECT_TRUE(done);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, "fz.ini");
        // What is handed over before the writer goes is still written.
        done = false;
        writer.Submit(SaveKind::Store, [&done]() -> std::optional<SaveFailure> {
            done = true;
            return std::nullopt;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace vardex
