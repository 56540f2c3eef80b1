// Probes targets with one system prober and prints what its handlers were called with (see
// ProbeRun.h), how long a Cancel took and how many handlers ran after it, and the connections
// that the listening port took, as its Linux namesake does; run by the offline test inside a
// network namespace under Wine. A port text names the helper's listening port on 127.0.0.1 and ::1
// as LISTEN, a closed one as CLOSED.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProbeRun.h"
#include "platform/Prober.h"

namespace {

// Makes a TCP socket bound to the family's loopback address at the given port, where 0 lets the
// system pick. It returns INVALID_SOCKET when socket or bind fails, and the socket does not listen
// yet.
SOCKET Bound(int family, int port) {
    const SOCKET socket = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_storage local = {};
    int size;
    if (family == AF_INET6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(local);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        in6.sin6_port = htons(static_cast<u_short>(port));
        size = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(local);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in4.sin_port = htons(static_cast<u_short>(port));
        size = sizeof in4;
    }
    if (socket != INVALID_SOCKET && bind(socket, reinterpret_cast<sockaddr*>(&local), size) != 0) {
        closesocket(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

// Reads the address as IPv4 and is only called on IPv4 sockets here. A failed getsockname leaves
// the port 0.
int PortOf(SOCKET socket) {
    sockaddr_in local = {};
    int size = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: probe_batch [--window N] [--timeout MS] [--repeat N] [--cancel-after MS]"
                 " [-- HOST PORT...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    size_t window = vardex::kProbeWindow;
    int timeoutMs = 2000;
    int repeat = 1;
    int cancelAfterMs = -1;
    std::vector<vardex::ProbeTarget> targets;
    // Every option takes one number. A host given before "--", or an option with no value after
    // it, goes to Usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            if ((argc - i - 1) % 2 != 0) {
                return Usage();
            }
            for (int t = i + 1; t + 1 < argc; t += 2) {
                targets.push_back({argv[t], argv[t + 1]});
            }
            break;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        // The value is read before the option's name is checked, and atoi gives 0 for text that is
        // not a number.
        const int value = std::atoi(argv[++i]);
        if (arg == "--window") {
            window = static_cast<size_t>(value);
        } else if (arg == "--timeout") {
            timeoutMs = value;
        } else if (arg == "--repeat") {
            repeat = value;
        } else if (arg == "--cancel-after") {
            cancelAfterMs = value;
        } else {
            return Usage();
        }
    }

    // Winsock must be started before any socket call below.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        std::fprintf(stderr, "WSAStartup failed\n");
        return 1;
    }
    // The same port on 127.0.0.1 and ::1.
    SOCKET listeners[2] = {INVALID_SOCKET, INVALID_SOCKET};
    // Binds IPv4 to a free port, then tries ::1 on that same port. If IPv6 cannot take that port,
    // the IPv4 socket is closed and both are tried again, up to 20 times.
    for (int attempt = 0; attempt < 20 && listeners[1] == INVALID_SOCKET; ++attempt) {
        if (listeners[0] != INVALID_SOCKET) {
            closesocket(listeners[0]);
        }
        listeners[0] = Bound(AF_INET, 0);
        listeners[1] = Bound(AF_INET6, PortOf(listeners[0]));
    }
    u_long nonBlocking = 1;
    for (SOCKET listener : listeners) {
        // Both sockets must listen and be non-blocking, so the accept loops after the run end when
        // nothing is pending. Failing either stops the program with status 1.
        if (listener == INVALID_SOCKET || listen(listener, 64) != 0 ||
            ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1 and ::1\n");
            return 1;
        }
    }
    // An IPv4 port bound and then closed again, so nothing is listening on it during the run.
    const SOCKET closed = Bound(AF_INET, 0);
    // LISTEN gets the IPv4 port, which the loop above made the IPv6 port as well.
    vardex::testing::NamePorts(targets, std::to_string(PortOf(listeners[0])),
                               std::to_string(PortOf(closed)));
    closesocket(closed);

    // The means is always Automatic here; only the window comes from the options.
    const vardex::testing::ProbeRun run =
        vardex::testing::RunBatches(vardex::MakeSystemProber(vardex::PingMeans::Automatic, window),
                                    targets, timeoutMs, repeat, cancelAfterMs);
    vardex::testing::PrintRun(run, cancelAfterMs >= 0);
    int accepted = 0;
    // Drains each listener in turn, counting connections from both, and closes it once empty.
    for (SOCKET listener : listeners) {
        for (SOCKET connection;
             (connection = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;) {
            closesocket(connection);
            ++accepted;
        }
        closesocket(listener);
    }
    std::printf("accepted %d\n", accepted);
    std::fflush(stdout);
    // Comes only after every socket is closed.
    WSACleanup();
    return 0;
}
