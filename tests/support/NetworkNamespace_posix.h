// For the helpers that the pinger's and the prober's tests run inside a network namespace of
// their own, and the prober's benchmark: setting it up (loopback, sysctls, a name server that
// never answers, files of their own in place of the system's, a network where nothing answers),
// and counting the process's open descriptors. A setup step that
// the system refuses ends the helper with kSetupRefused.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace vardex::testing {

constexpr int kSetupRefused = 77;

[[noreturn]] inline void Refuse(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(kSetupRefused);
}

inline int OpenDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(dir);
    return count - 1;  // the folder's own descriptor
}

// The settings below must never touch the machine's own network: a namespace fresh from
// unshare holds nothing but a loopback interface.
inline void RequireFreshNamespace() {
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr) {
        Refuse("if_nameindex");
    }
    const bool onlyLoopback = interfaces[0].if_name != nullptr &&
                              std::strcmp(interfaces[0].if_name, "lo") == 0 &&
                              interfaces[1].if_name == nullptr;
    ::if_freenameindex(interfaces);
    if (!onlyLoopback) {
        std::fprintf(stderr, "not in a network namespace of its own: refusing to change it\n");
        std::exit(2);
    }
}

inline void BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        Refuse("loopback flags");
    }
    request.ifr_flags |= IFF_UP;
    if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
        Refuse("loopback up");
    }
    ::close(fd);
}

// name is under /proc/sys/net/, e.g. "ipv4/ping_group_range".
inline void WriteSysctl(const std::string& name, const std::string& value) {
    std::ofstream out("/proc/sys/net/" + name);
    out << value << "\n";
    out.close();
    if (!out) {
        Refuse("write " + name);
    }
}

// Puts a file with text in place of system (bind mount); needs a mount namespace.
inline void ReplaceSystemFile(const std::string& system, const std::string& text) {
    const std::string own = "/tmp/namespace-file-" + std::to_string(::getpid());
    std::ofstream(own) << text;
    const int mounted = ::mount(own.c_str(), system.c_str(), nullptr, MS_BIND, nullptr);
    ::unlink(own.c_str());
    if (mounted != 0) {
        Refuse("bind mount over " + system);
    }
}

// A name server on 127.0.0.1 that takes every query and answers none; needs a mount namespace.
// Returns its socket.
inline int StartSilentNameServer() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(53);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Refuse("bind 127.0.0.1:53");
    }
    ReplaceSystemFile("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:10 attempts:1\n");
    return fd;
}

// Runs "ip" with args inside the namespace.
inline void RunIp(std::vector<std::string> args) {
    args.insert(args.begin(), "ip");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    int status = 0;
    if (::posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = 0;
        Refuse("ip " + args[1] + " " + args[2]);
    }
}

// Packets to these networks leave through an interface that drops them all, so that no echo
// request and no connection is ever answered, nor refused.
inline void MakeSilentNetwork() {
    RunIp({"link", "add", "silent0", "type", "ifb"});
    RunIp({"addr", "add", "10.200.0.1/16", "dev", "silent0"});
    RunIp({"-6", "addr", "add", "fd00:200::1/64", "dev", "silent0", "nodad"});
    RunIp({"link", "set", "silent0", "up"});
}

inline uint16_t Checksum(const uint8_t* bytes, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return htons(static_cast<uint16_t>(~sum));
}

}  // namespace vardex::testing
