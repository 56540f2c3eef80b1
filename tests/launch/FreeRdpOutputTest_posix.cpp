// A real FreeRDP 2 against a real loopback server, driven the way the platform has to drive it
// to put its certificate questions to the user: the client's three standard streams are pipes,
// it runs in a session of its own (no terminal, so it asks on those pipes), both output streams
// are read as they come, each prompt is answered on its standard input, which stays open.
// Without /from-stdin the client asks for the password on standard error after the
// certificate; with it, it refuses an unknown or changed certificate without asking.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "RdpTestServer_posix.h"
#include "launch/FreeRdpOutput.h"

namespace vardex {
namespace {

using namespace std::chrono_literals;

struct ClientRun {
    std::optional<int> exitCode;  // nullopt: still running at the deadline, then stopped
    std::string error;            // standard error
    std::vector<ClientPrompt> prompts;
    std::optional<CertificateQuestion> lastCertificate;
};

// The bytes to write for a prompt.
using Answerer = std::function<std::string(const ClientPrompt&)>;

struct Pipe {
    Pipe() { ok = ::pipe2(ends, O_CLOEXEC) == 0; }
    ~Pipe() {
        Close(0);
        Close(1);
    }
    void Close(int end) {
        if (ends[end] >= 0) {
            ::close(ends[end]);
            ends[end] = -1;
        }
    }
    int ends[2] = {-1, -1};
    bool ok = false;
};

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            return;  // the client has gone; its end tells why
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

ClientRun RunClient(std::vector<std::string> arguments, const std::string& home,
                    const std::string& display, std::string_view input, bool closeInput,
                    const Answerer& answer, std::chrono::seconds deadline) {
    ClientRun run;
    Pipe in, out, err;
    if (!in.ok || !out.ok || !err.ok) {
        ADD_FAILURE() << "no pipes";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    arguments.insert(arguments.begin(), testing::FindProgram("xfreerdp"));
    std::vector<std::string> environment =
        testing::EnvironmentWith({"HOME=" + home, "XDG_CONFIG_HOME", "DISPLAY=" + display});
    pid_t pid = -1;
    const int started =
        ::posix_spawn(&pid, arguments[0].c_str(), &actions, &attributes,
                      testing::Pointers(arguments).data(), testing::Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0];
        return run;
    }
    in.Close(0);
    out.Close(1);
    err.Close(1);
    WriteAll(in.ends[1], input);
    if (closeInput) {
        in.Close(1);
    }

    FreeRdpOutputReader reader;
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool timedOut = false;
    while (out.ends[0] >= 0 || err.ends[0] >= 0) {
        if (std::chrono::steady_clock::now() > end) {
            timedOut = true;
            ::kill(pid, SIGTERM);
            break;
        }
        // Standard error first: the client warns of a name mismatch there before it asks.
        Pipe* pipes[2] = {&err, &out};
        pollfd streams[2] = {{err.ends[0], POLLIN, 0}, {out.ends[0], POLLIN, 0}};
        if (::poll(streams, 2, 100) <= 0) {
            continue;
        }
        std::vector<ClientPrompt> prompts;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            char bytes[4096];
            const ssize_t count = ::read(streams[i].fd, bytes, sizeof bytes);
            if (count <= 0) {
                pipes[i]->Close(0);
                continue;
            }
            const std::string_view read(bytes, static_cast<size_t>(count));
            const ClientStream stream = i == 0 ? ClientStream::Error : ClientStream::Output;
            if (stream == ClientStream::Error) {
                run.error.append(read);
            }
            for (ClientPrompt& prompt : reader.Read(stream, read)) {
                prompts.push_back(std::move(prompt));
            }
        }
        for (const ClientPrompt& prompt : prompts) {
            if (in.ends[1] >= 0) {
                WriteAll(in.ends[1], answer(prompt));
            }
            run.prompts.push_back(prompt);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!timedOut && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.lastCertificate = reader.LastCertificate();
    return run;
}

bool IsSha256Fingerprint(const std::string& text) {
    if (text.size() != 32 * 3 - 1) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (i % 3 == 2 ? c != ':' : !hex) {
            return false;
        }
    }
    return true;
}

class FreeRdpPrompts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = testing::MissingServerTools();
        if (testing::FindProgram("xfreerdp").empty()) {
            missing += " xfreerdp";
        }
        if (!missing.empty()) {
            GTEST_SKIP() << "needs" << missing
                         << " (Debian xvfb, freerdp2-shadow-x11, winpr-utils, freerdp2-x11)";
        }
        // An answer written after the client has gone must not end the test.
        previousPipeHandler_ = ::signal(SIGPIPE, SIG_IGN);
        const std::string problem = server_.Start();
        ASSERT_TRUE(problem.empty()) << problem;
    }

    void TearDown() override {
        if (previousPipeHandler_ != SIG_ERR) {
            ::signal(SIGPIPE, previousPipeHandler_);
        }
    }

    // A home of its own per client, so FreeRDP's store of known certificates starts empty.
    std::string Home(const std::string& name) {
        const std::string home = dir_.File(name);
        std::filesystem::create_directories(home);
        return home;
    }

    static std::string KnownHosts(const std::string& home) {
        return testing::ReadFileBytes(home + "/.config/freerdp/known_hosts2");
    }

    std::vector<std::string> Arguments(int port, std::vector<std::string> more = {}) const {
        more.insert(more.begin(), {"/v:127.0.0.1:" + std::to_string(port),
                                   std::string("/u:") + testing::RdpTestServer::kAccount});
        return more;
    }

    // Answers the certificate question with answer and the password prompt with password.
    ClientRun Connect(const std::string& home, CertificateAnswer answer,
                      const std::string& password, std::chrono::seconds deadline = 30s) {
        return RunClient(
            Arguments(server_.port()), home, server_.display(), "", false,
            [&](const ClientPrompt& prompt) {
                return prompt.kind == ClientPrompt::Kind::Certificate
                           ? std::string(CertificateAnswerBytes(answer))
                           : password + "\n";
            },
            deadline);
    }

    testing::RdpTestServer server_;
    testing::TempDir dir_;

private:
    void (*previousPipeHandler_)(int) = SIG_ERR;
};

TEST_F(FreeRdpPrompts, ANewCertificateAcceptedOnceThenAWrongPassword) {
    const std::string home = Home("client");
    const ClientRun run = Connect(home, CertificateAnswer::AcceptOnce, "wrong password");
    ASSERT_EQ(run.prompts.size(), 2u) << run.error;
    ASSERT_EQ(run.prompts[0].kind, ClientPrompt::Kind::Certificate);
    const CertificateQuestion& question = run.prompts[0].certificate;
    EXPECT_FALSE(question.changed);
    EXPECT_EQ(question.host, "127.0.0.1");
    EXPECT_EQ(question.port, server_.port());
    // The server's own certificate names the machine.
    EXPECT_EQ(question.subject, "CN = " + question.commonName);
    EXPECT_EQ(question.issuer, question.subject);
    EXPECT_EQ(question.nameMismatch, question.commonName != "127.0.0.1");
    EXPECT_TRUE(IsSha256Fingerprint(question.fingerprint)) << question.fingerprint;
    EXPECT_EQ(run.prompts[1].kind, ClientPrompt::Kind::Password);
    ASSERT_EQ(run.exitCode, 147) << run.error;
    EXPECT_EQ(ClassifyClientEnd(*run.exitCode, run.error), ClientEndKind::LogonRefused)
        << run.error;
    EXPECT_EQ(KnownHosts(home).find(question.fingerprint), std::string::npos);
}

TEST_F(FreeRdpPrompts, NothingListeningAsksNothing) {
    const ClientRun run = RunClient(
        Arguments(testing::FreeLoopbackPort()), Home("client"), server_.display(), "", false,
        [](const ClientPrompt&) { return std::string("\n"); }, 30s);
    EXPECT_TRUE(run.prompts.empty());
    ASSERT_EQ(run.exitCode, 147) << run.error;
    EXPECT_EQ(ClassifyClientEnd(*run.exitCode, run.error), ClientEndKind::ConnectionRefused)
        << run.error;
}

TEST_F(FreeRdpPrompts, ACertificateAcceptedForGoodAndThenChanged) {
    const std::string home = Home("client");
    // Accepted for good, and the right password: the session stays up until it is stopped.
    const ClientRun first =
        Connect(home, CertificateAnswer::AcceptPermanently, testing::RdpTestServer::kPassword, 8s);
    ASSERT_EQ(first.prompts.size(), 2u) << first.error;
    EXPECT_EQ(first.exitCode, std::nullopt) << first.error;
    const std::string stored = first.prompts[0].certificate.fingerprint;
    EXPECT_NE(KnownHosts(home).find("127.0.0.1 " + std::to_string(server_.port()) + " " + stored),
              std::string::npos)
        << KnownHosts(home);

    const std::string problem = server_.RestartWithNewCertificate();
    ASSERT_TRUE(problem.empty()) << problem;

    // The launch arguments of today, /cert:tofu with the password ahead on a closed input: the
    // client refuses the changed certificate without asking, and describes it.
    const ClientRun unasked = RunClient(
        Arguments(server_.port(), {"/cert:tofu", "/from-stdin:force"}), home, server_.display(),
        std::string(testing::RdpTestServer::kPassword) + "\n", true,
        [](const ClientPrompt&) { return std::string(); }, 30s);
    for (const ClientPrompt& prompt : unasked.prompts) {
        EXPECT_NE(prompt.kind, ClientPrompt::Kind::Certificate);
    }
    ASSERT_EQ(unasked.exitCode, 143) << unasked.error;
    EXPECT_EQ(ClassifyClientEnd(*unasked.exitCode, unasked.error),
              ClientEndKind::CertificateChanged)
        << unasked.error;
    ASSERT_TRUE(unasked.lastCertificate);
    EXPECT_TRUE(unasked.lastCertificate->changed);
    EXPECT_EQ(unasked.lastCertificate->oldFingerprint, stored);

    // Asked, and refused.
    const ClientRun refused =
        Connect(home, CertificateAnswer::Refuse, testing::RdpTestServer::kPassword);
    ASSERT_EQ(refused.prompts.size(), 1u) << refused.error;
    const CertificateQuestion& question = refused.prompts[0].certificate;
    EXPECT_TRUE(question.changed);
    EXPECT_EQ(question.oldFingerprint, stored);
    EXPECT_EQ(question.fingerprint, unasked.lastCertificate->fingerprint);
    EXPECT_NE(question.fingerprint, stored);
    EXPECT_EQ(question.oldSubject, first.prompts[0].certificate.subject);
    ASSERT_EQ(refused.exitCode, 143) << refused.error;
    EXPECT_EQ(ClassifyClientEnd(*refused.exitCode, refused.error),
              ClientEndKind::CertificateChanged)
        << refused.error;
    EXPECT_NE(KnownHosts(home).find(stored), std::string::npos);
}

}  // namespace
}  // namespace vardex
