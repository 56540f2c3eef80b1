// The online monitor: its schedule, what a pass probes, and that an answer reaches the server
// that was probed and no other.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"

namespace vardex {
namespace {

using testing::ConsoleKit;
using Strings = std::vector<std::string>;

class Monitor : public ConsoleKit {
public:
    Monitor() {
        // The last '|' field is the group that PickGroup filters on, and the second field is the
        // port the probe target carries.
        WriteServers({"10.0.0.1|3389|a|||G", "10.0.0.2|3390|a|||H", "10.0.0.3|3389|a|||G",
                      "10.0.0.4|3389|a|||G"});
    }
    // Counts the batches the fake prober has received. A pass or a one-off probe each add one, so
    // the count shows whether a probe started.
    size_t Batches() const { return prober.batches.size(); }
};

TEST(OnlineMonitor, TheFirstPassComesOnceTheWindowIsShownAndShowsTimesAndOffline) {
    Monitor kit;
    // Start alone does not probe; the first batch waits for WindowShown, which the zero count
    // checks.
    kit.Start();
    EXPECT_EQ(kit.Batches(), 0u);
    const Effects shown = kit.console->WindowShown();
    EXPECT_EQ(shown.monitorPeriodMs, 120000);
    ASSERT_EQ(kit.Batches(), 1u);
    // A single batch holds every shown server, in table order.
    EXPECT_EQ(kit.prober.Hosts(0), (Strings{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(kit.prober.batches[0].targets[1].port, "3390");
    EXPECT_EQ(kit.prober.batches[0].timeoutMs, 2000);
    // The pass counts as running until the prober finishes the batch, not when the answers arrive.
    EXPECT_TRUE(kit.console->PassRunning());

    kit.prober.Answer(0, 0, 16);
    // A negative time comes out as the offline text in the column below. The fourth argument true
    // on the next line adds the bracketed suffix seen in "4ms(端口)".
    kit.prober.Answer(0, 1, -1);
    kit.prober.Answer(0, 2, 0);
    kit.prober.Answer(0, 3, 4, true);
    // Answers only reach the rows once Drain applies them.
    const Effects answered = kit.console->Drain();
    EXPECT_TRUE(answered.rowsChanged);
    EXPECT_EQ(kit.Column(3), (Strings{"16ms", "离线", "0ms", "4ms(端口)"}));
    EXPECT_EQ(kit.console->Row(0).picture, 0);
    EXPECT_EQ(kit.console->Row(1).picture, 1);
    EXPECT_EQ(kit.console->Table().At(1)->status, kStatusOnline);
    EXPECT_EQ(kit.console->Table().At(2)->status, kStatusOffline);
    EXPECT_TRUE(kit.console->PassRunning());
    // Finishing the batch ends the pass only after the next Drain.
    kit.prober.Finish(0);
    kit.console->Drain();
    EXPECT_FALSE(kit.console->PassRunning());
    // A refill shows the last answers again.
    kit.console->ShowAll();
    // The statuses live with the records, so refilling the rows does not lose them.
    EXPECT_EQ(kit.Column(3), (Strings{"16ms", "离线", "0ms", "4ms(端口)"}));
}

TEST(OnlineMonitor, PassesNeverPileUp) {
    Monitor kit;
    kit.Show();
    // Show has already sent batch 0, so these two ticks while it is out start nothing.
    kit.console->MonitorTick();
    kit.console->MonitorTick();
    EXPECT_EQ(kit.Batches(), 1u);
    kit.prober.AnswerAll(0, [](const std::string&) { return 1; });
    kit.console->Drain();
    // With every target of batch 0 answered and drained, the next tick starts batch 1.
    kit.console->MonitorTick();
    EXPECT_EQ(kit.Batches(), 2u);
}

TEST(OnlineMonitor, OnlyTheShownServersAreProbedAndTheHiddenKeepTheirStatus) {
    Monitor kit;
    kit.Show();
    // Every server is online after this first pass, including the ones about to be hidden.
    kit.prober.AnswerAll(0, [](const std::string&) { return 7; });
    kit.console->Drain();
    kit.console->AddGroup("H");
    kit.PickGroup("H");
    kit.console->MonitorTick();
    ASSERT_EQ(kit.Batches(), 2u);
    EXPECT_EQ(kit.prober.Hosts(1), Strings{"10.0.0.2"});
    kit.prober.AnswerAll(1, [](const std::string&) { return -1; });
    kit.console->Drain();
    EXPECT_EQ(kit.console->Table().At(1)->status, kStatusOnline);
    EXPECT_EQ(kit.console->Table().At(2)->status, kStatusOffline);
}

// The table changes while the probes are out: an answer goes to the server that was probed,
// wherever that is now, or nowhere.
TEST(OnlineMonitor, AnAnswerReachesOnlyTheServerThatWasProbed) {
    struct Case {
        const char* name;
        std::function<void(Console&)> change;
        Strings statuses;  // of the table's servers, in order, once 10.0.0.2 answered
    } const cases[] = {
        {"nothing changed", [](Console&) {}, {"...", "9ms", "...", "..."}},
        {"moved up: the neighbour gets nothing",
         [](Console& c) {
             c.SelectionChanged({1});
             c.MoveUp();
         },
         {"...", "...", "...", "..."}},
        {"the server before it deleted",
         [](Console& c) {
             c.SelectionChanged({0});
             // Deleting row 0 leaves three records, and none of them takes the answer.
             c.Answer(testing::Question(FollowUp::DeleteServer), MessageAnswer::Ok);
         },
         {"...", "...", "..."}},
        {"its address changed",
         [](Console& c) {
             c.SelectionChanged({1});
             c.ModifyServer();
             c.ConfirmEditor({"10.0.0.9", "3390", "a", "", "", "所有分组"});
         },
         {"...", "...", "...", "..."}},
        {"its account changed: still the same server",
         [](Console& c) {
             c.SelectionChanged({1});
             c.ModifyServer();
             // Only the account differs, so the answer still lands on this record.
             c.ConfirmEditor({"10.0.0.2", "3390", "b", "", "", "所有分组"});
         },
         {"...", "9ms", "...", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh kit so one change cannot leak into the next.
        Monitor kit;
        kit.Show();
        c.change(*kit.console);
        // Settles the change's own effects before the answer comes in.
        kit.console->Drain();
        kit.prober.Answer(0, 1, 9);  // 10.0.0.2
        kit.console->Drain();
        Strings statuses;
        kit.console->Table().ForEach(
            [&](int, const ServerRecord& r) { statuses.push_back(StatusText(r)); });
        EXPECT_EQ(statuses, c.statuses);
    }
}

TEST(OnlineMonitor, ANewOrChangedServerIsProbedAtOnce) {
    Monitor kit;
    kit.Show();
    // A confirmed new server is probed at once in its own batch, batch 1, without waiting for a
    // tick.
    kit.console->AddServer();
    kit.console->ConfirmEditor({"10.0.0.5", "3389", "a", "", "", "所有分组"});
    ASSERT_EQ(kit.Batches(), 2u);
    EXPECT_EQ(kit.prober.Hosts(1), Strings{"10.0.0.5"});
    kit.prober.AnswerAll(1, [](const std::string&) { return 3; });
    kit.console->Drain();
    // The new record is appended, so its status is the last in the column.
    EXPECT_EQ(kit.Column(3).back(), "3ms");

    kit.Pick({0});
    kit.console->ModifyServer();
    // A changed address is probed at once under its new address only.
    kit.console->ConfirmEditor({"10.0.0.6", "3389", "a", "", "", "所有分组"});
    ASSERT_EQ(kit.Batches(), 3u);
    EXPECT_EQ(kit.prober.Hosts(2), Strings{"10.0.0.6"});
}

// A server that comes into view without an answer is probed then, unless its probe is out.
TEST(OnlineMonitor, AServerComingIntoViewWithoutAnAnswerIsProbed) {
    Monitor kit;
    kit.Start();
    kit.console->AddGroup("G");
    // The G filter is set before the window shows, so the first pass covers only the three G
    // servers.
    kit.PickGroup("G");
    kit.console->WindowShown();
    EXPECT_EQ(kit.prober.Hosts(0), (Strings{"10.0.0.1", "10.0.0.3", "10.0.0.4"}));
    kit.console->ShowAll();
    ASSERT_EQ(kit.Batches(), 2u);
    EXPECT_EQ(kit.prober.Hosts(1), Strings{"10.0.0.2"});
    // All four still match, but each one's probe is still out, so no batch is added.
    kit.console->Search("10.0.0");
    EXPECT_EQ(kit.Batches(), 2u);
}

TEST(OnlineMonitor, ClosingEndsTheProbesAndDropsLateAnswers) {
    Monitor kit;
    kit.Show();
    kit.console->Close();
    // Closing cancels the prober; the answer that comes after changes no row, and the tick sends
    // nothing.
    EXPECT_TRUE(kit.prober.cancelled);
    kit.prober.Answer(0, 0, 5);
    EXPECT_FALSE(kit.console->Drain().rowsChanged);
    kit.console->MonitorTick();
    EXPECT_EQ(kit.Batches(), 1u);
}

}  // namespace
}  // namespace vardex
