// The online monitor's probes: many servers at once, each asked whether it answers. A probe is
// an ICMP echo to the host; a host that does not answer it is tried once more by a TCP
// connection to its port (connect and close, nothing sent), since many servers drop ICMP.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pinger.h"

namespace vardex {

struct ProbeTarget {
    std::string host;  // GBK, used exactly as stored
    std::string port;  // GBK, as stored; no port check unless it is a number from 1 to 65535
};

struct ProbeAnswer {
    int milliseconds = -1;  // the round-trip time in whole milliseconds; -1: no answer at all
    bool byPort = false;    // the ping got no answer, but the port accepted a connection
};

class Prober {
public:
    // target is the index of the probe's target in its batch.
    using AnswerHandler = std::function<void(size_t target, const ProbeAnswer& answer)>;
    using DoneHandler = std::function<void()>;

    virtual ~Prober() = default;

    // Returns at once. answer is called once for every target, on the prober's own threads and
    // in the order the answers come; done once, after the last answer of the batch. Batches may
    // overlap. timeoutMs bounds each step of a probe (the ping, then the port).
    virtual void Probe(std::vector<ProbeTarget> targets, int timeoutMs, AnswerHandler answer,
                       DoneHandler done) = 0;

    // Any thread: every probe in flight or waiting ends promptly without an answer; when this
    // returns, no handler runs or will run any more. There is no way back.
    virtual void Cancel() = 0;
};

// Probes one target after the other on a thread of its own, over pinger, which it does not own.
std::unique_ptr<Prober> MakeSequentialProber(Pinger& pinger);

// How many echo requests the system prober keeps in flight at most, and as many connections
// where the process may open that many descriptors.
constexpr size_t kProbeWindow = 1024;

// The system's prober: every probe on one thread of its own, up to window of them in flight at
// once, name lookups on a few threads beside it. IPv6 addresses (also in brackets) and names
// that have only IPv6 addresses are pinged over ICMPv6.
std::unique_ptr<Prober> MakeSystemProber(PingMeans means = PingMeans::Automatic,
                                         size_t window = kProbeWindow);

}  // namespace vardex
