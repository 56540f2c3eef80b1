// Starting the client on Linux: the plan's FreeRDP, here a fake one found on PATH that records
// what it got.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "Environment_posix.h"
#include "LaunchOptionsFor.h"
#include "TempDir.h"
#include "launch/LaunchPlan.h"
#include "platform/ClientStarter.h"

namespace vardex {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Only NUL-terminated pieces are kept: "a\0b\0" gives {"a", "b"}, while "a\0b" gives {"a"},
// because the text after the last NUL is dropped.
Strings SplitAtZero(const std::string& bytes) {
    Strings pieces;
    size_t start = 0;
    for (size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Polls through WaitUntil until the file exists, for at most the limit; the fake client's records
// show up only once it has written them.
bool WaitFor(const std::string& path, std::chrono::milliseconds limit) {
    return testing::WaitUntil([&] { return std::filesystem::exists(path); }, limit);
}

// True once the process is gone for good, not left behind as a zombie.
bool Reaped(long pid, std::chrono::milliseconds limit) {
    // Checks every 10 ms whether /proc still has the pid's folder, which stays there while the
    // process is a zombie and goes away only once it has been waited for.
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::string proc = "/proc/" + std::to_string(pid);
    while (std::filesystem::exists(proc)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// PATH holds nothing but the fixture's bin folder, so a client can be found there only after
// InstallClient has linked one in.
class ClientStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders must not exist yet, so every test starts with an empty bin and an empty
        // record folder.
        ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(record.c_str(), 0700), 0);
        ::setenv("PATH", bin.c_str(), 1);
        ::setenv("VARDEX_FAKE_CLIENT_RECORD", record.c_str(), 1);
        ::unsetenv("VARDEX_FAKE_CLIENT_EXIT");
    }

    void InstallClient(const char* name) {
        // A symlink keeps the fake's code while giving it the name under test, which it then sees
        // as its first argument.
        ASSERT_EQ(::symlink(FAKE_RDP_CLIENT_PATH, (bin + "/" + name).c_str()), 0);
    }

    // Full screen without /admin; the dereference relies on planning succeeding for these complete
    // fields.
    static ClientProgram Plan(std::optional<std::string> password) {
        ConnectionFields fields;
        fields.address = "192.168.1.10";
        fields.port = "3389";
        fields.account = "administrator";
        fields.password = std::move(password);
        return *PlanFreeRdpLaunch(fields, testing::LaunchOptionsFor(3, false));
    }

    std::string Recorded(const char* name) { return testing::ReadFileBytes(record + "/" + name); }

    // dir has to be declared before bin and record, because members are built in declaration order
    // and both paths come from it.
    testing::TempDir dir;
    std::string bin = dir.File("bin");
    std::string record = dir.File("record");
    std::unique_ptr<ClientStarter> starter = MakeSystemClientStarter();
    testing::SavedEnvironment savedPath{"PATH"};
    testing::SavedEnvironment savedRecord{"VARDEX_FAKE_CLIENT_RECORD"};
    testing::SavedEnvironment savedExit{"VARDEX_FAKE_CLIENT_EXIT"};
};

// The client gets the plan's arguments, and the password only on its standard input, written
// there when it asks; what it writes is told as it comes, and its end with its exit code.
TEST_F(ClientStartTest, TheStarterTalksWithTheClientOnItsStandardStreams) {
    // Two rounds, one that exits normally and one that exits with 147; the record folder is
    // emptied each round so files left by the first round cannot pass the second.
    InstallClient("xfreerdp");
    for (const int exitCode : {0, 147}) {
        SCOPED_TRACE(exitCode);
        std::filesystem::remove_all(record);
        std::filesystem::create_directory(record);
        ::setenv("VARDEX_FAKE_CLIENT_EXIT", std::to_string(exitCode).c_str(), 1);
        std::mutex mutex;
        std::string output;
        std::string error;
        std::optional<int> ended;
        ClientStarter& client = *starter;
        starter->OnClientEvent([&](const ClientEvent& event) {
            std::lock_guard<std::mutex> lock(mutex);
            // Each event carries the tag set on the plan below, so 42 proves the tag is passed
            // through.
            EXPECT_EQ(event.tag, 42u);
            if (event.kind == ClientEvent::Kind::Ended) {
                ended = event.exitCode;
                EXPECT_EQ(event.server, "192.168.1.10:3389");
            } else if (event.stream == ClientStream::Error) {
                error += event.bytes;
                // Error output builds up across events, since the prompt may arrive in pieces; the
                // password is written only once "Password: " has shown up.
                if (error.find("Password: ") != std::string::npos) {
                    EXPECT_TRUE(client.WriteToClient(42, "S3cret pw\n"));
                }
            } else {
                output += event.bytes;
            }
        });
        ClientProgram plan = Plan("S3cret pw");
        plan.tag = 42;
        const ClientStartResult result = starter->Start(plan);
        ASSERT_TRUE(result.started) << result.reason;
        EXPECT_EQ(result.clientName, "xfreerdp");
        const auto hasEnded = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return ended.has_value();
        };
        ASSERT_TRUE(testing::WaitUntil(hasEnded, 10s));
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(*ended, exitCode);
        EXPECT_EQ(output, "connecting\n");
        // The fake records its own argv: its name first, then exactly the plan's arguments.
        Strings expected = {"xfreerdp"};
        expected.insert(expected.end(), plan.arguments.begin(), plan.arguments.end());
        EXPECT_EQ(SplitAtZero(Recorded("args")), expected);
        EXPECT_EQ(SplitAtZero(Recorded("cmdline")), expected);
        EXPECT_EQ(Recorded("stdin"), "S3cret pw\n");
        // The password must reach only standard input: neither the command line nor the
        // environment may hold it.
        EXPECT_EQ(Recorded("cmdline").find("S3cret"), std::string::npos);
        EXPECT_EQ(Recorded("environ").find("S3cret"), std::string::npos);
        EXPECT_TRUE(Reaped(result.processId, 5s)) << "the client is left as a zombie";
        // Once the client has ended and been reaped, a write to its tag is refused.
        EXPECT_FALSE(starter->WriteToClient(42, "late\n"));  // it is gone
    }
}

// Only xfreerdp3 is installed, so the starter has to fall back to it.
TEST_F(ClientStartTest, Xfreerdp3IsTakenWhenItIsTheOnlyOne) {
    InstallClient("xfreerdp3");
    const ClientStartResult result = starter->Start(Plan("pw"));
    ASSERT_TRUE(result.started) << result.reason;
    EXPECT_EQ(result.clientName, "xfreerdp3");
    ASSERT_TRUE(WaitFor(record + "/args", 10s));
    EXPECT_EQ(SplitAtZero(Recorded("args")).at(0), "xfreerdp3");
    // No event handler is set here, so the test keeps trying for up to 10 s until a newline
    // written with tag 0 is taken, and then waits for the fake's done record.
    ASSERT_TRUE(testing::WaitUntil([&] { return starter->WriteToClient(0, "\n"); }, 10s));
    ASSERT_TRUE(WaitFor(record + "/done", 10s));
    EXPECT_EQ(SplitAtZero(Recorded("args")).at(0), "xfreerdp3");
}

// Nothing is installed, so the lookup fails, and the first name tried, xfreerdp, is the one
// reported.
TEST_F(ClientStartTest, MissingClientIsReportedByName) {
    const ClientStartResult result = starter->Start(Plan("pw"));
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.problem, ClientStartProblem::ClientMissing);
    EXPECT_EQ(result.clientName, "xfreerdp");
    EXPECT_NE(result.reason.find("xfreerdp"), std::string::npos);
}

}  // namespace
}  // namespace vardex
