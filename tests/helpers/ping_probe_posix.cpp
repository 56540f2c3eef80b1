// Pings hosts with one system pinger and prints "<result> <elapsed ms>" per host, then the open
// descriptors before the pinger was made and after it is gone, and whether a child process is
// left. Run by the pinger's tests inside a network namespace of their own, which it can first set
// up (loopback, sysctls, a DNS server that never answers, a sender of false echo replies).
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "NetworkNamespace_posix.h"
#include "platform/Pinger.h"

namespace {

using namespace vardex::testing;

// Answers every echo request it sees with two false replies from the pinged address: one with
// another identifier, one with another sequence number. A pinger that takes either is wrong.
class FalseResponder {
public:
    // Both descriptors exist before the body runs, because socket_ and stop_ are declared, and so
    // initialized, ahead of thread_. The thread starts last, so Run never sees an unset
    // descriptor.
    FalseResponder() : socket_(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)) {
        if (socket_ < 0 || stop_ < 0) {
            Refuse("raw socket for false replies");
        }
        thread_ = std::thread([this] { Run(); });
    }
    // Writing to the eventfd wakes the poll in Run, which returns on any event from it. The join
    // comes before the closes, so the thread never polls a descriptor that is already closed.
    ~FalseResponder() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(socket_);
        ::close(stop_);
    }

private:
    void Run() {
        for (;;) {
            pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_, POLLIN, 0}};
            // The wait has no timeout, so only a packet or the stop signal wakes it. A poll error
            // also ends the thread.
            if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
                return;
            }
            uint8_t packet[1024];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(socket_, packet, sizeof packet, 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            // A raw IPv4 socket receives the IP header too. The low four bits of its first byte
            // count 32-bit words, so a usual header of 5 words puts the ICMP message at offset 20.
            const size_t offset = n > 0 ? static_cast<size_t>(packet[0] & 0x0F) * 4 : 0;
            // Anything too short to hold the ICMP header is skipped. So is anything that is not an
            // echo request, such as echo replies.
            if (n < static_cast<ssize_t>(offset + sizeof(icmphdr)) || packet[offset] != ICMP_ECHO) {
                continue;
            }
            icmphdr request;
            std::memcpy(&request, packet + offset, sizeof request);
            const uint16_t id = ntohs(request.un.echo.id);
            const uint16_t sequence = ntohs(request.un.echo.sequence);
            // The arithmetic wraps in 16 bits, so an identifier of 65535 gives 0 here. Either way
            // the value differs from the request's.
            Reply(from, static_cast<uint16_t>(id + 1), sequence);
            Reply(from, id, static_cast<uint16_t>(sequence + 1));
        }
    }

    // The reply is the 8-byte ICMP header alone, with no payload echoed back.
    void Reply(const sockaddr_in& to, uint16_t id, uint16_t sequence) {
        icmphdr reply{};
        reply.type = ICMP_ECHOREPLY;
        reply.un.echo.id = htons(id);
        reply.un.echo.sequence = htons(sequence);
        // The checksum is taken while its own field is still zero from the value-initialization.
        reply.checksum = Checksum(reinterpret_cast<const uint8_t*>(&reply), sizeof reply);
        ::sendto(socket_, &reply, sizeof reply, 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }

    // Declared before stop_ and thread_, so the order of initialization matches what the
    // constructor needs.
    int socket_;
    int stop_ = ::eventfd(0, EFD_CLOEXEC);
    std::thread thread_;
};

// Returns 2 so that main can end with return Usage() and a usage error gets exit status 2.
int Usage() {
    std::fprintf(stderr,
                 "usage: ping_probe [--lo-up] [--ping-group-range 'A B'] [--ignore-echo]\n"
                 "                  [--silent-dns] [--false-replies]\n"
                 "                  [--means automatic|datagram|raw|program] [--timeout MS]\n"
                 "                  [--cancel-after MS] host...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool loopbackUp = false;
    bool ignoreEcho = false;
    bool silentDns = false;
    bool falseReplies = false;
    std::string pingGroupRange;
    vardex::PingMeans means = vardex::PingMeans::Automatic;
    int timeoutMs = 2000;
    int cancelAfterMs = -1;
    std::vector<std::string> hosts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails this test. It then falls through to
        // the "--" prefix check below and ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--lo-up") {
            loopbackUp = true;
        } else if (arg == "--ignore-echo") {
            ignoreEcho = true;
        } else if (arg == "--silent-dns") {
            silentDns = true;
        } else if (arg == "--false-replies") {
            falseReplies = true;
        } else if (arg == "--ping-group-range" && hasValue) {
            pingGroupRange = argv[++i];
        } else if (arg == "--timeout" && hasValue) {
            // atoi gives 0 for text that is not a number.
            timeoutMs = std::atoi(argv[++i]);
        } else if (arg == "--cancel-after" && hasValue) {
            cancelAfterMs = std::atoi(argv[++i]);
        } else if (arg == "--means" && hasValue) {
            const std::string name = argv[++i];
            if (name == "automatic") {
                means = vardex::PingMeans::Automatic;
            } else if (name == "datagram") {
                means = vardex::PingMeans::DatagramSocket;
            } else if (name == "raw") {
                means = vardex::PingMeans::RawSocket;
            } else if (name == "program") {
                means = vardex::PingMeans::PingProgram;
            } else {
                return Usage();
            }
        } else if (arg == "--") {
            // Everything after "--" is a host, even text that starts with "--".
            hosts.insert(hosts.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            // Any other argument not starting with "--" is a host, so options and hosts may be
            // mixed.
            hosts.push_back(arg);
        }
    }

    // Called before any option changes the namespace.
    if (loopbackUp || ignoreEcho || silentDns || !pingGroupRange.empty()) {
        RequireFreshNamespace();
    }
    if (loopbackUp) {
        BringLoopbackUp();
    }
    if (!pingGroupRange.empty()) {
        WriteSysctl("ipv4/ping_group_range", pingGroupRange);
    }
    if (ignoreEcho) {
        WriteSysctl("ipv4/icmp_echo_ignore_all", "1");
    }
    // -1 stands for no name server, and the descriptor is closed at the end only when one was
    // started.
    const int nameServer = silentDns ? StartSilentNameServer() : -1;
    std::unique_ptr<FalseResponder> responder;
    if (falseReplies) {
        // Also required when false replies are the only option asked for.
        RequireFreshNamespace();
        responder = std::make_unique<FalseResponder>();
    }

    // Counted after the name server and responder have opened their descriptors, so the two counts
    // differ only by what the pinger leaves open.
    const int descriptorsBefore = OpenDescriptors();
    auto pinger = vardex::MakeSystemPinger(means);
    std::thread canceller;
    if (cancelAfterMs >= 0) {
        // The thread holds pinger by reference and is joined before pinger.reset, so the object it
        // calls Cancel on still exists. Its delay counts from here, just before the first ping.
        canceller = std::thread([&pinger, cancelAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
            pinger->Cancel();
        });
    }
    for (const std::string& host : hosts) {
        const auto start = std::chrono::steady_clock::now();
        const int result = pinger->PingHost(host, timeoutMs);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // One line per host, in the order given, flushed at once so the test can read each result
        // as it comes.
        std::printf("%d %lld\n", result, static_cast<long long>(elapsed.count()));
        std::fflush(stdout);
    }
    if (canceller.joinable()) {
        canceller.join();
    }
    // Destroying the pinger first lets the count below show whether it released its descriptors.
    pinger.reset();
    // A name lookup runs on a thread of its own that frees its descriptor just after it answers.
    int descriptorsAfter = OpenDescriptors();
    // Checks every 10 ms for at most 100 rounds, about a second, and stops as soon as the count is
    // no higher than before.
    for (int wait = 0; wait < 100 && descriptorsAfter > descriptorsBefore; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        descriptorsAfter = OpenDescriptors();
    }
    // waitpid returns -1 when there is no child at all. It returns 0 when a child still runs, or a
    // pid when an exited child is reaped now.
    const bool childLeft = ::waitpid(-1, nullptr, WNOHANG) >= 0;  // alive or not yet reaped
    std::printf("descriptors %d %d\nchild %s\n", descriptorsBefore, descriptorsAfter,
                childLeft ? "left" : "none");
    // The responder stops only after the results are printed, so false replies keep coming for the
    // whole run.
    responder.reset();
    if (nameServer >= 0) {
        ::close(nameServer);
    }
    return 0;
}
