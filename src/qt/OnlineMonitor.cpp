#include "OnlineMonitor.h"

#include <vector>

#include "ServerListModel.h"
#include "StatePictures.h"
#include "platform/Pinger.h"
#include "store/ServerTable.h"

namespace vardex {

OnlineMonitor::OnlineMonitor(ServerTable& table, ServerListModel& model, Pinger& pinger,
                             QObject* parent)
    : QObject(parent), table_(table), model_(model), pinger_(pinger) {
    delivery_.setInterval(kDeliveryPeriodMs);
    connect(&delivery_, &QTimer::timeout, this, &OnlineMonitor::DeliverResults);
    // Only a refill changes which record a row shows.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        if (running_) {
            TakeShownRows();
        }
    });
}

void OnlineMonitor::TakeShownRows() {
    std::vector<int> rows(static_cast<size_t>(model_.rowCount()));
    for (size_t row = 0; row < rows.size(); ++row) {
        rows[row] = model_.RecordIndexAt(static_cast<int>(row));
    }
    std::lock_guard<std::mutex> lock(sharedMutex_);
    shownRecords_.swap(rows);
}

OnlineMonitor::~OnlineMonitor() {
    stopping_ = true;
    if (worker_.joinable()) {
        pinger_.Cancel();
        worker_.join();
    }
}

bool OnlineMonitor::MonitorPass() {
    if (running_ || stopping_) {
        return false;
    }
    if (worker_.joinable()) {
        worker_.join();  // the last pass has ended; its thread is done
    }
    // The worker never touches the list itself: it reads the copy of its rows.
    TakeShownRows();
    const int rowCount = model_.rowCount();
    running_ = true;
    delivery_.start();
    worker_ = std::thread([this, rowCount] {
        for (int row = 0; row < rowCount && !stopping_; ++row) {
            CheckRow(row);
        }
        std::lock_guard<std::mutex> lock(sharedMutex_);
        passEnded_ = true;
    });
    return true;
}

void OnlineMonitor::CheckRow(int row) {
    int recordIndex = 0;  // a row that no longer exists
    {
        std::lock_guard<std::mutex> lock(sharedMutex_);
        if (static_cast<size_t>(row) < shownRecords_.size()) {
            recordIndex = shownRecords_[static_cast<size_t>(row)];
        }
    }
    // The ping works on a copy; the record may be changed or removed meanwhile.
    const auto record = table_.At(recordIndex);
    if (!record) {
        return;
    }
    const int milliseconds = pinger_.PingHost(record->address, kTimeoutMs);
    if (stopping_) {
        return;
    }
    std::lock_guard<std::mutex> lock(sharedMutex_);
    results_.push_back(Result{{row, recordIndex}, record->serial, milliseconds});
}

void OnlineMonitor::DeliverResults() {
    std::vector<Result> results;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(sharedMutex_);
        results.swap(results_);
        std::swap(ended, passEnded_);
    }
    for (const Result& result : results) {
        Deliver(result);
    }
    if (ended) {
        delivery_.stop();
        running_ = false;
        emit PassFinished();
    }
}

void OnlineMonitor::Deliver(const Result& result) {
    const int row = result.target.row;
    const int recordIndex = result.target.recordIndex;
    const int milliseconds = result.milliseconds;
    const bool online = milliseconds >= 0;
    if (!table_.SetStatusIfSame(recordIndex, result.serial,
                                online ? kStatusOnline : kStatusOffline)) {
        return;  // the record at that index is another one now (a move or a delete)
    }
    if (model_.RecordIndexAt(row) != recordIndex) {
        return;  // the list was refilled: the row shows another record now
    }
    model_.SetRowState(row, online ? kPictureOnline : kPictureOffline,
                       online ? QString::number(milliseconds) + QStringLiteral("ms")
                              : ServerListModel::StatusText(kStatusOffline));
}

}  // namespace vardex
