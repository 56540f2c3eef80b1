// What the probe engine asks of the system: echo requests and TCP connections in flight at once,
// one wait for all of them, and the rules that turn a host text into an address. Inside the
// platform layer only; tests give the engine a fake of their own.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pinger.h"
#include "Prober.h"

namespace vardex {

struct IpAddress {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{};  // IPv4: the first four, in network order
    uint32_t scope = 0;               // IPv6 only: the interface of a link-local address
};

class ProbeIo {
public:
    using Clock = std::chrono::steady_clock;

    struct Completion {
        uint64_t id;
        bool answered;     // an echo reply came, or the port accepted
        int milliseconds;  // when answered: the round-trip or connect time
    };
    // Blocking, on a thread of its own; must not touch the object that gave it.
    using LookUpFunction = std::optional<IpAddress> (*)(const std::string& host);

    virtual ~ProbeIo() = default;

    // How many echo requests and connections it can keep in flight at most.
    virtual size_t MaxEchoes() const = 0;
    virtual size_t MaxConnections() const = 0;

    // The address a host text names without a name lookup: the inet_addr forms, then an IPv6
    // address with or without brackets; nothing when it is a name.
    virtual std::optional<IpAddress> ParseAddress(const std::string& host) const = 0;
    virtual LookUpFunction NameLookup() const = 0;

    // Each starts one request and gives false when it could not. A started request ends in
    // exactly one completion from Wait, unless Stop ends it first.
    virtual bool StartEcho(uint64_t id, const IpAddress& to, int timeoutMs) = 0;
    virtual bool StartConnect(uint64_t id, const IpAddress& to, uint16_t port) = 0;
    virtual void Stop(uint64_t id) = 0;

    // Waits until a request completes, Wake is called or the deadline passes, and adds what has
    // completed to completions. Clock::time_point::max() waits without limit.
    virtual void Wait(Clock::time_point deadline, std::vector<Completion>& completions) = 0;
    // Any thread, at any time while the object lives.
    virtual void Wake() = 0;
    // Ends every request in flight, promptly.
    virtual void StopAll() = 0;
};

std::unique_ptr<ProbeIo> MakeSystemProbeIo(PingMeans means);

// The engine behind MakeSystemProber, over any io; window bounds the echo requests in flight and,
// separately, the connections.
std::unique_ptr<Prober> MakeProber(std::unique_ptr<ProbeIo> io, size_t window);

// Starts work on a thread that nobody waits for; false when no thread could be started.
bool RunDetached(std::function<void()> work);

}  // namespace vardex
