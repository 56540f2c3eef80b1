// End to end on Linux: a stored server's launch plan makes a real FreeRDP log on to a real
// loopback server (freerdp-shadow-cli on a virtual display, NLA against a SAM file), the
// starter and the conversation answering its certificate question and its password prompt. A
// session runs under a deadline, so 124 says it was up when the deadline came; a refused logon
// ends with 147.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Environment_posix.h"
#include "LaunchOptionsFor.h"
#include "TempDir.h"
#include "launch/ClientConversation.h"
#include "launch/LaunchPlan.h"
#include "platform/ClientStarter.h"

extern char** environ;

namespace vardex {
namespace {

using namespace std::chrono_literals;

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// Starts a helper process of the test with its output in a log file; extraFd, when given, is
// passed on as descriptor 3.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (extraFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    }
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, copies[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class ClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        for (const char* tool : {"Xvfb", "freerdp-shadow-cli", "winpr-hash"}) {
            tools_[tool] = FindProgram(tool);
            if (tools_[tool].empty()) {
                missing += std::string(" ") + tool;
            }
        }
        clientName_ = "xfreerdp";
        realClient_ = FindProgram(clientName_);
        if (realClient_.empty()) {
            clientName_ = "xfreerdp3";
            realClient_ = FindProgram(clientName_);
        }
        if (realClient_.empty()) {
            missing += " xfreerdp";
        }
        if (!missing.empty()) {
            GTEST_SKIP() << "needs" << missing
                         << " (Debian xvfb, freerdp2-shadow-x11, winpr-utils, freerdp2-x11)";
        }
        ::setenv("HOME", dir.path().c_str(), 1);  // FreeRDP keeps certificates there
        ::unsetenv("XDG_CONFIG_HOME");
        StartDisplay();
        StartServer();
    }

    void TearDown() override {
        Stop(server_);
        Stop(display_);
    }

    void StartDisplay() {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        display_ = Spawn(
            {tools_["Xvfb"], "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
            dir.File("xvfb.log"), ends[1]);
        ::close(ends[1]);
        ASSERT_GT(display_, 0);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ends[0]);
        ASSERT_FALSE(number.empty()) << testing::ReadFileBytes(dir.File("xvfb.log"));
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void StartServer() {
        const std::string sam = dir.File("sam");
        const pid_t hash =
            Spawn({tools_["winpr-hash"], "-u", "administrator", "-p", kPassword, "-f", "sam"}, sam);
        ASSERT_GT(hash, 0);
        int status = 0;
        ::waitpid(hash, &status, 0);
        ASSERT_EQ(status, 0) << testing::ReadFileBytes(sam);
        port_ = FreeLoopbackPort();
        ASSERT_GT(port_, 0);
        // On a busy machine the shadow server may fail to reach a display that has only just
        // come up; it says so and ends, and another start then works.
        for (int attempt = 0; attempt < 3; ++attempt) {
            server_ =
                Spawn({tools_["freerdp-shadow-cli"], "/bind-address:127.0.0.1",
                       "/port:" + std::to_string(port_), "/sec:nla", "/sam-file:" + sam, "+auth"},
                      dir.File("server.log"));
            ASSERT_GT(server_, 0);
            bool ended = false;
            testing::WaitUntil(
                [&] {
                    ended = ::waitpid(server_, nullptr, WNOHANG) == server_;
                    return ended || Accepts(port_);
                },
                20s);
            if (!ended) {
                break;
            }
            server_ = -1;
            std::this_thread::sleep_for(500ms);
        }
        ASSERT_TRUE(server_ > 0 && Accepts(port_))
            << testing::ReadFileBytes(dir.File("server.log"));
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
        server.port = std::to_string(port_);
        server.account = "administrator";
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

    static constexpr const char* kPassword = "S3cret pw";
    testing::TempDir dir;

private:
    testing::SavedEnvironment savedHome_{"HOME"};
    testing::SavedEnvironment savedConfig_{"XDG_CONFIG_HOME"};
    testing::SavedEnvironment savedDisplay_{"DISPLAY"};
    testing::SavedEnvironment savedPath_{"PATH"};
    std::map<std::string, std::string> tools_;
    std::string clientName_;
    std::string realClient_;
    std::string arguments_ = dir.File("client.arguments");
    pid_t display_ = -1;
    pid_t server_ = -1;
    int port_ = 0;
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
