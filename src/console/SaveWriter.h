// Writes the store and the group file off the window's thread, so that no save holds the window
// while the disk syncs. Each save hands over a job that writes one whole file; of each kind only
// the newest job still waiting is run, since it writes everything the older ones would. Each
// kind has a thread of its own: the two files never wait for each other's disk syncs.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vardex {

enum class SaveKind { Store, Groups };

struct SaveFailure {
    SaveKind kind = SaveKind::Store;
    bool backup = false;  // the store's backup could not be written; the store was left alone
    std::string path;     // UTF-8
    std::string reason;   // UTF-8
};

class SaveWriter {
public:
    // A job writes its file and tells a failure; nullopt when all went well.
    using Job = std::function<std::optional<SaveFailure>()>;

    // failed is called on the writer's thread for every failed job.
    explicit SaveWriter(std::function<void(const SaveFailure&)> failed);
    // Writes what is still waiting, then ends the threads.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Replaces the job of this kind that is still waiting, if any.
    void Submit(SaveKind kind, Job job);
    // Returns when every job handed over so far has been written.
    void Flush();

private:
    struct Lane {
        Job waiting;
        bool writing = false;
        std::thread thread;
    };
    void Run(Lane& lane);

    std::function<void(const SaveFailure&)> failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Lane lanes_[2];  // by SaveKind
    bool ending_ = false;
};

}  // namespace vardex
