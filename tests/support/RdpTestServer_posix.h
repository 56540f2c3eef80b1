// A real Remote Desktop server on 127.0.0.1 for Linux tests: freerdp-shadow-cli showing an Xvfb
// display, NLA against a SAM file made by winpr-hash. The server keeps its certificate in its
// own home, where a test can take it away to make the server show a new one.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Environment_posix.h"
#include "TempDir.h"

extern char** environ;

namespace vardex::testing {

inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// This process's environment with some variables set ("NAME=value") or removed ("NAME").
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        variables[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        if (equals == std::string::npos) {
            variables.erase(change);
        } else {
            variables[change.substr(0, equals)] = change;
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, text] : variables) {
        result.push_back(text);
    }
    return result;
}

inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a helper with /dev/null as input and its output in a log file; extraFd, when given,
// is passed on as descriptor 3.
inline pid_t SpawnLogged(std::vector<std::string> args, const std::string& log,
                         std::vector<std::string> environment, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (extraFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    }
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                      Pointers(environment).data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void StopProcess(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

inline bool AcceptsOnLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The tools the server needs, or what is missing of them (empty when none).
inline std::string MissingServerTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "freerdp-shadow-cli", "winpr-hash"}) {
        if (FindProgram(tool).empty()) {
            missing += std::string(" ") + tool;
        }
    }
    return missing;
}

class RdpTestServer {
public:
    static constexpr const char* kAccount = "administrator";
    static constexpr const char* kPassword = "S3cret pw";

    // Empty when the display and the server are up, else what went wrong.
    std::string Start() {
        std::string problem = StartDisplay();
        if (problem.empty()) {
            problem = MakeSam();
        }
        port_ = FreeLoopbackPort();
        return problem.empty() ? StartServer() : problem;
    }

    // The server's next start makes itself a new certificate.
    std::string RestartWithNewCertificate() {
        StopProcess(server_);
        std::filesystem::remove_all(dir_.File("server/.config/freerdp/shadow"));
        return StartServer();
    }

    ~RdpTestServer() {
        StopProcess(server_);
        StopProcess(display_);
    }

    int port() const { return port_; }
    const std::string& display() const { return displayName_; }

private:
    std::string StartDisplay() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return "no pipe";
        }
        display_ = SpawnLogged({FindProgram("Xvfb"), "-displayfd", "3", "-screen", "0",
                                "800x600x24", "-nolisten", "tcp"},
                               dir_.File("xvfb.log"), EnvironmentWith({}), ends[1]);
        ::close(ends[1]);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ends[0]);
        displayName_ = ":" + number;
        return number.empty() ? "Xvfb did not start: " + ReadFileBytes(dir_.File("xvfb.log"))
                              : std::string();
    }

    std::string MakeSam() {
        pid_t hash =
            SpawnLogged({FindProgram("winpr-hash"), "-u", kAccount, "-p", kPassword, "-f", "sam"},
                        dir_.File("sam"), EnvironmentWith({}));
        int status = -1;
        ::waitpid(hash, &status, 0);
        return status == 0 ? std::string() : "winpr-hash: " + ReadFileBytes(dir_.File("sam"));
    }

    // On a busy machine the server often fails to open the display (seen with both processors
    // busy: half of the starts, though the display answered other clients); it says so and
    // ends, and another start then works.
    std::string StartServer() {
        const std::string home = dir_.File("server");
        std::filesystem::create_directories(home);
        const std::vector<std::string> environment =
            EnvironmentWith({"HOME=" + home, "XDG_CONFIG_HOME", "DISPLAY=" + displayName_});
        for (int attempt = 0; attempt < 10; ++attempt) {
            server_ = SpawnLogged({FindProgram("freerdp-shadow-cli"), "/bind-address:127.0.0.1",
                                   "/port:" + std::to_string(port_), "/sec:nla",
                                   "/sam-file:" + dir_.File("sam"), "+auth"},
                                  dir_.File("server.log"), environment);
            bool ended = false;
            WaitUntil(
                [&] {
                    ended = ::waitpid(server_, nullptr, WNOHANG) == server_;
                    return ended || AcceptsOnLoopback(port_);
                },
                std::chrono::seconds(20));
            if (!ended && AcceptsOnLoopback(port_)) {
                return std::string();
            }
            if (!ended) {
                StopProcess(server_);
            }
            server_ = -1;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return "the shadow server did not start: " + ReadFileBytes(dir_.File("server.log"));
    }

    TempDir dir_;
    pid_t display_ = -1;
    pid_t server_ = -1;
    std::string displayName_;
    int port_ = 0;
};

}  // namespace vardex::testing
