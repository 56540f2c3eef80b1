// Linux: FreeRDP started by posix_spawn (no shell) on the plan's arguments. Its standard input is
// a socket kept open for the caller's answers; its standard output and error go to unnamed files
// read behind it, so that a client that outlives the program writes on instead of dying of a
// broken pipe.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ClientStarter.h"
#include "TempFolder.h"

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

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// A file with no name in the private folder: it goes with its last descriptor.
int UnnamedFile() {
    std::string folder = PrivateTempFolder().value_or("/tmp/");
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string path = folder + "vardex-client-XXXXXX";
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

ClientStartResult Refused(ClientStartResult result, ClientStartProblem problem,
                          std::string reason) {
    result.problem = problem;
    result.reason = std::move(reason);
    return result;
}

// One running client, shared by its watcher and the writer of answers.
struct Client {
    uint64_t tag = 0;
    pid_t pid = 0;
    std::string server;
    Descriptor input;   // our end of its standard input
    Descriptor output;  // its standard output, read behind it
    Descriptor error;   // its standard error
};

struct Clients {
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<Client>> running;
};

// Whatever the client wrote since offset, as events.
void TellWhatWasWritten(const Client& client, int fd, ClientStream stream, off_t& offset,
                        const ClientEventHandler& told) {
    char bytes[16384];
    for (;;) {
        const ssize_t count = ::pread(fd, bytes, sizeof bytes, offset);
        if (count <= 0) {
            return;
        }
        offset += count;
        if (told) {
            ClientEvent event;
            event.kind = ClientEvent::Kind::Output;
            event.tag = client.tag;
            event.stream = stream;
            event.bytes.assign(bytes, static_cast<size_t>(count));
            event.server = client.server;
            told(event);
        }
    }
}

// Follows the client until it ends, telling what it writes (its standard error first: FreeRDP
// warns there before it asks on its standard output) and its end; collects it, so no zombie
// is left.
void Watch(std::shared_ptr<Clients> clients, std::shared_ptr<Client> client,
           ClientEventHandler told) {
    off_t outputRead = 0;
    off_t errorRead = 0;
    int status = 0;
    for (;;) {
        TellWhatWasWritten(*client, client->error.get(), ClientStream::Error, errorRead, told);
        TellWhatWasWritten(*client, client->output.get(), ClientStream::Output, outputRead, told);
        const pid_t ended = ::waitpid(client->pid, &status, WNOHANG);
        if (ended == client->pid || (ended < 0 && errno != EINTR)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    TellWhatWasWritten(*client, client->error.get(), ClientStream::Error, errorRead, told);
    TellWhatWasWritten(*client, client->output.get(), ClientStream::Output, outputRead, told);
    {
        std::lock_guard<std::mutex> lock(clients->mutex);
        clients->running.erase(client->tag);
    }
    if (told) {
        ClientEvent event;
        event.kind = ClientEvent::Kind::Ended;
        event.tag = client->tag;
        event.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : 0;
        event.server = client->server;
        told(event);
    }
}

class PosixClientStarter : public ClientStarter {
public:
    ClientStartResult Start(const ClientProgram& program) override;
    void OnClientEvent(ClientEventHandler handler) override { told_ = std::move(handler); }
    bool WriteToClient(uint64_t tag, std::string_view bytes) override;

private:
    std::shared_ptr<Clients> clients_ = std::make_shared<Clients>();
    ClientEventHandler told_;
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

    auto client = std::make_shared<Client>();
    client->tag = program.tag;
    client->server = program.server;
    int input[2];
    // A socket, not a pipe: an answer written after the client has gone fails without a signal.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
        return Refused(result, ClientStartProblem::SystemRefused,
                       std::string("socketpair: ") + std::strerror(errno));
    }
    client->input.Reset(input[0]);
    Descriptor theirInput(input[1]);
    client->output.Reset(UnnamedFile());
    client->error.Reset(UnnamedFile());
    if (client->output.get() < 0 || client->error.get() < 0) {
        return Refused(result, ClientStartProblem::SystemRefused,
                       std::string("no file for the client's output: ") + std::strerror(errno));
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, theirInput.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, client->output.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, client->error.get(), STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
    // The client gets the default signal handling, and a session of its own: no terminal to
    // ask on, so it asks on its standard input, and a terminal closing behind us does not end it.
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
    if (error != 0) {
        return Refused(result, ClientStartProblem::SystemRefused,
                       "cannot start " + clientPath + ": " + std::strerror(error));
    }
    client->pid = pid;
    {
        std::lock_guard<std::mutex> lock(clients_->mutex);
        clients_->running[client->tag] = client;
    }
    std::thread(Watch, clients_, client, told_).detach();
    result.started = true;
    result.processId = static_cast<long>(pid);
    return result;
}

bool PosixClientStarter::WriteToClient(uint64_t tag, std::string_view bytes) {
    std::shared_ptr<Client> client;
    {
        std::lock_guard<std::mutex> lock(clients_->mutex);
        const auto found = clients_->running.find(tag);
        if (found == clients_->running.end()) {
            return false;
        }
        client = found->second;
    }
    while (!bytes.empty()) {
        const ssize_t sent = ::send(client->input.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

}  // namespace

ClientKind SystemClientKind() {
    return ClientKind::FreeRdp;
}

std::unique_ptr<ClientStarter> MakeSystemClientStarter() {
    return std::make_unique<PosixClientStarter>();
}

}  // namespace vardex
