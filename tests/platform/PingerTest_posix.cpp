// The Linux pinger against real ICMP: on loopback in this process, and through the ping_probe
// helper inside network namespaces of the test's own for hosts that do not answer, refused means,
// false replies and a name server that never answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RunCommand_posix.h"
#include "platform/Pinger.h"

namespace vardex {
namespace {

using testing::Command;
using testing::kNetworkAndMountNamespace;
using testing::kNetworkNamespace;
using testing::RunCommand;
using testing::Strings;

struct Ping {
    int result;
    int elapsedMs;
};

struct Probe {
    Command command;
    std::vector<Ping> pings;
    int descriptorsBefore = -1;
    int descriptorsAfter = -2;
    bool childLeft = true;
};

// Runs the helper under prefix (a namespace, another user) with args, and reads its report.
Probe RunProbe(const Strings& prefix, const Strings& args,
               const std::string& helper = PING_PROBE_PATH, const Strings* environment = nullptr) {
    Strings argv = prefix;
    argv.push_back(helper);
    argv.insert(argv.end(), args.begin(), args.end());
    Probe probe;
    probe.command = RunCommand(argv, environment);
    std::istringstream lines(probe.command.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "descriptors") {
            words >> probe.descriptorsBefore >> probe.descriptorsAfter;
        } else if (first == "child") {
            std::string state;
            words >> state;
            probe.childLeft = state != "none";
        } else {
            Ping ping{};
            ping.result = std::stoi(first);
            words >> ping.elapsedMs;
            probe.pings.push_back(ping);
        }
    }
    return probe;
}

#define SKIP_WITHOUT(unshare) SKIP_WITHOUT_NAMESPACE(unshare, PING_PROBE_PATH)

// The helper ran, pinged every host, and left no descriptor open and no child behind.
void ExpectCompleteAndClean(const Probe& probe, size_t hosts) {
    ASSERT_EQ(probe.command.exitCode, 0) << probe.command.err;
    ASSERT_EQ(probe.pings.size(), hosts) << probe.command.out;
    EXPECT_EQ(probe.descriptorsAfter, probe.descriptorsBefore) << "a descriptor was left open";
    EXPECT_FALSE(probe.childLeft) << "a ping program was left running or unreaped";
}

constexpr int kFewMs = 50;  // loopback answers in well under this, even on a busy machine

TEST(Pinger, AnswersOnLoopbackInEveryAddressForm) {
    auto pinger = MakeSystemPinger();
    if (pinger->PingHost("127.0.0.1", 2000) < 0) {
        for (PingMeans means :
             {PingMeans::DatagramSocket, PingMeans::RawSocket, PingMeans::PingProgram}) {
            ASSERT_LT(MakeSystemPinger(means)->PingHost("127.0.0.1", 2000), 0)
                << "a means answers that the automatic choice did not find";
        }
        GTEST_SKIP() << "no ICMP means is open to this user here";
    }
    const char* hosts[] = {"127.0.0.1",  "127.1",       "0x7f.0.0.1", "0177.0.0.1",
                           "2130706433", "127.0.3.232", "localhost"};
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        const int ms = pinger->PingHost(host, 2000);
        EXPECT_GE(ms, 0);
        EXPECT_LE(ms, kFewMs);
    }
}

TEST(Pinger, RefusesATextThatANulWouldCutShort) {
    auto pinger = MakeSystemPinger();
    for (const std::string& host : {std::string("127.0.0.1\0x", 11), std::string("\0", 1)}) {
        SCOPED_TRACE(host.size());
        EXPECT_EQ(pinger->PingHost(host, 2000), -1);
    }
}

// Each means on its own, inside a namespace where the test decides what answers.
class PingerEachMeans : public ::testing::TestWithParam<const char*> {
protected:
    Probe ProbeInNamespace(const Strings& setup, const Strings& hosts) {
        Strings args = {"--lo-up", "--ping-group-range", "0 0", "--means", GetParam()};
        args.insert(args.end(), setup.begin(), setup.end());
        args.push_back("--");
        args.insert(args.end(), hosts.begin(), hosts.end());
        return RunProbe(kNetworkNamespace, args);
    }
};

TEST_P(PingerEachMeans, AnswersOnLoopback) {
    SKIP_WITHOUT(kNetworkNamespace);
    const Probe probe = ProbeInNamespace({}, {"127.0.0.1", "127.1", "localhost"});
    ExpectCompleteAndClean(probe, 3);
    for (const Ping& ping : probe.pings) {
        EXPECT_GE(ping.result, 0);
        EXPECT_LE(ping.result, kFewMs);
    }
}

TEST_P(PingerEachMeans, GivesUpAtTheTimeOut) {
    SKIP_WITHOUT(kNetworkNamespace);
    struct Case {
        int timeoutMs;
        int earliestMs;
        int latestMs;
    };
    // 500 ms is less than the whole second that the ping program counts in.
    for (const Case& c : {Case{2000, 1900, 2500}, Case{500, 450, 800}}) {
        SCOPED_TRACE(c.timeoutMs);
        const Probe probe = ProbeInNamespace(
            {"--ignore-echo", "--timeout", std::to_string(c.timeoutMs)}, {"127.0.0.1"});
        ExpectCompleteAndClean(probe, 1);
        if (probe.pings.size() == 1) {
            EXPECT_EQ(probe.pings[0].result, -1);
            EXPECT_GE(probe.pings[0].elapsedMs, c.earliestMs);
            EXPECT_LE(probe.pings[0].elapsedMs, c.latestMs);
        }
    }
}

TEST_P(PingerEachMeans, CancelEndsThePingInFlightAndEveryLaterOne) {
    SKIP_WITHOUT(kNetworkNamespace);
    const Probe probe =
        ProbeInNamespace({"--ignore-echo", "--timeout", "2000", "--cancel-after", "300"},
                         {"127.0.0.1", "127.0.0.1"});
    ExpectCompleteAndClean(probe, 2);
    if (probe.pings.size() == 2) {
        EXPECT_EQ(probe.pings[0].result, -1);
        EXPECT_GE(probe.pings[0].elapsedMs, 250) << "the ping was not in flight";
        EXPECT_LE(probe.pings[0].elapsedMs, 300 + 100);
        EXPECT_EQ(probe.pings[1].result, -1);
        EXPECT_LE(probe.pings[1].elapsedMs, kFewMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Means, PingerEachMeans,
                         ::testing::Values("automatic", "datagram", "raw", "program"));

using PingerSocketMeans = PingerEachMeans;

// The only replies here are false ones (another identifier, another sequence number), and a raw
// socket also sees its own request: none of them is an answer.
TEST_P(PingerSocketMeans, TakesOnlyTheReplyToItsOwnRequest) {
    SKIP_WITHOUT(kNetworkNamespace);
    const Probe probe =
        ProbeInNamespace({"--ignore-echo", "--false-replies", "--timeout", "1000"}, {"127.0.0.1"});
    ExpectCompleteAndClean(probe, 1);
    if (probe.pings.size() == 1) {
        EXPECT_EQ(probe.pings[0].result, -1);
        EXPECT_GE(probe.pings[0].elapsedMs, 900);
    }
}

INSTANTIATE_TEST_SUITE_P(Means, PingerSocketMeans,
                         ::testing::Values("automatic", "datagram", "raw"));

// A fresh namespace keeps the kernel's default ping_group_range, which admits nobody.
TEST(PingerNamespace, RefusedDatagramSocketIsDetectedAndTheNextMeansUsed) {
    SKIP_WITHOUT(kNetworkNamespace);
    const Probe datagram =
        RunProbe(kNetworkNamespace, {"--lo-up", "--means", "datagram", "127.0.0.1"});
    ExpectCompleteAndClean(datagram, 1);
    if (datagram.pings.size() == 1) {
        EXPECT_EQ(datagram.pings[0].result, -1);
        EXPECT_LE(datagram.pings[0].elapsedMs, kFewMs);
    }
    const Probe automatic =
        RunProbe(kNetworkNamespace, {"--lo-up", "--means", "automatic", "127.0.0.1"});
    ExpectCompleteAndClean(automatic, 1);
    if (automatic.pings.size() == 1) {
        EXPECT_GE(automatic.pings[0].result, 0);
        EXPECT_LE(automatic.pings[0].result, kFewMs);
    }
}

// There is no network in the namespace, so no name query leaves the machine. The text is used
// as stored: inet_addr rules read a dotted address up to the first blank and ignore the rest;
// anything else goes to the name lookup.
TEST(PingerNamespace, TextsAreReadAsStoredAndEndQuickly) {
    SKIP_WITHOUT(kNetworkNamespace);
    enum class Outcome { Answers, Fails, Either };
    struct Case {
        std::string host;
        Outcome outcome;
    };
    const Case cases[] = {
        {"", Outcome::Fails},
        {"no-such-host.invalid", Outcome::Fails},
        {"999.1.1.1", Outcome::Either},
        {" 127.0.0.1", Outcome::Either},
        {"127.0.0.1 ", Outcome::Answers},
        {"127.0.0.1 junk", Outcome::Answers},
        {"127.0.0.1x", Outcome::Fails},                // no dotted address: a name
        {"\xB7\xFE\xCE\xF1\xC6\xF7", Outcome::Fails},  // 服务器
        {"\x81", Outcome::Fails},                      // a lead byte without its trail byte
    };
    Strings args = {"--lo-up", "--ping-group-range", "0 0", "--"};
    for (const Case& c : cases) {
        args.push_back(c.host);
    }
    const Probe probe = RunProbe(kNetworkNamespace, args);
    ExpectCompleteAndClean(probe, std::size(cases));
    for (size_t i = 0; i < probe.pings.size() && i < std::size(cases); ++i) {
        SCOPED_TRACE("host \"" + cases[i].host + "\"");
        EXPECT_GE(probe.pings[i].result, -1);
        EXPECT_LE(probe.pings[i].result, kFewMs);
        if (cases[i].outcome == Outcome::Fails) {
            EXPECT_EQ(probe.pings[i].result, -1);
        } else if (cases[i].outcome == Outcome::Answers) {
            EXPECT_GE(probe.pings[i].result, 0);
        }
        EXPECT_LE(probe.pings[i].elapsedMs, 1000);
    }
}

// The name server here takes the query and never answers; the resolver would wait ten seconds.
TEST(PingerNamespace, CancelEndsAHangingNameLookup) {
    SKIP_WITHOUT(kNetworkAndMountNamespace);
    const Probe probe = RunProbe(
        kNetworkAndMountNamespace,
        {"--lo-up", "--silent-dns", "--cancel-after", "300", "--", "slow.example", "127.0.0.1"});
    ASSERT_EQ(probe.command.exitCode, 0) << probe.command.err;
    ASSERT_EQ(probe.pings.size(), 2u);
    EXPECT_EQ(probe.pings[0].result, -1);
    EXPECT_GE(probe.pings[0].elapsedMs, 250);
    EXPECT_LE(probe.pings[0].elapsedMs, 300 + 100);
    EXPECT_EQ(probe.pings[1].result, -1);
    EXPECT_LE(probe.pings[1].elapsedMs, kFewMs);
}

// What another user needs to run the probe from a checkout in a private folder (a clone under
// root's home, or in mktemp -d), which that user cannot reach: a copy of the probe in a folder
// open to all, and the sanitizers' options without a suppressions file, which a sanitizer that
// cannot read it ends the probe for. The suppressions name only Qt's frames; the probe has none.
class ProbeForAnotherUser {
public:
    ProbeForAnotherUser() {
        std::string folder = (std::filesystem::temp_directory_path() / "vardex-probe-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) {
            return;
        }
        folder_ = folder;
        helper_ = folder_ + "/ping_probe";
        std::error_code error;
        std::filesystem::copy_file(PING_PROBE_PATH, helper_, error);
        ::chmod(folder_.c_str(), 0755);
        ::chmod(helper_.c_str(), 0755);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            environment_.push_back(WithoutSuppressions(*variable));
        }
    }
    ~ProbeForAnotherUser() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProbeForAnotherUser(const ProbeForAnotherUser&) = delete;
    ProbeForAnotherUser& operator=(const ProbeForAnotherUser&) = delete;

    const std::string& Helper() const { return helper_; }
    const Strings& Environment() const { return environment_; }

private:
    static std::string WithoutSuppressions(const std::string& variable) {
        const size_t equals = variable.find('=');
        const std::string name = variable.substr(0, equals);
        constexpr std::string_view kOptions = "SAN_OPTIONS";  // ASAN_, TSAN_, UBSAN_ ...
        if (equals == std::string::npos || name.size() < kOptions.size() ||
            name.compare(name.size() - kOptions.size(), kOptions.size(), kOptions) != 0) {
            return variable;
        }
        std::string kept;
        std::istringstream options(variable.substr(equals + 1));
        for (std::string option; options >> option;) {
            std::istringstream parts(option);  // the sanitizers also take ":" between options
            for (std::string part; std::getline(parts, part, ':');) {
                if (!part.empty() && part.rfind("suppressions=", 0) != 0) {
                    kept += (kept.empty() ? "" : " ") + part;
                }
            }
        }
        return name + "=" + kept;
    }

    std::string folder_;
    std::string helper_;
    Strings environment_;
};

// As a user without privileges on this machine's own loopback: no raw socket, and datagram
// sockets only where ping_group_range admits the user.
TEST(PingerUnprivileged, EveryMeansAnswersOrFailsAndAutomaticFindsOneThatWorks) {
    Strings prefix;
    std::optional<ProbeForAnotherUser> forNobody;
    if (::geteuid() == 0) {
        prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"};
        if (RunCommand({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"})
                .exitCode != 0) {
            GTEST_SKIP() << "setpriv cannot switch to an unprivileged user here";
        }
        forNobody.emplace();
    }
    bool anyAnswered = false;
    for (const char* means : {"datagram", "raw", "program", "automatic"}) {
        SCOPED_TRACE(means);
        const Probe probe = RunProbe(prefix, {"--means", means, "--timeout", "2000", "127.0.0.1"},
                                     forNobody ? forNobody->Helper() : PING_PROBE_PATH,
                                     forNobody ? &forNobody->Environment() : nullptr);
        ExpectCompleteAndClean(probe, 1);
        if (probe.pings.size() != 1) {
            continue;
        }
        const Ping& ping = probe.pings[0];
        EXPECT_GE(ping.result, -1);
        EXPECT_LE(ping.result, kFewMs);
        EXPECT_LE(ping.elapsedMs, 2500);
        if (std::string(means) == "automatic") {
            EXPECT_EQ(ping.result >= 0, anyAnswered);
        } else {
            anyAnswered = anyAnswered || ping.result >= 0;
        }
    }
}

}  // namespace
}  // namespace vardex
