/*
 * Runs save jobs on two threads, one per element of lanes_, which share one mutex and one
 * condition variable. Submit overwrites a lane's waiting job and Run takes it and writes it
 * without the lock. Flush, the destructor and both threads wait on the same condition variable, so
 * every change wakes all of them.
 */
#include "SaveWriter.h"

#include <utility>

namespace vardex {

SaveWriter::SaveWriter(std::function<void(const SaveFailure&)> failed)
    : failed_(std::move(failed)) {
    // The threads start only in the body, after mutex_, changed_ and ending_ exist. Each thread
    // keeps a reference to its own element of lanes_.
    for (Lane& lane : lanes_) {
        lane.thread = std::thread([this, &lane] { Run(lane); });
    }
}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    for (Lane& lane : lanes_) {
        lane.thread.join();
    }
}

void SaveWriter::Submit(SaveKind kind, Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lanes_[static_cast<int>(kind)].waiting = std::move(job);
    }
    changed_.notify_all();
}

void SaveWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
        for (const Lane& lane : lanes_) {
            if (lane.writing || lane.waiting) {
                return false;
            }
        }
        return true;
    });
}

void SaveWriter::Run(Lane& lane) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this, &lane] { return ending_ || lane.waiting; });
        // A job that is waiting when ending_ is set is still written before the thread ends.
        if (!lane.waiting) {
            return;  // ending, with nothing left to write
        }
        Job job = std::move(lane.waiting);
        // A moved-from std::function is left in an unspecified state, so the lane is cleared
        // explicitly before the next wait.
        lane.waiting = nullptr;
        lane.writing = true;
        lock.unlock();
        const std::optional<SaveFailure> failure = job();
        if (failure && failed_) {
            failed_(*failure);
        }
        lock.lock();
        lane.writing = false;
        changed_.notify_all();
    }
}

}  // namespace vardex
