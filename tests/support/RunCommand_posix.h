// Running a program to its end from a Linux test, and the network namespaces that the tests of
// the pinger and the prober make with unshare to run their helpers in.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace vardex::testing {

using Strings = std::vector<std::string>;

struct Command {
    int exitCode = -1;  // -1: it hung and was killed; 127: it could not be started
    std::string out;
    std::string err;
};

// Runs argv (looked up in PATH) with environment (this process's when null) and collects its
// output; a run that hangs is killed.
inline Command RunCommand(const Strings& args, const Strings* environment = nullptr) {
    Command command;
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        command.err = "pipe failed";
        return command;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment != nullptr) {
        for (const std::string& variable : *environment) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);
    }
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(),
                                       environment != nullptr ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        command.exitCode = 127;
        command.err = args[0] + " could not be started";
        return command;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&command.out, &command.err};
    bool hung = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    if (hung) {
        ::kill(child, SIGKILL);
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!hung) {
        command.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return command;
}

inline const Strings kNetworkNamespace = {"unshare", "-r", "-n"};
inline const Strings kNetworkAndMountNamespace = {"unshare", "-r", "-n", "-m"};

// Why helper cannot set up such a namespace here (it is run there with --lo-up), or "" when it
// can.
inline std::string NamespaceRefusal(const Strings& unshare, const std::string& helper) {
    Strings argv = unshare;
    argv.push_back(helper);
    argv.push_back("--lo-up");
    const Command command = RunCommand(argv);
    if (command.exitCode == 0) {
        return "";
    }
    std::string text = "cannot make a namespace with '";
    for (const std::string& word : unshare) {
        text += word + (&word == &unshare.back() ? "" : " ");
    }
    return text + "': " + command.err;
}

}  // namespace vardex::testing

// Skips the test where helper cannot run in the namespace that unshare makes.
#define SKIP_WITHOUT_NAMESPACE(unshare, helper)                                           \
    do {                                                                                  \
        const std::string refusal = ::vardex::testing::NamespaceRefusal(unshare, helper); \
        if (!refusal.empty()) {                                                           \
            GTEST_SKIP() << refusal;                                                      \
        }                                                                                 \
    } while (false)
