// Filling and searching the server list at 1,000, 10,000 and 100,000 servers, through the console
// and a real (offscreen) view, as the window does it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <memory>

#include "../BenchServers.h"
#include "console/Console.h"
#include "qt/ServerListModel.h"

namespace vardex {
namespace {

// A store folder of the given size, a console set up over it, a model on the console and a shown
// view on the model; members are built in the order declared, so the console exists before the
// model takes it, and the view goes first on destruction.
struct ListFixture {
    explicit ListFixture(int servers)
        : folder(servers),
          console(std::make_unique<Console>(folder.path(), folder.path(), ConsoleServices())),
          model(*console) {
        console->SetUp();
        view.setModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Every row is a fixed 17 pixels, so the 329-pixel-high view has room for at most 19 of
        // them.
        view.verticalHeader()->setDefaultSectionSize(17);
        view.resize(680, 329);
        view.show();
    }
    bench::StoreFolder folder;
    std::unique_ptr<Console> console;
    ServerListModel model;
    QTableView view;
};

void BM_FillServerList(benchmark::State& state) {
    ListFixture list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        list.console->PickGroup(0);  // "所有分组"
        // The model is reset after the console changes its rows, and processEvents lets the view
        // lay out and paint inside the timed loop.
        list.model.Reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillServerList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SearchServers(benchmark::State& state) {
    ListFixture list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The text is a piece of the remark that FillTable gives every server.
        list.console->Search("器 9");
        list.model.Reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SearchServers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vardex
