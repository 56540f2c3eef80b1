// The Windows prober on loopback (under Wine as well): many echo requests in flight at once, each
// answer to its own target, and IPv6, which Wine 8 does not ping: there the port answers.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <ws2tcpip.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Prober.h"

namespace vardex {
namespace {

// A port that listens on ::1 for as long as it lives.
class Listener {
public:
    // WSAStartup's result is kept so the destructor calls WSACleanup only after a startup that
    // succeeded. The address is zeroed, so it binds port 0 and the system picks a free port.
    // getsockname then reads that port back. If any step fails, port_ stays empty, which the test
    // asserts against.
    Listener() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in6 local = {};
        local.sin6_family = AF_INET6;
        local.sin6_addr = in6addr_loopback;
        int size = sizeof local;
        if (socket_ != INVALID_SOCKET &&
            bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            listen(socket_, 16) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            // ntohs turns the port from network byte order into the host's order before it becomes
            // text.
            port_ = std::to_string(ntohs(local.sin6_port));
        }
    }
    // The socket is closed before WSACleanup, while Winsock is still started.
    ~Listener() {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
        if (started_) {
            WSACleanup();
        }
    }
    const std::string& port() const { return port_; }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    std::string port_;
};

TEST(ProberWin, AnswersEveryLoopbackTargetOnceWithManyInFlight) {
    const Listener listener;
    ASSERT_FALSE(listener.port().empty());
    struct Case {
        ProbeTarget target;
        bool answers;
    };
    // The last case has a port but no host, so it must still get exactly one answer, with -1
    // milliseconds.
    std::vector<Case> cases = {
        {{"127.1", ""}, true},
        {{"localhost", ""}, true},
        {{"::1", listener.port()}, true},
        {{"[::1]", listener.port()}, true},
        {{"", listener.port()}, false},
    };
    for (int i = 1; i <= 300; ++i) {
        cases.push_back(
            {{"127.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), "3389"}, true});
    }
    std::vector<ProbeTarget> targets;
    for (const Case& c : cases) {
        targets.push_back(c.target);
    }

    std::mutex mutex;
    std::condition_variable changed;
    // One slot per target index, sized before Probe, so at() never throws for a valid index. The
    // mutex guards it because the handlers may run on other threads.
    std::vector<std::vector<ProbeAnswer>> answers(targets.size());
    int done = 0;
    auto prober = MakeSystemProber();
    prober->Probe(
        targets, 2000,
        [&](size_t target, const ProbeAnswer& answer) {
            std::lock_guard<std::mutex> lock(mutex);
            answers.at(target).push_back(answer);
        },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wakeups; the 20-second bound turns a hang into a failure.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return done > 0; }));
    }
    prober->Cancel();
    // Calling Cancel after done has already come must not call done a second time.
    EXPECT_EQ(done, 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target.host);
        ASSERT_EQ(answers[i].size(), 1u);
        if (!cases[i].answers) {
            EXPECT_EQ(answers[i][0].milliseconds, -1);
            continue;
        }
        EXPECT_GE(answers[i][0].milliseconds, 0);
        EXPECT_LE(answers[i][0].milliseconds, 100);
        // IPv6 targets may be answered by the port, so only the others must come from the ping.
        if (cases[i].target.host.find(':') == std::string::npos) {
            EXPECT_FALSE(answers[i][0].byPort);  // the loopback answers the ping itself
        }
    }
}

}  // namespace
}  // namespace vardex
