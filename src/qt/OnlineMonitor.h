// The online monitor: pings the servers the list shows, row after row on a worker thread, and
// shows each answer in its row: the round-trip time and a green picture, or "离线" and a red one.
// A pass covers as many rows as the list had when it started; each row is looked up when its
// turn comes, so a list refilled meanwhile has its own rows pinged. The worker only ever touches
// the table and, under a mutex, a copy of the rows' records and a queue of results; the GUI
// thread takes the results from there while a pass runs. A result goes to its record only while
// that index still holds the very record that was pinged, and to its row only while the row
// still shows that record.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vardex {

class Pinger;
class ServerListModel;
class ServerTable;

class OnlineMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 2000;
    // How often the GUI thread looks for new results while a pass runs.
    static constexpr int kDeliveryPeriodMs = 40;

    OnlineMonitor(ServerTable& table, ServerListModel& model, Pinger& pinger,
                  QObject* parent = nullptr);
    // Stops a pass in flight without waiting for its ping to time out.
    ~OnlineMonitor() override;

    // Starts a pass over the rows shown now: a worker thread runs CheckRow for each row, top
    // to bottom. A pass never starts while another is running.
    bool MonitorPass();
    bool PassRunning() const { return running_; }

signals:
    void PassFinished();

private:
    struct Target {
        int row;
        int recordIndex;
    };
    struct Result {
        Target target;
        quint64 serial;
        int milliseconds;
    };
    // On the worker thread: pings the record that the row shows now and hands the answer over.
    void CheckRow(int row);
    // On the GUI thread: the records of the rows shown now, for the worker.
    void TakeShownRows();
    // On the GUI thread: writes the results the worker has handed over.
    void DeliverResults();
    void Deliver(const Result& result);

    ServerTable& table_;
    ServerListModel& model_;
    Pinger& pinger_;
    QTimer delivery_;
    std::thread worker_;
    std::mutex sharedMutex_;
    std::vector<int> shownRecords_;  // record index of each row, given to the worker
    std::vector<Result> results_;    // handed from the worker to the GUI thread
    bool passEnded_ = false;         // under sharedMutex_
    bool running_ = false;           // GUI thread only
    std::atomic<bool> stopping_{false};
};

}  // namespace vardex
