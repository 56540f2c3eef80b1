// End to end on Linux: a stored server's launch plan makes a real FreeRDP log on to a real
// loopback server (freerdp-shadow-cli on a virtual display, NLA against a SAM file), the
// starter and the conversation answering its certificate question and its password prompt. A
// session runs under a deadline, so 124 says it was up when the deadline came; a refused logon
// ends with 147.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "Environment_posix.h"
#include "LaunchOptionsFor.h"
#include "RdpTestServer_posix.h"
#include "TempDir.h"
#include "launch/ClientConversation.h"
#include "launch/LaunchPlan.h"
#include "platform/ClientStarter.h"

namespace vardex {
namespace {

using namespace std::chrono_literals;

class ClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = testing::MissingServerTools();
        clientName_ = "xfreerdp";
        realClient_ = testing::FindProgram(clientName_);
        if (realClient_.empty()) {
            clientName_ = "xfreerdp3";
            realClient_ = testing::FindProgram(clientName_);
        }
        if (realClient_.empty()) {
            missing += " xfreerdp";
        }
        if (!missing.empty()) {
            GTEST_SKIP() << "needs" << missing
                         << " (Debian xvfb, freerdp2-shadow-x11, winpr-utils, freerdp2-x11)";
        }
        const std::string problem = server_.Start();
        ASSERT_TRUE(problem.empty()) << problem;
        ::setenv("HOME", dir.path().c_str(), 1);  // FreeRDP keeps certificates there
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("DISPLAY", server_.display().c_str(), 1);
    }

    // A client of the plan's name that runs the real one under a deadline, after noting its
    // arguments one a line.
    void InstallClient() {
        const std::string bin = dir.File("bin");
        ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
        const std::string script = bin + "/" + clientName_;
        testing::WriteFileBytes(script, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" >\"" +
                                            arguments_ + "\"\nexec timeout 8 \"" + realClient_ +
                                            "\" \"$@\"\n");
        ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
        ::setenv("PATH", bin.c_str(), 1);
    }

    struct End {
        int exitCode = -1;
        std::string message;  // what the user is told
        int certificateQuestions = 0;
    };

    // Connects to the loopback server as a stored server with that password, trusting its
    // certificate once when asked; how the client ended.
    std::optional<End> Connect(const std::string& password, const LaunchOptions& options) {
        ServerRecord server;
        server.address = "127.0.0.1";
        server.port = std::to_string(server_.port());
        server.account = testing::RdpTestServer::kAccount;
        server.password = password;
        std::optional<ClientProgram> plan =
            PlanFreeRdpLaunch(FieldsForServer(server, false), options);
        if (!plan) {
            return std::nullopt;
        }
        std::mutex mutex;
        std::optional<End> end;
        End progress;
        ClientConversation conversation(plan->password);
        const std::unique_ptr<ClientStarter> starter = MakeSystemClientStarter();
        starter->OnClientEvent([&](const ClientEvent& event) {
            std::lock_guard<std::mutex> lock(mutex);
            if (event.kind == ClientEvent::Kind::Ended) {
                progress.exitCode = event.exitCode;
                progress.message = conversation.EndMessage(event.exitCode, event.server);
                end = progress;
                return;
            }
            const ClientConversation::Step step = conversation.Read(event.stream, event.bytes);
            std::string write = step.write;
            if (step.ask) {
                ++progress.certificateQuestions;
                write += conversation.Answer(CertificateAnswer::AcceptOnce);
            }
            if (!write.empty()) {
                starter->WriteToClient(event.tag, write);
            }
        });
        plan->password.reset();
        const ClientStartResult started = starter->Start(*plan);
        EXPECT_TRUE(started.started) << started.reason;
        const auto ended = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return end.has_value();
        };
        if (!started.started || !testing::WaitUntil(ended, 60s)) {
            return std::nullopt;
        }
        std::lock_guard<std::mutex> lock(mutex);
        return end;
    }

    std::string Arguments() const { return testing::ReadFileBytes(arguments_); }

    static constexpr const char* kPassword = testing::RdpTestServer::kPassword;
    testing::TempDir dir;

private:
    testing::SavedEnvironment savedHome_{"HOME"};
    testing::SavedEnvironment savedConfig_{"XDG_CONFIG_HOME"};
    testing::SavedEnvironment savedDisplay_{"DISPLAY"};
    testing::SavedEnvironment savedPath_{"PATH"};
    testing::RdpTestServer server_;
    std::string clientName_;
    std::string realClient_;
    std::string arguments_ = dir.File("client.arguments");
};

// The settings every connection file carries (colour depth, sound played here, connection bar,
// reconnection) reach a whole full-screen session, which has to stay up: FreeRDP ends a session
// at its first picture in a depth it cannot draw, and there may be no sound device here.
TEST_F(ClientEndToEnd, TheRightPasswordLogsOnAndAWrongOneIsRefusedAndSaidSo) {
    InstallClient();
    const std::optional<End> session = Connect(kPassword, testing::LaunchOptionsFor(3, false));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->exitCode, 124);
    EXPECT_EQ(session->message, "");
    EXPECT_EQ(session->certificateQuestions, 1);  // a certificate nobody trusted before
    const std::string arguments = Arguments();
    for (const char* expected :
         {"\n/f\n", "\n/bpp:16\n", "\n/sound\n",
          "\n/floatbar:sticky:on,default:visible,show:fullscreen\n", "\n+auto-reconnect\n"}) {
        EXPECT_NE(arguments.find(expected), std::string::npos) << expected << " in\n" << arguments;
    }
    EXPECT_EQ(arguments.find(kPassword), std::string::npos);

    const std::optional<End> refused =
        Connect("wrong password", testing::LaunchOptionsFor(1, false));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exitCode, 147);
    EXPECT_EQ(refused->message.find("远程桌面服务器“127.0.0.1:"), 0u) << refused->message;
}

}  // namespace
}  // namespace vardex
