// Linux: FreeRDP started by posix_spawn (no shell) on the plan's arguments, the password on a
// pipe to its standard input.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ClientStarter.h"

extern char** environ;

namespace vardex {
namespace {

bool IsRunnableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Only absolute PATH entries count: an empty or relative one would run whatever lies in the
// current folder.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = std::string(folder) + "/" + name;
            if (IsRunnableFile(candidate)) {
                return candidate;
            }
        }
    }
    return std::string();
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The whole password goes into the pipe before the client starts: it is far below the pipe's
// capacity, so the write never waits and the client finds it there when it reads.
int PipeHolding(const std::string& input) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    const ssize_t written = ::write(ends[1], input.data(), input.size());
    ::close(ends[1]);
    if (written != static_cast<ssize_t>(input.size())) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

ClientStartResult Refused(ClientStartResult result, ClientStartProblem problem,
                          std::string reason) {
    result.problem = problem;
    result.reason = std::move(reason);
    return result;
}

class PosixClientStarter : public ClientStarter {
public:
    ClientStartResult Start(const ClientProgram& program) override;
    void OnClientFailure(ClientFailureHandler handler) override { failed_ = std::move(handler); }

private:
    ClientFailureHandler failed_;
};

ClientStartResult PosixClientStarter::Start(const ClientProgram& program) {
    ClientStartResult result;
    result.clientName = program.program;
    std::string clientPath = FindOnPath(program.program);
    // FreeRDP 3 names its client apart; it reads the same arguments.
    if (clientPath.empty() && program.program == "xfreerdp") {
        clientPath = FindOnPath("xfreerdp3");
        if (!clientPath.empty()) {
            result.clientName = "xfreerdp3";
        }
    }
    if (clientPath.empty()) {
        return Refused(result, ClientStartProblem::ClientMissing,
                       program.program + " is not on PATH");
    }

    SpawnSetup setup;
    int input = -1;
    if (program.standardInput) {
        input = PipeHolding(*program.standardInput);
        if (input < 0) {
            return Refused(result, ClientStartProblem::SystemRefused,
                           std::string("pipe: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
    // The client gets the default signal handling, and a session of its own: no terminal to
    // prompt on, and a terminal closing behind us does not end it.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<std::string> arguments = program.arguments;
    std::vector<char*> argv;
    std::string name = result.clientName;
    argv.push_back(name.data());
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, clientPath.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), environ);
    if (input >= 0) {
        ::close(input);
    }
    if (error != 0) {
        return Refused(result, ClientStartProblem::SystemRefused,
                       "cannot start " + clientPath + ": " + std::strerror(error));
    }
    // The client runs on by itself; this thread collects its end, so no zombie is left, and
    // tells a failure. FreeRDP ends with 128 and more when it could not connect or lost the
    // connection; below that are the ends of a session.
    std::thread([pid, failed = failed_, server = program.server] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                return;
            }
        }
        if (failed && WIFEXITED(status) && WEXITSTATUS(status) >= 128) {
            failed({static_cast<long>(pid), WEXITSTATUS(status), server});
        }
    }).detach();
    result.started = true;
    result.processId = static_cast<long>(pid);
    return result;
}

}  // namespace

ClientKind SystemClientKind() {
    return ClientKind::FreeRdp;
}

std::unique_ptr<ClientStarter> MakeSystemClientStarter() {
    return std::make_unique<PosixClientStarter>();
}

}  // namespace vardex
