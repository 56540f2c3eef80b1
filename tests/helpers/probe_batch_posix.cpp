// Probes targets with one system prober and prints what its handlers were called with (see
// ProbeRun.h), how long a Cancel took and how many handlers ran after it, the connections that the
// listening port took, the open descriptors before the prober was made and after it is gone, and
// whether a child process is left. Run by the prober's tests inside a network namespace of their
// own, which it can first set up: loopback, sysctls, a name server that never answers, a hosts
// file, a network where nothing answers (10.200.0.0/16, fd00:200::/64), and a responder that
// answers echo requests late, several times or falsely, in place of the kernel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "NetworkNamespace_posix.h"
#include "ProbeRun.h"
#include "platform/Prober.h"

namespace {

using namespace vardex::testing;
using Clock = std::chrono::steady_clock;

// Returns the address in network byte order, as in_addr holds it. Text that is not an IPv4 address
// ends the program with status 2, the same as a usage error.
in_addr_t Address(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", text.c_str());
        std::exit(2);
    }
    return address.s_addr;
}

// Answers the echo requests to some addresses in place of the kernel (which must ignore them):
// after a delay and as many times as asked, or falsely (from another address, with another
// sequence number, with another identifier). Requests to other addresses get nothing.
class Responder {
public:
    // One --reply option: to is the pinged address in network byte order, delayMs is how long
    // after the request to answer, and copies is how many identical replies to send.
    struct Reply {
        in_addr_t to;
        int delayMs;
        int copies;
    };

    // socket_ and stop_ are ready before the body because they are declared ahead of thread_. The
    // thread starts last, after every sender socket exists.
    Responder(std::vector<Reply> replies, std::vector<in_addr_t> falseReplies)
        : replies_(std::move(replies)),
          falseReplies_(std::move(falseReplies)),
          socket_(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)) {
        if (socket_ < 0 || stop_ < 0) {
            Refuse("raw socket for the responder");
        }
        // Opened now, so that the prober's descriptors are counted without them.
        for (const Reply& reply : replies_) {
            SenderFrom(reply.to);
        }
        for (in_addr_t to : falseReplies_) {
            SenderFrom(to);
            SenderFrom(htonl(ntohl(to) + 1));
        }
        thread_ = std::thread([this] { Run(); });
    }

    // The eventfd write wakes Run, and the join precedes every close so the thread never uses a
    // closed descriptor.
    ~Responder() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        for (const auto& [source, fd] : senders_) {
            ::close(fd);
        }
        ::close(socket_);
        ::close(stop_);
    }

private:
    // One reply waiting to be sent: from is the address it is sent from, to is the requester it
    // goes back to.
    struct Planned {
        Clock::time_point when;
        in_addr_t from;
        in_addr_t to;
        uint16_t id;
        uint16_t sequence;
        // With std::greater this makes planned_ a min-heap, so top() is the reply due first.
        bool operator>(const Planned& other) const { return when > other.when; }
    };

    void Run() {
        for (;;) {
            // With nothing planned, the poll waits without limit. Otherwise it waits until the
            // earliest reply is due, clamped to 0 when already late, so a reply due in 35 ms makes
            // poll return within 35 ms.
            int waitMs = -1;
            if (!planned_.empty()) {
                waitMs = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(planned_.top().when -
                                                                             Clock::now())
                           .count()));
            }
            pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_, POLLIN, 0}};
            // A poll error or any event on the stop eventfd ends the thread, and replies still
            // planned are dropped.
            if (::poll(fds, 2, waitMs) < 0 || fds[1].revents != 0) {
                return;
            }
            if (fds[0].revents != 0) {
                Receive();
            }
            // After any receive, every reply whose time has come is sent, earliest first. This
            // also covers replies that Receive just planned with no delay.
            while (!planned_.empty() && planned_.top().when <= Clock::now()) {
                Send(planned_.top());
                planned_.pop();
            }
        }
    }

    void Receive() {
        uint8_t packet[1024];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(socket_, packet, sizeof packet, 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        const size_t offset = n > 0 ? static_cast<size_t>(packet[0] & 0x0F) * 4 : 0;
        // An offset below 20 means a header length under five words, which no IPv4 header has.
        // Packets that are too short or are not echo requests are skipped.
        if (n < static_cast<ssize_t>(offset + sizeof(icmphdr)) || offset < 20 ||
            packet[offset] != ICMP_ECHO) {
            return;
        }
        in_addr_t to;
        // Bytes 16 to 19 of the IPv4 header; offset >= 20 and the length test ensure they were
        // received.
        std::memcpy(&to, packet + 16, 4);  // the request's destination, in its IP header
        icmphdr request;
        std::memcpy(&request, packet + offset, sizeof request);
        const uint16_t id = ntohs(request.un.echo.id);
        const uint16_t sequence = ntohs(request.un.echo.sequence);
        const in_addr_t requester = from.sin_addr.s_addr;
        const Clock::time_point now = Clock::now();
        // Every --reply entry for this address schedules its copies, so two entries for one
        // address both take effect, and copies of 0 sends nothing.
        for (const Reply& reply : replies_) {
            if (reply.to == to) {
                for (int i = 0; i < reply.copies; ++i) {
                    planned_.push({now + std::chrono::milliseconds(reply.delayMs), to, requester,
                                   id, sequence});
                }
            }
        }
        // Each false reply is wrong in one way only: the first comes from the neighbour address,
        // the second has sequence+1 and the third has identifier+1. All three are due at once.
        for (in_addr_t falseTo : falseReplies_) {
            if (falseTo == to) {
                const in_addr_t other = htonl(ntohl(to) + 1);
                planned_.push({now, other, requester, id, sequence});
                planned_.push({now, to, requester, id, static_cast<uint16_t>(sequence + 1)});
                planned_.push({now, to, requester, static_cast<uint16_t>(id + 1), sequence});
            }
        }
    }

    // The reply is the bare 8-byte ICMP header. The kernel writes the IP header, whose source is
    // the address the chosen sender socket is bound to.
    void Send(const Planned& planned) {
        icmphdr reply{};
        reply.type = ICMP_ECHOREPLY;
        reply.un.echo.id = htons(planned.id);
        reply.un.echo.sequence = htons(planned.sequence);
        // The checksum is taken while its own field is still zero.
        reply.checksum = Checksum(reinterpret_cast<const uint8_t*>(&reply), sizeof reply);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = planned.to;
        ::sendto(SenderFrom(planned.from), &reply, sizeof reply, 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // A raw socket bound to an address sends from it.
    int SenderFrom(in_addr_t source) {
        // Every source Send can ask for was opened in the constructor. From the thread this is
        // only a lookup, and senders_ is not changed after Run starts.
        auto it = senders_.find(source);
        if (it != senders_.end()) {
            return it->second;
        }
        const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = source;
        // A failed socket or a failed bind goes to Refuse with the reason.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Refuse("raw socket bound to the reply's source");
        }
        senders_[source] = fd;
        return fd;
    }

    const std::vector<Reply> replies_;
    const std::vector<in_addr_t> falseReplies_;
    const int socket_;
    // Made by its default member initializer before the constructor body checks it.
    const int stop_ = ::eventfd(0, EFD_CLOEXEC);
    std::map<in_addr_t, int> senders_;
    // Filled and drained only by the responder's thread.
    std::priority_queue<Planned, std::vector<Planned>, std::greater<Planned>> planned_;
    std::thread thread_;
};

// A TCP port on every loopback address, IPv4 and IPv6 alike.
int OpenDualStackSocket(bool listening) {
    // Non-blocking, so the accept loop in main ends when no connection is pending instead of
    // waiting.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int no = 0;
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    // Port 0 in the zeroed address lets the kernel pick a free port, which PortOf reads back.
    local.sin6_addr = in6addr_any;
    if (fd < 0 || ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (listening && ::listen(fd, 64) != 0)) {
        Refuse("TCP socket on [::]");
    }
    return fd;
}

// A failed getsockname leaves the port 0.
int PortOf(int fd) {
    sockaddr_in6 local{};
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin6_port);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: probe_batch [--lo-up] [--ping-group-range 'A B'] [--ignore-echo] [--ignore-echo6]\n"
        "                   [--silent-dns] [--silent-net] [--hosts TEXT]\n"
        "                   [--reply ADDRESS DELAY_MS COPIES]... [--false-reply ADDRESS]...\n"
        "                   [--means automatic|datagram|raw|program] [--window N]\n"
        "                   [--timeout MS] [--repeat N] [--cancel-after MS]\n"
        "                   [--silent-targets N PORT] [-- HOST PORT...]\n"
        "A port text has LISTEN replaced by a listening port, CLOSED by a closed one.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool loopbackUp = false;
    bool ignoreEcho = false;
    bool ignoreEcho6 = false;
    bool silentDns = false;
    bool silentNet = false;
    std::string hosts;
    std::string pingGroupRange;
    std::vector<Responder::Reply> replies;
    std::vector<in_addr_t> falseReplies;
    vardex::PingMeans means = vardex::PingMeans::Automatic;
    size_t window = vardex::kProbeWindow;
    int timeoutMs = 2000;
    int repeat = 1;
    int cancelAfterMs = -1;
    int silentTargets = 0;
    std::string silentPort;
    std::vector<vardex::ProbeTarget> targets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // values(n) tells whether n more arguments follow this one. An option lacking them falls
        // to the final else and Usage.
        const auto values = [&](int count) { return i + count < argc; };
        if (arg == "--lo-up") {
            loopbackUp = true;
        } else if (arg == "--ignore-echo") {
            ignoreEcho = true;
        } else if (arg == "--ignore-echo6") {
            ignoreEcho6 = true;
        } else if (arg == "--silent-dns") {
            silentDns = true;
        } else if (arg == "--silent-net") {
            silentNet = true;
        } else if (arg == "--hosts" && values(1)) {
            hosts = argv[++i];
        } else if (arg == "--ping-group-range" && values(1)) {
            pingGroupRange = argv[++i];
        } else if (arg == "--reply" && values(3)) {
            replies.push_back(
                {Address(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3])});
            // The three values were read by position, so i skips past them here.
            i += 3;
        } else if (arg == "--false-reply" && values(1)) {
            falseReplies.push_back(Address(argv[++i]));
        } else if (arg == "--window" && values(1)) {
            window = static_cast<size_t>(std::atoi(argv[++i]));
        } else if (arg == "--timeout" && values(1)) {
            timeoutMs = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && values(1)) {
            repeat = std::atoi(argv[++i]);
        } else if (arg == "--cancel-after" && values(1)) {
            cancelAfterMs = std::atoi(argv[++i]);
        } else if (arg == "--silent-targets" && values(2)) {
            silentTargets = std::atoi(argv[++i]);
            silentPort = argv[++i];
        } else if (arg == "--means" && values(1)) {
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
            // The rest must come in HOST PORT pairs: "-- a 1 b" leaves three arguments and is
            // refused.
            if ((argc - i - 1) % 2 != 0) {
                return Usage();
            }
            for (int t = i + 1; t + 1 < argc; t += 2) {
                targets.push_back({argv[t], argv[t + 1]});
            }
            break;
        } else {
            // A bare host before "--" is refused, as is any unknown option.
            return Usage();
        }
    }

    // Called whatever the options, before any of them changes the namespace.
    RequireFreshNamespace();
    if (loopbackUp) {
        BringLoopbackUp();
    }
    if (!pingGroupRange.empty()) {
        WriteSysctl("ipv4/ping_group_range", pingGroupRange);
    }
    if (ignoreEcho) {
        WriteSysctl("ipv4/icmp_echo_ignore_all", "1");
    }
    if (ignoreEcho6) {
        WriteSysctl("ipv6/icmp/echo_ignore_all", "1");
    }
    if (silentNet) {
        MakeSilentNetwork();
    }
    if (!hosts.empty()) {
        ReplaceSystemFile("/etc/hosts", hosts);
    }
    const int nameServer = silentDns ? StartSilentNameServer() : -1;
    std::unique_ptr<Responder> responder;
    if (!replies.empty() || !falseReplies.empty()) {
        // Made only when some address needs answering, so its sockets exist only then.
        responder = std::make_unique<Responder>(replies, falseReplies);
    }
    for (int i = 0; i < silentTargets; ++i) {
        targets.push_back(
            {"10.200." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250),
             silentPort});
    }
    const int listener = OpenDualStackSocket(true);
    const int closed = OpenDualStackSocket(false);
    // The port texts are named after the silent targets are added, so a silent PORT of LISTEN or
    // CLOSED is named too.
    NamePorts(targets, std::to_string(PortOf(listener)), std::to_string(PortOf(closed)));
    ::close(closed);

    // Counted after the listener, responder and name server are open, so only the prober's
    // descriptors make the two counts differ.
    const int descriptorsBefore = OpenDescriptors();
    // The prober is a temporary of this statement, so it is gone by the time the descriptors are
    // counted again.
    const ProbeRun run = RunBatches(vardex::MakeSystemProber(means, window), targets, timeoutMs,
                                    repeat, cancelAfterMs);
    // A name lookup runs on a thread of its own that ends just after it answers.
    int descriptorsAfter = OpenDescriptors();
    // Retries every 10 ms, up to about a second, until the count falls back to the first one.
    for (int wait = 0; wait < 100 && descriptorsAfter > descriptorsBefore; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        descriptorsAfter = OpenDescriptors();
    }
    // -1 means there is no child at all. 0 means a child still runs, and a pid means an exited
    // child was just reaped.
    const bool childLeft = ::waitpid(-1, nullptr, WNOHANG) >= 0;  // alive or not yet reaped

    // The second argument says whether a Cancel was asked for.
    PrintRun(run, cancelAfterMs >= 0);
    int accepted = 0;
    // Accepted only after the run, so this counts the connections the probes made to LISTEN over
    // IPv4 and IPv6 that the backlog held. accept4 fails once none is pending, since the socket is
    // non-blocking.
    for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ::close(fd);
        ++accepted;
    }
    std::printf("accepted %d\n", accepted);
    ::close(listener);
    std::printf("descriptors %d %d\nchild %s\n", descriptorsBefore, descriptorsAfter,
                childLeft ? "left" : "none");
    std::fflush(stdout);
    // Stopped after the output is flushed, so the responder answers throughout the run.
    responder.reset();
    if (nameServer >= 0) {
        ::close(nameServer);
    }
    return 0;
}
