// Linux probes: echo requests on one ICMP socket per address family (a datagram socket where
// ping_group_range allows it, else a raw socket), else the system's ping program, a few at once;
// TCP connections without blocking; one epoll for all of them and an eventfd to wake it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "CodePage.h"
#include "ProbeIo.h"
#include "ProbeSockaddr.h"

namespace vardex {
namespace {

using Clock = ProbeIo::Clock;

// <linux/icmp.h>'s ICMP_FILTER: a raw ICMP socket drops the types whose bits are set. That
// header cannot be included beside <netinet/ip_icmp.h>.
constexpr int kIcmpFilter = 1;

// The ping program costs a process per request, so only so many run at once.
constexpr size_t kPingPrograms = 32;

// Descriptors left to the rest of the program beside the prober's connections.
constexpr rlim_t kDescriptorsKept = 256;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        Reset(std::exchange(other.fd_, -1));
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

int ElapsedMs(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return static_cast<int>(std::min<long long>(ms.count(), INT_MAX));
}

uint16_t InternetChecksum(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<uint32_t>(bytes[size - 1] << 8);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return htons(static_cast<uint16_t>(~sum));
}

bool SameHost(const IpAddress& a, const IpAddress& b) {
    return a.v6 == b.v6 &&
           std::equal(a.bytes.begin(), a.bytes.begin() + (a.v6 ? 16 : 4), b.bytes.begin());
}

// The first IPv4 address of the name, else its first IPv6 address.
std::optional<IpAddress> LookUpName(const std::string& host) {
    std::string name = host;
    int flags = 0;
    const bool ascii = std::all_of(host.begin(), host.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        // A GBK name goes to the resolver as UTF-8, which glibc turns into its IDNA form.
        auto utf8 = GbkToUtf8(host);
        if (!utf8) {
            return std::nullopt;
        }
        name = *utf8;
        flags = AI_IDN;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
    hints.ai_flags = flags;
    addrinfo* results = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0) {
        return std::nullopt;
    }
    std::optional<IpAddress> v4;
    std::optional<IpAddress> v6;
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
        std::optional<IpAddress> address = FromSockaddr(entry->ai_addr);
        if (address && !address->v6 && !v4) {
            v4 = address;
        } else if (address && address->v6 && !v6) {
            v6 = address;
        }
    }
    ::freeaddrinfo(results);
    return v4 ? v4 : v6;
}

// Whole milliseconds of "time=0.045 ms" (truncated) or "time<1 ms"; -1 when there is none.
int ParseRoundTrip(const std::string& output) {
    auto at = output.find("time<");
    if (at != std::string::npos) {
        return 0;
    }
    at = output.find("time=");
    if (at == std::string::npos) {
        return -1;
    }
    at += 5;
    long long ms = 0;
    bool digits = false;
    for (; at < output.size() && output[at] >= '0' && output[at] <= '9'; ++at) {
        ms = std::min<long long>(ms * 10 + (output[at] - '0'), INT_MAX);
        digits = true;
    }
    return digits ? static_cast<int>(ms) : -1;
}

std::string FindPingProgram() {
    for (const char* path : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return "";
}

// "ping -n -c 1 -W <s> <address>" with an argument vector, never a shell, its output to
// outputFd; -1 when it could not start.
pid_t SpawnPing(const std::string& program, const IpAddress& to, int timeoutMs, int outputFd) {
    sockaddr_storage storage;
    const socklen_t size = ToSockaddr(to, 0, storage);
    char text[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&storage), size, text, sizeof text, nullptr,
                      0, NI_NUMERICHOST) != 0) {
        return -1;
    }
    const std::string seconds = std::to_string(std::max(1, (timeoutMs + 999) / 1000));
    const char* argv[] = {"ping", "-n", "-c", "1", "-W", seconds.c_str(), text, nullptr};
    const char* envp[] = {"LC_ALL=C", nullptr};  // "time=0.045 ms" in every locale

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The caller's thread may block or ignore signals; ping must start with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGALRM, SIGCHLD}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                      const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : -1;
}

int WaitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class PosixProbeIo final : public ProbeIo {
public:
    explicit PosixProbeIo(PingMeans means)
        : epoll_(::epoll_create1(EPOLL_CLOEXEC)),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          identifier_(static_cast<uint16_t>(std::random_device{}())),
          pingProgram_(FindPingProgram()) {
        Watch(wake_.get(), kWakeTag, EPOLLIN);
        OpenFamily(v4_, false, means);
        OpenFamily(v6_, true, means);
    }

    ~PosixProbeIo() override { StopAll(); }

    size_t MaxEchoes() const override {
        const bool program =
            v4_.means == PingMeans::PingProgram || v6_.means == PingMeans::PingProgram;
        return program ? kPingPrograms : 65535;
    }

    size_t MaxConnections() const override {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
            return 1024;
        }
        if (limit.rlim_cur <= 2 * kDescriptorsKept) {
            return static_cast<size_t>(limit.rlim_cur / 4);
        }
        return static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur - kDescriptorsKept, 65535));
    }

    // inet_aton takes the inet_addr forms ("127.1", hex and octal parts) and ends a dotted
    // address at the first blank, as inet_addr does.
    std::optional<IpAddress> ParseAddress(const std::string& host) const override {
        IpAddress address;
        in_addr v4{};
        if (::inet_aton(host.c_str(), &v4) != 0) {
            std::memcpy(address.bytes.data(), &v4, 4);
            return address;
        }
        std::string text = host;
        if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
            text = text.substr(1, text.size() - 2);
        }
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = AI_NUMERICHOST;  // an address only, never a query
        addrinfo* results = nullptr;
        if (::getaddrinfo(text.c_str(), nullptr, &hints, &results) != 0) {
            return std::nullopt;
        }
        std::optional<IpAddress> parsed = FromSockaddr(results->ai_addr);
        ::freeaddrinfo(results);
        return parsed;
    }

    LookUpFunction NameLookup() const override { return LookUpName; }

    bool StartEcho(uint64_t id, const IpAddress& to, int timeoutMs) override {
        Family& family = to.v6 ? v6_ : v4_;
        if (family.means == PingMeans::PingProgram) {
            return StartProgram(id, to, timeoutMs);
        }
        if (!family.socket.valid() || family.pending.size() >= 65535) {
            return false;
        }
        uint16_t sequence = family.nextSequence++;
        while (family.pending.count(sequence) != 0) {
            sequence = family.nextSequence++;
        }
        // No payload; a datagram socket puts its own identifier in, whatever is sent.
        uint8_t request[8] = {};
        request[0] = to.v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
        const uint16_t identifier = htons(family.identifier);
        const uint16_t sequenceBytes = htons(sequence);
        std::memcpy(request + 4, &identifier, 2);
        std::memcpy(request + 6, &sequenceBytes, 2);
        if (!to.v6) {  // ICMPv6 checksums are the kernel's
            const uint16_t checksum = InternetChecksum(request, sizeof request);
            std::memcpy(request + 2, &checksum, 2);
        }
        sockaddr_storage storage;
        const socklen_t size = ToSockaddr(to, 0, storage);
        const Clock::time_point sent = Clock::now();
        ssize_t n;
        do {
            n = ::sendto(family.socket.get(), request, sizeof request, 0,
                         reinterpret_cast<const sockaddr*>(&storage), size);
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(sizeof request)) {
            return false;
        }
        family.pending[sequence] = id;
        Echo& echo = echoes_[id];
        echo.to = to;
        echo.sequence = sequence;
        echo.sent = sent;
        return true;
    }

    bool StartConnect(uint64_t id, const IpAddress& to, uint16_t port) override {
        Descriptor socket(
            ::socket(to.v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.valid()) {
            return false;
        }
        sockaddr_storage storage;
        const socklen_t size = ToSockaddr(to, port, storage);
        const Clock::time_point start = Clock::now();
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&storage), size) == 0) {
            ready_.push_back({id, true, ElapsedMs(start)});
            return true;
        }
        if (errno != EINPROGRESS || !Watch(socket.get(), id, EPOLLOUT)) {
            return false;
        }
        connections_[id] = Connection{std::move(socket), start};
        return true;
    }

    void Stop(uint64_t id) override {
        connections_.erase(id);
        auto it = echoes_.find(id);
        if (it == echoes_.end()) {
            return;
        }
        Echo& echo = it->second;
        if (echo.child > 0) {
            ::kill(echo.child, SIGKILL);
            WaitForChild(echo.child);
        } else {
            (echo.to.v6 ? v6_ : v4_).pending.erase(echo.sequence);
        }
        echoes_.erase(it);
    }

    void Wait(Clock::time_point deadline, std::vector<Completion>& completions) override {
        int timeoutMs = -1;
        if (!ready_.empty()) {
            timeoutMs = 0;
        } else if (deadline != Clock::time_point::max()) {
            const auto left = deadline - Clock::now();
            // Rounded up, so that a remainder below a millisecond does not spin.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
        }
        completions.insert(completions.end(), ready_.begin(), ready_.end());
        ready_.clear();
        epoll_event events[256];
        const int n = ::epoll_wait(epoll_.get(), events, 256, timeoutMs);
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag) {
                uint64_t count;
                [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &count, sizeof count);
            } else if (tag == kV4Tag) {
                ReadReplies(v4_, false, completions);
            } else if (tag == kV6Tag) {
                ReadReplies(v6_, true, completions);
            } else if (connections_.count(tag) != 0) {
                FinishConnect(tag, completions);
            } else if (echoes_.count(tag) != 0) {
                ReadProgram(tag, completions);
            }
        }
    }

    void Wake() override {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    }

    void StopAll() override {
        connections_.clear();
        for (auto& [id, echo] : echoes_) {
            if (echo.child > 0) {
                ::kill(echo.child, SIGKILL);
                WaitForChild(echo.child);
            }
        }
        echoes_.clear();
        v4_.pending.clear();
        v6_.pending.clear();
        ready_.clear();
    }

private:
    static constexpr uint64_t kWakeTag = UINT64_MAX;
    static constexpr uint64_t kV4Tag = UINT64_MAX - 1;
    static constexpr uint64_t kV6Tag = UINT64_MAX - 2;

    struct Family {
        PingMeans means = PingMeans::PingProgram;
        Descriptor socket;
        uint16_t identifier = 0;
        uint16_t nextSequence = 0;
        std::unordered_map<uint16_t, uint64_t> pending;  // sequence number to request
    };

    struct Echo {
        IpAddress to;
        uint16_t sequence = 0;
        Clock::time_point sent;
        pid_t child = -1;  // the ping program's
        Descriptor output;
        std::string text;
    };

    struct Connection {
        Descriptor socket;
        Clock::time_point start;
    };

    bool Watch(int fd, uint64_t tag, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = tag;
        return ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) == 0;
    }

    static Descriptor OpenIcmpSocket(bool v6, int type) {
        return Descriptor(::socket(v6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                   v6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP}));
    }

    // Automatic takes the first means this process may use: a socket that it may not open is
    // refused at once (EACCES for the datagram socket outside ping_group_range, EPERM for the raw
    // one without CAP_NET_RAW). Without IPv6 in the kernel there is nothing to ping it with.
    void OpenFamily(Family& family, bool v6, PingMeans means) {
        family.means = means;
        if (means == PingMeans::Automatic) {
            family.means = PingMeans::DatagramSocket;
            family.socket = OpenIcmpSocket(v6, SOCK_DGRAM);
            if (!family.socket.valid() && errno == EAFNOSUPPORT) {
                return;
            }
            if (!family.socket.valid()) {
                family.means = PingMeans::RawSocket;
                family.socket = OpenIcmpSocket(v6, SOCK_RAW);
            }
            if (!family.socket.valid()) {
                family.means = PingMeans::PingProgram;
            }
        } else if (means != PingMeans::PingProgram) {
            family.socket =
                OpenIcmpSocket(v6, means == PingMeans::DatagramSocket ? SOCK_DGRAM : SOCK_RAW);
        }
        if (!family.socket.valid()) {
            return;
        }
        if (family.means == PingMeans::DatagramSocket) {
            // Bound at once, so that the kernel gives it its identifier now.
            sockaddr_storage local;
            socklen_t size = ToSockaddr(IpAddress{v6, {}, 0}, 0, local);
            if (::bind(family.socket.get(), reinterpret_cast<sockaddr*>(&local), size) != 0 ||
                ::getsockname(family.socket.get(), reinterpret_cast<sockaddr*>(&local), &size) !=
                    0) {
                family.socket.Reset();
                return;
            }
            family.identifier = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(local).sin6_port
                                         : reinterpret_cast<sockaddr_in&>(local).sin_port);
        } else {
            family.identifier = identifier_;
            // A raw socket sees every ICMP message to this host: keep only the echo replies.
            if (v6) {
                icmp6_filter filter;
                ICMP6_FILTER_SETBLOCKALL(&filter);
                ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
                ::setsockopt(family.socket.get(), IPPROTO_ICMPV6, ICMP6_FILTER, &filter,
                             sizeof filter);
            } else {
                const uint32_t blocked = ~(1u << ICMP_ECHOREPLY);
                ::setsockopt(family.socket.get(), SOL_RAW, kIcmpFilter, &blocked, sizeof blocked);
            }
        }
        // Room for the replies to a whole burst of requests, should they all come at once.
        const int buffer = 1 << 20;
        if (::setsockopt(family.socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) !=
            0) {
            ::setsockopt(family.socket.get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        }
        if (!Watch(family.socket.get(), v6 ? kV6Tag : kV4Tag, EPOLLIN)) {
            family.socket.Reset();
        }
    }

    // Reads all that has arrived; a reply counts only for the request with its identifier and
    // sequence number, and only from the address that request went to.
    void ReadReplies(Family& family, bool v6, std::vector<Completion>& completions) {
        for (;;) {
            uint8_t packet[1024];
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(family.socket.get(), packet, sizeof packet, 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;  // EAGAIN: all read
            }
            size_t offset = 0;
            if (!v6 && family.means == PingMeans::RawSocket) {
                if (n < 1) {
                    continue;
                }
                offset = static_cast<size_t>(packet[0] & 0x0F) * 4;  // the IP header
            }
            if (static_cast<size_t>(n) < offset + 8 ||
                packet[offset] != (v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY)) {
                continue;
            }
            uint16_t identifier;
            uint16_t sequence;
            std::memcpy(&identifier, packet + offset + 4, 2);
            std::memcpy(&sequence, packet + offset + 6, 2);
            if (ntohs(identifier) != family.identifier) {
                continue;
            }
            auto pending = family.pending.find(ntohs(sequence));
            if (pending == family.pending.end()) {
                continue;
            }
            const std::optional<IpAddress> source =
                FromSockaddr(reinterpret_cast<const sockaddr*>(&from));
            auto echo = echoes_.find(pending->second);
            if (!source || !SameHost(*source, echo->second.to)) {
                continue;
            }
            completions.push_back({echo->first, true, ElapsedMs(echo->second.sent)});
            family.pending.erase(pending);
            echoes_.erase(echo);
        }
    }

    bool StartProgram(uint64_t id, const IpAddress& to, int timeoutMs) {
        if (pingProgram_.empty()) {
            return false;
        }
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return false;
        }
        Descriptor readEnd(pipeFds[0]);
        Descriptor writeEnd(pipeFds[1]);
        ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
        const Clock::time_point sent = Clock::now();
        const pid_t child = SpawnPing(pingProgram_, to, timeoutMs, writeEnd.get());
        writeEnd.Reset();
        if (child < 0) {
            return false;
        }
        if (!Watch(readEnd.get(), id, EPOLLIN)) {
            ::kill(child, SIGKILL);
            WaitForChild(child);
            return false;
        }
        Echo& echo = echoes_[id];
        echo.to = to;
        echo.sent = sent;
        echo.child = child;
        echo.output = std::move(readEnd);
        return true;
    }

    // The program's answer is its round-trip time, once it has ended well.
    void ReadProgram(uint64_t id, std::vector<Completion>& completions) {
        Echo& echo = echoes_.at(id);
        for (;;) {
            char buffer[512];
            const ssize_t n = ::read(echo.output.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return;  // EAGAIN: more to come
            }
            if (n == 0) {
                break;
            }
            if (echo.text.size() < 65536) {
                echo.text.append(buffer, static_cast<size_t>(n));
            }
        }
        const int status = WaitForChild(echo.child);
        const int ms =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ParseRoundTrip(echo.text) : -1;
        completions.push_back({id, ms >= 0, ms});
        echoes_.erase(id);
    }

    void FinishConnect(uint64_t id, std::vector<Completion>& completions) {
        Connection& connection = connections_.at(id);
        int error = 0;
        socklen_t size = sizeof error;
        const bool accepted =
            ::getsockopt(connection.socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
            error == 0;
        completions.push_back({id, accepted, ElapsedMs(connection.start)});
        connections_.erase(id);
    }

    const Descriptor epoll_;
    const Descriptor wake_;
    const uint16_t identifier_;
    const std::string pingProgram_;
    Family v4_;
    Family v6_;
    std::unordered_map<uint64_t, Echo> echoes_;
    std::unordered_map<uint64_t, Connection> connections_;
    std::vector<Completion> ready_;
};

}  // namespace

std::unique_ptr<ProbeIo> MakeSystemProbeIo(PingMeans means) {
    return std::make_unique<PosixProbeIo>(means);
}

bool RunDetached(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace vardex
