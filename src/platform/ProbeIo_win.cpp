// Windows probes: echo requests by IcmpSendEcho2 (icmp.dll) and Icmp6SendEcho2 (iphlpapi.dll),
// each ending in an APC on the engine's thread, which waits alertably; TCP connections without
// blocking, all signalled on one event; names through the W calls after an explicit code page 936
// conversion.

// Order matters: Winsock before windows.h, and the ICMP types after both.
#include <winsock2.h>

#include <windows.h>

#include <winternl.h>
#include <ws2tcpip.h>

#include <ipexport.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CodePage.h"
#include "ProbeIo.h"
#include "ProbeSockaddr.h"

namespace vardex {
namespace {

using Clock = ProbeIo::Clock;

using IcmpCreateFileFn = HANDLE(WINAPI*)();
using IcmpCloseHandleFn = BOOL(WINAPI*)(HANDLE);
using IcmpSendEcho2Fn = DWORD(WINAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, IPAddr, LPVOID, WORD,
                                       PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);
using Icmp6SendEcho2Fn = DWORD(WINAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, sockaddr_in6*,
                                        sockaddr_in6*, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID,
                                        DWORD, DWORD);
using IcmpParseRepliesFn = DWORD(WINAPI*)(LPVOID, DWORD);

// ICMPV6_ECHO_REPLY, which MinGW lacks: the address with its padding, the status, the time.
struct Icmp6EchoReply {
    unsigned char address[28];
    ULONG status;
    unsigned int roundTripTime;
};
static_assert(sizeof(Icmp6EchoReply) == 36, "the system's layout");

// One reply, room for an ICMP error and the status block of the asynchronous call, as
// IcmpSendEcho2 asks; the 36 bytes of the 32-bit layout would be too small for the 64-bit reply.
constexpr DWORD kReplyBufferSize = static_cast<DWORD>(
    std::max(sizeof(ICMP_ECHO_REPLY), sizeof(Icmp6EchoReply)) + 8 + sizeof(IO_STATUS_BLOCK));

// Once the engine has stopped, requests still in flight are given this long to end. Closing the
// ICMP handle ends them on Windows; under Wine it does not, and they keep their buffers for good.
constexpr DWORD kStopWaitMs = 100;

template <typename Function>
Function Find(HMODULE module, const char* name) {
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The ICMP functions, loaded once for the process and never unloaded, so that a request that
// ends late never finds its module gone.
struct Icmp {
    Icmp() {
        const HMODULE v4 = LoadLibraryA("icmp.dll");
        const HMODULE v6 = LoadLibraryA("iphlpapi.dll");
        create = Find<IcmpCreateFileFn>(v4, "IcmpCreateFile");
        send = Find<IcmpSendEcho2Fn>(v4, "IcmpSendEcho2");
        parse = Find<IcmpParseRepliesFn>(v4, "IcmpParseReplies");
        close = Find<IcmpCloseHandleFn>(v4, "IcmpCloseHandle");
        create6 = Find<IcmpCreateFileFn>(v6, "Icmp6CreateFile");
        send6 = Find<Icmp6SendEcho2Fn>(v6, "Icmp6SendEcho2");
        parse6 = Find<IcmpParseRepliesFn>(v6, "Icmp6ParseReplies");
        close6 = Find<IcmpCloseHandleFn>(v6, "IcmpCloseHandle");
    }

    IcmpCreateFileFn create;
    IcmpSendEcho2Fn send;
    IcmpParseRepliesFn parse;
    IcmpCloseHandleFn close;
    IcmpCreateFileFn create6;
    Icmp6SendEcho2Fn send6;
    IcmpParseRepliesFn parse6;
    IcmpCloseHandleFn close6;
};

const Icmp& IcmpFunctions() {
    static const Icmp icmp;
    return icmp;
}

template <typename Work>
DWORD WINAPI RunWork(LPVOID parameter) {
    const std::unique_ptr<Work> work(static_cast<Work*>(parameter));
    (*work)();
    return 0;
}

// Rounded up, so that a remainder below a millisecond does not spin.
DWORD MsUntil(Clock::time_point deadline) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(ms, 0, INFINITE - 1));
}

int ElapsedMs(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return static_cast<int>(std::min<long long>(ms.count(), INT_MAX));
}

// GetAddrInfoW over the GBK text; the first IPv4 address, else the first IPv6 one.
std::optional<IpAddress> Resolve(const std::string& host, int family, int flags) {
    const auto wide = GbkToUtf16(host);
    if (!wide) {
        return std::nullopt;
    }
    const std::wstring name(wide->begin(), wide->end());
    ADDRINFOW hints = {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
    hints.ai_flags = flags;
    ADDRINFOW* results = nullptr;
    if (GetAddrInfoW(name.c_str(), nullptr, &hints, &results) != 0) {
        return std::nullopt;
    }
    std::optional<IpAddress> v4;
    std::optional<IpAddress> v6;
    for (const ADDRINFOW* entry = results; entry != nullptr; entry = entry->ai_next) {
        std::optional<IpAddress> address = FromSockaddr(entry->ai_addr);
        if (address && !address->v6 && !v4) {
            v4 = address;
        } else if (address && address->v6 && !v6) {
            v6 = address;
        }
    }
    FreeAddrInfoW(results);
    return v4 ? v4 : v6;
}

std::optional<IpAddress> LookUpName(const std::string& host) {
    // Winsock of its own: an abandoned lookup may outlive the prober that started Winsock.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return std::nullopt;
    }
    std::optional<IpAddress> address = Resolve(host, AF_UNSPEC, 0);
    WSACleanup();
    return address;
}

class WinProbeIo;

// One echo request in flight. The system writes into its reply buffer until the request ends,
// which the APC on the engine's thread tells; a request stopped before then waits for it.
struct EchoRequest {
    WinProbeIo* owner;
    uint64_t id;
    bool v6;
    bool stopped = false;
    alignas(ICMP_ECHO_REPLY) unsigned char replies[kReplyBufferSize] = {};
};

void NTAPI EchoEnded(PVOID context, PIO_STATUS_BLOCK, ULONG);

class WinProbeIo final : public ProbeIo {
public:
    WinProbeIo() {
        WSADATA data;
        winsock_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        const Icmp& icmp = IcmpFunctions();
        if (icmp.create != nullptr && icmp.send != nullptr && icmp.parse != nullptr &&
            icmp.close != nullptr) {
            icmp_ = icmp.create();
        }
        if (icmp.create6 != nullptr && icmp.send6 != nullptr && icmp.parse6 != nullptr &&
            icmp.close6 != nullptr) {
            icmp6_ = icmp.create6();
        }
    }

    ~WinProbeIo() override {
        StopAll();
        CloseIcmp();
        CloseHandle(wake_);
        CloseHandle(connected_);
        if (winsock_) {
            WSACleanup();
        }
    }

    size_t MaxEchoes() const override { return 65535; }
    size_t MaxConnections() const override { return 65535; }

    // inet_addr first, then an IPv6 address with or without brackets.
    std::optional<IpAddress> ParseAddress(const std::string& host) const override {
        const unsigned long dotted = inet_addr(host.c_str());
        if (dotted != INADDR_NONE) {
            IpAddress address;
            std::memcpy(address.bytes.data(), &dotted, 4);
            return address;
        }
        std::string text = host;
        if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
            text = text.substr(1, text.size() - 2);
        }
        return Resolve(text, AF_INET6, AI_NUMERICHOST);  // an address only, never a query
    }

    LookUpFunction NameLookup() const override { return LookUpName; }

    bool StartEcho(uint64_t id, const IpAddress& to, int timeoutMs) override {
        const HANDLE handle = to.v6 ? icmp6_ : icmp_;
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        auto* request = new (std::nothrow) EchoRequest{this, id, to.v6};
        if (request == nullptr) {
            return false;
        }
        const Icmp& icmp = IcmpFunctions();
        char payload = 0;  // no payload: RequestSize 0
        const DWORD timeout = static_cast<DWORD>(std::max(timeoutMs, 0));
        DWORD result;
        if (to.v6) {
            sockaddr_storage source;
            sockaddr_storage destination;
            ToSockaddr(IpAddress{true, {}, 0}, 0, source);
            ToSockaddr(to, 0, destination);
            result = icmp.send6(handle, nullptr, EchoEnded, request,
                                reinterpret_cast<sockaddr_in6*>(&source),
                                reinterpret_cast<sockaddr_in6*>(&destination), &payload, 0, nullptr,
                                request->replies, kReplyBufferSize, timeout);
        } else {
            IPAddr address;
            std::memcpy(&address, to.bytes.data(), 4);
            result = icmp.send(handle, nullptr, EchoEnded, request, address, &payload, 0, nullptr,
                               request->replies, kReplyBufferSize, timeout);
        }
        // Pending: the call returns 0 and says ERROR_IO_PENDING, which its documentation gives
        // as the return value itself. Anything else queued no APC.
        if (!((result == 0 && GetLastError() == ERROR_IO_PENDING) || result == ERROR_IO_PENDING)) {
            delete request;
            return false;
        }
        echoes_[id] = request;
        inFlight_.insert(request);
        return true;
    }

    bool StartConnect(uint64_t id, const IpAddress& to, uint16_t port) override {
        const SOCKET socket = WSASocketW(to.v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP,
                                         nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        if (socket == INVALID_SOCKET) {
            return false;
        }
        // Also makes the socket non-blocking.
        if (WSAEventSelect(socket, connected_, FD_CONNECT) != 0) {
            closesocket(socket);
            return false;
        }
        sockaddr_storage storage;
        const socklen_t size = ToSockaddr(to, port, storage);
        const Clock::time_point start = Clock::now();
        if (connect(socket, reinterpret_cast<const sockaddr*>(&storage), size) == 0) {
            closesocket(socket);
            ready_.push_back({id, true, ElapsedMs(start)});
            return true;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            closesocket(socket);
            return false;
        }
        connections_[id] = Connection{socket, start};
        return true;
    }

    void Stop(uint64_t id) override {
        auto connection = connections_.find(id);
        if (connection != connections_.end()) {
            closesocket(connection->second.socket);
            connections_.erase(connection);
        }
        auto echo = echoes_.find(id);
        if (echo != echoes_.end()) {
            echo->second->stopped = true;
            echoes_.erase(echo);
        }
    }

    void Wait(Clock::time_point deadline, std::vector<Completion>& completions) override {
        DWORD timeout = INFINITE;
        if (!ready_.empty()) {
            timeout = 0;
        } else if (deadline != Clock::time_point::max()) {
            timeout = MsUntil(deadline);
        }
        // Alertable: the APCs of the echo requests that have ended run in here.
        const HANDLE events[] = {wake_, connected_};
        if (WaitForMultipleObjectsEx(2, events, FALSE, timeout, TRUE) == WAIT_FAILED) {
            SleepEx(std::min<DWORD>(timeout, 100), TRUE);  // no events: at least do not spin
        }
        if (WaitForSingleObject(connected_, 0) == WAIT_OBJECT_0) {
            CheckConnections();
        }
        completions.insert(completions.end(), ready_.begin(), ready_.end());
        ready_.clear();
    }

    void Wake() override { SetEvent(wake_); }

    // Closing the ICMP handles ends their requests; the APCs that say so come in a moment.
    void StopAll() override {
        for (auto& [id, connection] : connections_) {
            closesocket(connection.socket);
        }
        connections_.clear();
        for (auto& [id, request] : echoes_) {
            request->stopped = true;
        }
        echoes_.clear();
        ready_.clear();
        if (inFlight_.empty()) {
            return;
        }
        CloseIcmp();
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kStopWaitMs);
        while (!inFlight_.empty() && Clock::now() < end) {
            SleepEx(MsUntil(end), TRUE);
        }
        // What has not ended by now keeps its buffer for good: the system may still write there.
        for (EchoRequest* request : inFlight_) {
            request->owner = nullptr;
        }
        inFlight_.clear();
    }

    void Ended(EchoRequest* request) {
        inFlight_.erase(request);
        if (!request->stopped) {
            const Icmp& icmp = IcmpFunctions();
            const DWORD count =
                (request->v6 ? icmp.parse6 : icmp.parse)(request->replies, kReplyBufferSize);
            ULONG status = 1;
            unsigned int ms = 0;
            if (count > 0 && request->v6) {
                Icmp6EchoReply reply;
                std::memcpy(&reply, request->replies, sizeof reply);
                status = reply.status;
                ms = reply.roundTripTime;
            } else if (count > 0) {
                ICMP_ECHO_REPLY reply;
                std::memcpy(&reply, request->replies, sizeof reply);
                status = reply.Status;
                ms = reply.RoundTripTime;
            }
            // A "destination unreachable" or "TTL expired" also comes back as a reply; only an
            // echo reply means that the host answered.
            ready_.push_back({request->id, status == IP_SUCCESS,
                              static_cast<int>(std::min<ULONG>(ms, INT_MAX))});
            echoes_.erase(request->id);
        }
        delete request;
    }

private:
    struct Connection {
        SOCKET socket;
        Clock::time_point start;
    };

    // Every connection signals the one event; which of them have ended, each socket tells.
    void CheckConnections() {
        ResetEvent(connected_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            WSANETWORKEVENTS events = {};
            if (WSAEnumNetworkEvents(it->second.socket, nullptr, &events) != 0 ||
                (events.lNetworkEvents & FD_CONNECT) == 0) {
                ++it;
                continue;
            }
            ready_.push_back(
                {it->first, events.iErrorCode[FD_CONNECT_BIT] == 0, ElapsedMs(it->second.start)});
            closesocket(it->second.socket);
            it = connections_.erase(it);
        }
    }

    void CloseIcmp() {
        const Icmp& icmp = IcmpFunctions();
        if (icmp_ != INVALID_HANDLE_VALUE) {
            icmp.close(icmp_);
            icmp_ = INVALID_HANDLE_VALUE;
        }
        if (icmp6_ != INVALID_HANDLE_VALUE) {
            icmp.close6(icmp6_);
            icmp6_ = INVALID_HANDLE_VALUE;
        }
    }

    bool winsock_ = false;
    HANDLE icmp_ = INVALID_HANDLE_VALUE;
    HANDLE icmp6_ = INVALID_HANDLE_VALUE;
    const HANDLE wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE connected_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::unordered_map<uint64_t, EchoRequest*> echoes_;  // by request, until it ends or stops
    std::unordered_set<EchoRequest*> inFlight_;          // until the system says it has ended
    std::unordered_map<uint64_t, Connection> connections_;
    std::vector<Completion> ready_;
};

void NTAPI EchoEnded(PVOID context, PIO_STATUS_BLOCK, ULONG) {
    auto* request = static_cast<EchoRequest*>(context);
    if (request->owner != nullptr) {
        request->owner->Ended(request);
    }
}

}  // namespace

std::unique_ptr<ProbeIo> MakeSystemProbeIo(PingMeans) {
    return std::make_unique<WinProbeIo>();
}

// CreateThread, not a detached std::thread: under Wine, MinGW's detached threads now and then
// never start at all.
bool RunDetached(std::function<void()> work) {
    using Work = std::function<void()>;
    auto* owned = new (std::nothrow) Work(std::move(work));
    if (owned == nullptr) {
        return false;
    }
    const HANDLE thread = CreateThread(nullptr, 0, RunWork<Work>, owned, 0, nullptr);
    if (thread == nullptr) {
        delete owned;
        return false;
    }
    CloseHandle(thread);
    return true;
}

}  // namespace vardex
