// An IpAddress to and from the socket address of either system's sockets API.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <cstring>
#include <optional>

#include "ProbeIo.h"

namespace vardex {

// Zeroes storage first, so padding and any field left unset here, such as the IPv6 flow info, hold
// zero. The returned length goes with storage to the socket calls. The port is stored in network
// byte order, so 80 becomes the bytes 0x00 0x50.
inline socklen_t ToSockaddr(const IpAddress& address, uint16_t port, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    if (address.v6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        std::memcpy(&in6.sin6_addr, address.bytes.data(), 16);
        in6.sin6_scope_id = address.scope;
        return sizeof in6;
    }
    auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
    in4.sin_family = AF_INET;
    in4.sin_port = htons(port);
    std::memcpy(&in4.sin_addr, address.bytes.data(), 4);
    return sizeof in4;
}

// The port is not read back. Any family other than IPv4 or IPv6 gives nullopt. For IPv4 only the
// first four bytes are written, and v6 and scope stay as result was constructed.
inline std::optional<IpAddress> FromSockaddr(const sockaddr* address) {
    IpAddress result;
    if (address->sa_family == AF_INET) {
        std::memcpy(result.bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr,
                    4);
        return result;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        result.v6 = true;
        std::memcpy(result.bytes.data(), &in6->sin6_addr, 16);
        result.scope = in6->sin6_scope_id;
        return result;
    }
    return std::nullopt;
}

}  // namespace vardex
