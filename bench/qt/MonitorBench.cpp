// One pass of the real online monitor with the system prober over 1,000 and 10,000 loopback
// servers (127.0.0.1 and on), shown in a real (offscreen) list: the pass time, and the longest
// the GUI thread went without running its 1 ms timer meanwhile ("longest_stall_ms"). A first,
// untimed pass gets the list painted once before.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "../BenchServers.h"
#include "console/Console.h"
#include "platform/Prober.h"
#include "qt/ServerListModel.h"

namespace vardex {
namespace {

void BM_MonitorPass(benchmark::State& state) {
    bench::StoreFolder folder(static_cast<int>(state.range(0)));
    const auto prober = MakeSystemProber();
    QObject relay;
    QEventLoop loop;
    std::unique_ptr<Console> console;
    std::unique_ptr<ServerListModel> model;
    ConsoleServices services;
    services.prober = prober.get();
    services.wake = [&] {
        QMetaObject::invokeMethod(
            &relay,
            [&] {
                if (console->Drain().rowsChanged) {
                    model->Refresh();
                }
                if (!console->PassRunning()) {
                    loop.quit();
                }
            },
            Qt::QueuedConnection);
    };
    console = std::make_unique<Console>(folder.path(), folder.path(), services);
    console->SetUp();
    model = std::make_unique<ServerListModel>(*console);
    QTableView view;
    view.setModel(model.get());
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(17);
    view.resize(680, 329);
    view.show();

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    // The first pass also sees the list painted for the first time; that is start-up's business.
    console->WindowShown();
    loop.exec();

    qint64 worstStall = 0;
    int64_t failed = 0;
    for (auto _ : state) {
        QElapsedTimer pass;
        pass.start();
        sinceTick.start();
        longestStall = 0;
        ticks.start();
        console->MonitorTick();
        if (!console->PassRunning()) {
            state.SkipWithError("the monitor did not start a pass");
            break;
        }
        loop.exec();
        ticks.stop();
        state.SetIterationTime(static_cast<double>(pass.nsecsElapsed()) / 1e9);
        worstStall = std::max(worstStall, longestStall);
        for (int row = 0; row < console->RowCount(); ++row) {
            failed += console->Row(row).picture == 0 ? 0 : 1;
        }
    }
    state.counters["longest_stall_ms"] = static_cast<double>(worstStall) / 1e6;
    state.counters["not_answered"] = static_cast<double>(failed);
    console.reset();
}
BENCHMARK(BM_MonitorPass)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace vardex
