// Windows ping: IcmpSendEcho2 from icmp.dll, loaded once after Winsock 1.1 has started; names are
// resolved through the W call after an explicit code page 936 conversion. The echo and the name
// lookup are waited for together with a cancel event, so that Cancel ends a ping in flight.

// Order matters: Winsock before windows.h, and the ICMP types after both.
#include <winsock2.h>

#include <windows.h>

#include <winternl.h>
#include <ws2tcpip.h>

#include <ipexport.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "CodePage.h"
#include "Pinger.h"

namespace vardex {
namespace {

using IcmpCreateFileFn = HANDLE(WINAPI*)();
using IcmpCloseHandleFn = BOOL(WINAPI*)(HANDLE);
using IcmpSendEcho2Fn = DWORD(WINAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, IPAddr, LPVOID, WORD,
                                       PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);
using IcmpParseRepliesFn = DWORD(WINAPI*)(LPVOID, DWORD);

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename Work>
DWORD WINAPI RunWork(LPVOID parameter) {
    const std::unique_ptr<Work> work(static_cast<Work*>(parameter));
    (*work)();
    return 0;
}

// Runs work on a thread of its own that nobody waits for; false when there is no such thread.
// CreateThread, not a detached std::thread: under Wine, MinGW's detached threads now and then
// never start at all.
template <typename Work>
bool RunDetached(Work work) {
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

// One reply, room for an ICMP error and the status block of the asynchronous call, as
// IcmpSendEcho2 asks; the 36 bytes of the 32-bit layout would be too small for the 64-bit
// reply, and every ping would fail.
constexpr DWORD kReplyBufferSize =
    std::max<DWORD>(36, static_cast<DWORD>(sizeof(ICMP_ECHO_REPLY) + 8 + sizeof(IO_STATUS_BLOCK)));

// One echo request in flight. The system writes into its reply buffer until the request ends,
// so a request that Cancel gives up on is kept by a thread that waits for that end.
struct EchoRequest {
    EchoRequest() = default;
    EchoRequest(const EchoRequest&) = delete;
    EchoRequest& operator=(const EchoRequest&) = delete;
    ~EchoRequest() {
        if (icmp != INVALID_HANDLE_VALUE) {
            close(icmp);
        }
        if (done != nullptr) {
            CloseHandle(done);
        }
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    IcmpCloseHandleFn close = nullptr;
    HANDLE icmp = INVALID_HANDLE_VALUE;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HMODULE module = nullptr;  // see GiveUp
    alignas(ICMP_ECHO_REPLY) unsigned char replies[kReplyBufferSize] = {};
};

// Leaves the request to a thread that closes it once it has ended. That may be after the pinger
// has freed icmp.dll, so the request holds the module of its close function (icmp.dll forwards
// to another).
void GiveUp(const std::shared_ptr<EchoRequest>& request) {
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(request->close)),
                           &request->module) &&
        RunDetached([request] { WaitForSingleObject(request->done, INFINITE); })) {
        return;
    }
    WaitForSingleObject(request->done, INFINITE);  // no other way: wait for the time-out here
}

// The name lookup runs on a thread of its own, so that Cancel need not wait for a resolver that
// hangs; an abandoned lookup finishes by itself and frees this state.
struct NameLookup {
    NameLookup() = default;
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;
    ~NameLookup() {
        if (done != nullptr) {
            CloseHandle(done);
        }
    }

    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Written before done is set, read after it is seen set: the event orders them.
    bool found = false;
    IPAddr address = 0;
};

void RunNameLookup(const std::shared_ptr<NameLookup>& lookup, const std::wstring& name) {
    // Winsock of its own: an abandoned lookup may outlive the pinger that started Winsock.
    WSADATA data;
    const bool started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    ADDRINFOW hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
    ADDRINFOW* results = nullptr;
    const bool found = started && GetAddrInfoW(name.c_str(), nullptr, &hints, &results) == 0 &&
                       results != nullptr && results->ai_family == AF_INET;
    lookup->found = found;
    if (found) {
        lookup->address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
    }
    if (results != nullptr) {
        FreeAddrInfoW(results);
    }
    if (started) {
        WSACleanup();
    }
    SetEvent(lookup->done);
}

class WinPinger : public Pinger {
public:
    ~WinPinger() override {
        if (winsockStarted_) {
            if (icmp_ != nullptr) {
                FreeLibrary(icmp_);
            }
            WSACleanup();
        }
        if (cancelEvent_ != nullptr) {
            CloseHandle(cancelEvent_);
        }
    }

    void Cancel() override {
        cancelled_.store(true);
        // A manual-reset event: it wakes every wait, present and future.
        if (cancelEvent_ != nullptr) {
            SetEvent(cancelEvent_);
        }
    }

    int PingHost(const std::string& host, int timeoutMs) override {
        // An empty name resolves to this computer, which would show the row online; a NUL would
        // cut the text short.
        if (cancelled_.load() || cancelEvent_ == nullptr || host.empty() ||
            host.find('\0') != std::string::npos) {
            return -1;
        }
        HMODULE icmp = StartOnce();
        if (icmp == nullptr) {
            return -1;
        }
        const auto create = Lookup<IcmpCreateFileFn>(icmp, "IcmpCreateFile");
        const auto send = Lookup<IcmpSendEcho2Fn>(icmp, "IcmpSendEcho2");
        const auto parse = Lookup<IcmpParseRepliesFn>(icmp, "IcmpParseReplies");
        const auto close = Lookup<IcmpCloseHandleFn>(icmp, "IcmpCloseHandle");
        if (create == nullptr || send == nullptr || parse == nullptr || close == nullptr) {
            return -1;
        }
        IPAddr address = 0;
        if (!Resolve(host, address) || cancelled_.load()) {
            return -1;
        }

        auto request = std::make_shared<EchoRequest>();
        request->close = close;
        if (request->done == nullptr) {
            return -1;
        }
        request->icmp = create();
        if (request->icmp == INVALID_HANDLE_VALUE) {
            return -1;
        }
        char payload = 0;  // no payload: RequestSize 0
        DWORD count =
            send(request->icmp, request->done, nullptr, nullptr, address, &payload, 0, nullptr,
                 request->replies, kReplyBufferSize, static_cast<DWORD>(std::max(timeoutMs, 0)));
        // Sent and pending: the call returns 0 and says ERROR_IO_PENDING, which its documentation
        // gives as the return value itself.
        if ((count == 0 && GetLastError() == ERROR_IO_PENDING) || count == ERROR_IO_PENDING) {
            const HANDLE waits[] = {cancelEvent_, request->done};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
                GiveUp(request);
                return -1;
            }
            count = parse(request->replies, kReplyBufferSize);
        }
        if (count == 0) {
            return -1;
        }
        ICMP_ECHO_REPLY first;
        std::memcpy(&first, request->replies, sizeof first);
        // A "destination unreachable" or "TTL expired" also comes back as a reply; only an echo
        // reply means that the host answered.
        if (first.Status != IP_SUCCESS) {
            return -1;
        }
        return static_cast<int>(std::min<ULONG>(first.RoundTripTime, INT_MAX));
    }

private:
    // Winsock is started until it succeeds once; icmp.dll is loaded right after that success
    // and never again, so a failed load stays failed.
    HMODULE StartOnce() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!winsockStarted_) {
            WSADATA data;
            if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
                return nullptr;
            }
            winsockStarted_ = true;
            icmp_ = LoadLibraryA("icmp.dll");
        }
        return icmp_;
    }

    // inet_addr rules first, then the first IPv4 address of the name.
    bool Resolve(const std::string& host, IPAddr& address) const {
        const unsigned long dotted = inet_addr(host.c_str());
        if (dotted != INADDR_NONE) {
            address = dotted;
            return true;
        }
        const auto wide = GbkToUtf16(host);
        if (!wide) {
            return false;
        }
        auto lookup = std::make_shared<NameLookup>();
        if (lookup->done == nullptr) {
            return false;
        }
        std::wstring name(wide->begin(), wide->end());
        if (!RunDetached([lookup, name] { RunNameLookup(lookup, name); })) {
            return false;
        }
        const HANDLE waits[] = {cancelEvent_, lookup->done};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            return false;
        }
        address = lookup->address;
        return lookup->found;
    }

    const HANDLE cancelEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex mutex_;
    bool winsockStarted_ = false;
    HMODULE icmp_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<Pinger> MakeSystemPinger(PingMeans) {
    return std::make_unique<WinPinger>();
}

}  // namespace vardex
