// The Linux prober against real sockets, through the probe_batch helper inside network
// namespaces of the test's own: replies that come out of order, twice, falsely or late, IPv6,
// the port tried when the ping gets no answer, and Cancel with the window full.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunCommand_posix.h"

namespace vardex {
namespace {

using testing::Command;
using testing::kNetworkAndMountNamespace;
using testing::kNetworkNamespace;
using testing::RunCommand;
using testing::Strings;

struct Answer {
    int ms;
    bool byPort;
    long long elapsedMs;  // from the start of its batch
};

struct Batch {
    std::map<size_t, std::vector<Answer>> answers;  // by target
    int doneCalls = 0;
    long long doneMs = -1;
    bool answerAfterDone = false;
};

struct HelperRun {
    Command command;
    std::map<int, Batch> batches;
    long long cancelMs = -1;
    int afterCancel = -1;
    int accepted = -1;
    int descriptorsBefore = -1;
    int descriptorsAfter = -2;
    bool childLeft = true;
};

HelperRun RunHelper(const Strings& unshare, const Strings& args) {
    Strings argv = unshare;
    argv.push_back(PROBE_BATCH_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    HelperRun run;
    run.command = RunCommand(argv);
    std::istringstream lines(run.command.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "answer") {
            int batch = 0;
            size_t target = 0;
            int byPort = 0;
            Answer answer{};
            words >> batch >> target >> answer.ms >> byPort >> answer.elapsedMs;
            answer.byPort = byPort != 0;
            Batch& b = run.batches[batch];
            b.answers[target].push_back(answer);
            b.answerAfterDone = b.answerAfterDone || b.doneCalls > 0;
        } else if (first == "done") {
            int batch = 0;
            Batch& b = run.batches[(words >> batch, batch)];
            ++b.doneCalls;
            words >> b.doneMs;
        } else if (first == "cancel") {
            words >> run.cancelMs;
        } else if (first == "after-cancel") {
            words >> run.afterCancel;
        } else if (first == "accepted") {
            words >> run.accepted;
        } else if (first == "descriptors") {
            words >> run.descriptorsBefore >> run.descriptorsAfter;
        } else if (first == "child") {
            std::string state;
            words >> state;
            run.childLeft = state != "none";
        }
    }
    return run;
}

#define SKIP_WITHOUT(unshare) SKIP_WITHOUT_NAMESPACE(unshare, PROBE_BATCH_PATH)

// Every batch answered each of its targets once, then called done once; the prober left no
// descriptor open and no child behind.
void ExpectEachAnsweredOnceThenDone(const HelperRun& run, int batches, size_t targets) {
    ASSERT_EQ(run.command.exitCode, 0) << run.command.err;
    ASSERT_EQ(run.batches.size(), static_cast<size_t>(batches)) << run.command.out;
    for (const auto& [number, batch] : run.batches) {
        SCOPED_TRACE("batch " + std::to_string(number));
        EXPECT_EQ(batch.answers.size(), targets) << run.command.out;
        for (const auto& [target, answers] : batch.answers) {
            EXPECT_EQ(answers.size(), 1u) << "target " << target << " answered more than once";
        }
        EXPECT_EQ(batch.doneCalls, 1);
        EXPECT_FALSE(batch.answerAfterDone);
    }
    EXPECT_EQ(run.descriptorsAfter, run.descriptorsBefore) << "a descriptor was left open";
    EXPECT_FALSE(run.childLeft) << "a ping program was left running or unreaped";
}

const Answer& OnlyAnswer(const HelperRun& run, int batch, size_t target) {
    static const Answer none{-2, false, -1};
    const auto b = run.batches.find(batch);
    if (b == run.batches.end()) {
        return none;
    }
    const auto answers = b->second.answers.find(target);
    return answers == b->second.answers.end() || answers->second.empty() ? none
                                                                         : answers->second[0];
}

constexpr int kFewMs = 100;  // loopback answers in well under this, even on a busy machine

class ProberSocketMeans : public ::testing::TestWithParam<const char*> {};

// The kernel ignores the requests; the helper's responder answers 127.0.0.2 late and three
// times, 127.0.0.3 at once and three times, 127.0.0.4 only falsely (from 127.0.0.5, with the next
// sequence number, with another identifier), 127.0.0.5 never. 127.0.0.3 is in the batch twice.
TEST_P(ProberSocketMeans, MatchesEachReplyToItsOwnRequest) {
    SKIP_WITHOUT(kNetworkNamespace);
    const HelperRun run = RunHelper(kNetworkNamespace, {"--lo-up",
                                                        "--ping-group-range",
                                                        "0 0",
                                                        "--ignore-echo",
                                                        "--means",
                                                        GetParam(),
                                                        "--reply",
                                                        "127.0.0.2",
                                                        "600",
                                                        "3",
                                                        "--reply",
                                                        "127.0.0.3",
                                                        "0",
                                                        "3",
                                                        "--false-reply",
                                                        "127.0.0.4",
                                                        "--timeout",
                                                        "1500",
                                                        "--",
                                                        "127.0.0.2",
                                                        "",
                                                        "127.0.0.3",
                                                        "",
                                                        "127.0.0.4",
                                                        "",
                                                        "127.0.0.5",
                                                        "",
                                                        "127.0.0.3",
                                                        ""});
    ExpectEachAnsweredOnceThenDone(run, 1, 5);
    const Answer& late = OnlyAnswer(run, 0, 0);
    EXPECT_GE(late.ms, 550);
    EXPECT_LT(late.ms, 1500);
    for (size_t target : {1, 4}) {
        SCOPED_TRACE(target);
        EXPECT_GE(OnlyAnswer(run, 0, target).ms, 0);
        EXPECT_LE(OnlyAnswer(run, 0, target).ms, kFewMs);
    }
    EXPECT_EQ(OnlyAnswer(run, 0, 2).ms, -1) << "a false reply was taken";
    EXPECT_EQ(OnlyAnswer(run, 0, 3).ms, -1);
    for (size_t target = 0; target < 5; ++target) {
        EXPECT_FALSE(OnlyAnswer(run, 0, target).byPort);
    }
}

// Two batches one after the other with a time-out of 300 ms. 127.0.0.2 is answered 3,000 times,
// 450 ms after each request: its replies to the first batch pour in while the second is waiting
// for its own, which come too late as well. 127.0.0.3 is answered once, after 200 ms.
TEST_P(ProberSocketMeans, LateRepliesMatchNoLaterRequest) {
    SKIP_WITHOUT(kNetworkNamespace);
    const HelperRun run = RunHelper(kNetworkNamespace, {"--lo-up",   "--ping-group-range",
                                                        "0 0",       "--ignore-echo",
                                                        "--means",   GetParam(),
                                                        "--reply",   "127.0.0.2",
                                                        "450",       "3000",
                                                        "--reply",   "127.0.0.3",
                                                        "200",       "1",
                                                        "--timeout", "300",
                                                        "--repeat",  "2",
                                                        "--",        "127.0.0.2",
                                                        "",          "127.0.0.3",
                                                        ""});
    ExpectEachAnsweredOnceThenDone(run, 2, 2);
    for (int batch : {0, 1}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        EXPECT_EQ(OnlyAnswer(run, batch, 0).ms, -1) << "a late reply was taken";
        EXPECT_GE(OnlyAnswer(run, batch, 1).ms, 150);
        EXPECT_LT(OnlyAnswer(run, batch, 1).ms, 300);
        const auto b = run.batches.find(batch);
        if (b != run.batches.end()) {
            EXPECT_LT(b->second.doneMs, 300 + 200);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Means, ProberSocketMeans, ::testing::Values("datagram", "raw"));

class ProberEachMeans : public ::testing::TestWithParam<const char*> {};

// IPv4 echo requests are ignored here, so only what goes over ICMPv6 answers. A name with an
// IPv4 address keeps to it, as before; a name with IPv6 addresses only is pinged over ICMPv6.
TEST_P(ProberEachMeans, PingsIPv6AddressesAndNames) {
    SKIP_WITHOUT(kNetworkAndMountNamespace);
    struct Case {
        const char* host;
        bool answers;
    };
    const Case cases[] = {
        {"::1", true},         {"[::1]", true},      {"0:0:0:0:0:0:0:1", true},
        {"v6only.test", true}, {"both.test", false}, {"[::1", false},
    };
    Strings args = {"--lo-up",   "--ping-group-range",
                    "0 0",       "--ignore-echo",
                    "--hosts",   "::1 v6only.test\n127.0.0.1 both.test\n::1 both.test\n",
                    "--means",   GetParam(),
                    "--timeout", "1000",
                    "--"};
    for (const Case& c : cases) {
        args.insert(args.end(), {c.host, ""});
    }
    const HelperRun run = RunHelper(kNetworkAndMountNamespace, args);
    ExpectEachAnsweredOnceThenDone(run, 1, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].host);
        const Answer& answer = OnlyAnswer(run, 0, i);
        if (cases[i].answers) {
            EXPECT_GE(answer.ms, 0);
            EXPECT_LE(answer.ms, kFewMs);
        } else {
            EXPECT_EQ(answer.ms, -1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Means, ProberEachMeans,
                         ::testing::Values("automatic", "datagram", "raw", "program"));

// Echo requests are ignored here, over IPv4 and IPv6, and 10.200.0.0/16 answers nothing at all.
// The helper listens on one port of every loopback address; another port is closed.
TEST(ProberNamespace, TriesThePortWhenThePingGetsNoAnswer) {
    SKIP_WITHOUT(kNetworkNamespace);
    struct Case {
        const char* host;
        const char* port;
        bool byPort;
        int earliestMs;  // when the answer comes, from the start of the batch
        int latestMs;
    };
    const Case cases[] = {
        {"127.0.0.1", "LISTEN", true, 450, 800},
        {"::1", "LISTEN", true, 450, 800},
        {"127.0.0.1", "0LISTEN", true, 450, 800},  // still the number
        {"127.0.0.1", "CLOSED", false, 450, 800},
        {"10.200.0.7", "LISTEN", false, 950, 1400},  // the port gets the time-out again
        {"127.0.0.1", " LISTEN", false, 450, 800},   // not a number: never tried
        {"127.0.0.1", "LISTEN ", false, 450, 800},
        {"127.0.0.1", "+LISTEN", false, 450, 800},
        {"127.0.0.1", "0", false, 450, 800},
        {"127.0.0.1", "65536", false, 450, 800},
        {"127.0.0.1", "", false, 450, 800},
        {"127.0.0.1", "rdp", false, 450, 800},
    };
    Strings args = {"--lo-up",
                    "--ping-group-range",
                    "0 0",
                    "--ignore-echo",
                    "--ignore-echo6",
                    "--silent-net",
                    "--timeout",
                    "500",
                    "--"};
    for (const Case& c : cases) {
        args.insert(args.end(), {c.host, c.port});
    }
    const HelperRun run = RunHelper(kNetworkNamespace, args);
    ExpectEachAnsweredOnceThenDone(run, 1, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].host) + " port \"" + cases[i].port + "\"");
        const Answer& answer = OnlyAnswer(run, 0, i);
        EXPECT_EQ(answer.byPort, cases[i].byPort);
        if (cases[i].byPort) {
            EXPECT_GE(answer.ms, 0);
            EXPECT_LE(answer.ms, kFewMs);
        } else {
            EXPECT_EQ(answer.ms, -1);
        }
        EXPECT_GE(answer.elapsedMs, cases[i].earliestMs);
        EXPECT_LE(answer.elapsedMs, cases[i].latestMs);
    }
    EXPECT_EQ(run.accepted, 3) << "a port that is no number from 1 to 65535 was tried";
}

TEST(ProberNamespace, NeverTriesThePortOfAHostThatAnswersThePing) {
    SKIP_WITHOUT(kNetworkNamespace);
    const HelperRun run = RunHelper(kNetworkNamespace, {"--lo-up", "--timeout", "500", "--",
                                                        "127.0.0.1", "LISTEN", "::1", "LISTEN"});
    ExpectEachAnsweredOnceThenDone(run, 1, 2);
    for (size_t target : {0, 1}) {
        EXPECT_GE(OnlyAnswer(run, 0, target).ms, 0);
        EXPECT_FALSE(OnlyAnswer(run, 0, target).byPort);
    }
    EXPECT_EQ(run.accepted, 0);
}

// 2,000 servers where nothing answers and 20 names that the name server never answers, with a
// window of 64: when the cancel comes, 64 echo requests and 64 connections are in flight and
// every lookup thread is waiting.
TEST(ProberNamespace, CancelEndsAFullWindowAndHangingLookupsAtOnce) {
    SKIP_WITHOUT(kNetworkAndMountNamespace);
    Strings args = {"--lo-up", "--silent-net",     "--silent-dns", "--window",
                    "64",      "--timeout",        "1000",         "--cancel-after",
                    "1300",    "--silent-targets", "2000",         "3389",
                    "--"};
    for (int i = 0; i < 20; ++i) {
        args.insert(args.end(), {"slow" + std::to_string(i) + ".example", "3389"});
    }
    const HelperRun run = RunHelper(kNetworkAndMountNamespace, args);
    ASSERT_EQ(run.command.exitCode, 0) << run.command.err;
    EXPECT_GE(run.cancelMs, 0);
    EXPECT_LE(run.cancelMs, 200);
    EXPECT_EQ(run.afterCancel, 0) << "a handler ran after Cancel had returned";
    const auto batch = run.batches.find(0);
    EXPECT_TRUE(batch == run.batches.end() || batch->second.doneCalls == 0);
    EXPECT_FALSE(run.childLeft);
}

}  // namespace
}  // namespace vardex
