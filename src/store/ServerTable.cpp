/*
 * Each method takes the one mutex for its whole body and maps the 1-based index to index-1. An
 * index outside 1..Count() makes readers return nothing and writers do nothing. Serials come only
 * from nextSerial_, which only grows, so SetStatusIfSame can drop answers for a record that moved
 * or was replaced. For example, a worker pings index 3 with serial 7, the user then deletes index
 * 2, and index 3 now holds serial 8, so the call returns false.
 */
#include "ServerTable.h"

#include <utility>

namespace vardex {

int ServerTable::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(records_.size());
}

std::optional<ServerRecord> ServerTable::At(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Valid(index)) {
        return std::nullopt;
    }
    return records_[static_cast<size_t>(index - 1)];
}

int ServerTable::Append(ServerRecord record) {
    std::lock_guard<std::mutex> lock(mutex_);
    record.serial = nextSerial_++;
    records_.push_back(std::move(record));
    // The new size is the appended record's 1-based index.
    return static_cast<int>(records_.size());
}

void ServerTable::Reserve(size_t more) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.reserve(records_.size() + more);
}

void ServerTable::ReplaceAt(int index, std::string address, std::string port, std::string account,
                            std::string password, std::string remark, std::string group) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Valid(index)) {
        return;
    }
    ServerRecord& r = records_[static_cast<size_t>(index - 1)];
    // This comparison must come before the moves below empty the arguments.
    if (r.address != address || r.port != port) {
        r.serial = nextSerial_++;  // a probe of the old server tells nothing of the new one
    }
    r.address = std::move(address);
    r.port = std::move(port);
    r.account = std::move(account);
    r.password = std::move(password);
    r.remark = std::move(remark);
    r.group = std::move(group);
}

void ServerTable::RemoveAt(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Valid(index)) {
        return;
    }
    records_.erase(records_.begin() + (index - 1));
}

void ServerTable::SwapAt(int i, int j) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Valid(i) || !Valid(j)) {
        return;
    }
    std::swap(records_[static_cast<size_t>(i - 1)], records_[static_cast<size_t>(j - 1)]);
}

// There is no serial check here, and milliseconds and byPort keep their last values.
void ServerTable::SetStatusAt(int index, int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Valid(index)) {
        records_[static_cast<size_t>(index - 1)].status = status;
    }
}

bool ServerTable::SetStatusIfSame(int index, uint64_t serial, int32_t status, int32_t milliseconds,
                                  bool byPort) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Valid(index) || records_[static_cast<size_t>(index - 1)].serial != serial) {
        return false;
    }
    ServerRecord& r = records_[static_cast<size_t>(index - 1)];
    r.status = status;
    r.milliseconds = milliseconds;
    r.byPort = byPort;
    return true;
}

void ServerTable::SetGroupAt(int index, std::string group) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Valid(index)) {
        records_[static_cast<size_t>(index - 1)].group = std::move(group);
    }
}

}  // namespace vardex
