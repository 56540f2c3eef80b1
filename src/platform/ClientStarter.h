// Starting the remote desktop client from its launch plan, without waiting for it to end.
// Windows starts its own client on a command line. Linux starts FreeRDP on an argument vector
// and talks with it: what it writes is told as it comes, and its standard input stays open for
// the answers to its questions (the password, a certificate to trust).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

enum class ClientKind { Mstsc, FreeRdp };

// The client this system opens connections with.
ClientKind SystemClientKind();

struct ClientProgram {
    // "mstsc.exe": the system's own, from the system folder. "xfreerdp": looked up on PATH, or
    // "xfreerdp3" where only that one is installed.
    std::string program;
    std::string commandLine;             // Mstsc: the whole command line, GBK
    std::vector<std::string> arguments;  // FreeRdp: the arguments after the program, UTF-8
    // FreeRdp: the password, written to the client's standard input by the caller when the client
    // asks for it; the starter never writes it anywhere. UTF-8.
    std::optional<std::string> password;
    std::string server;  // UTF-8 "host:port", for what is told
    uint64_t tag = 0;    // the caller's name for this client, in its events
};

enum class ClientStream { Output, Error };

// What a started client does after its start, told on a thread of the starter's own. Windows'
// client shows its own failures and tells nothing.
struct ClientEvent {
    enum class Kind { Output, Ended };
    Kind kind = Kind::Output;
    uint64_t tag = 0;
    ClientStream stream = ClientStream::Output;  // Output: what it wrote, in pieces as they come
    std::string bytes;
    int exitCode = 0;  // Ended: its exit code, or 128 + the signal that ended it
    std::string server;
};
using ClientEventHandler = std::function<void(const ClientEvent&)>;

enum class ClientStartProblem {
    None,
    ClientMissing,  // the client program is not installed
    SystemRefused,  // the system would not start it
};

struct ClientStartResult {
    bool started = false;
    std::string clientName;  // the client started, or the one looked for: "mstsc.exe", "xfreerdp"
    ClientStartProblem problem = ClientStartProblem::None;
    std::string reason;  // UTF-8, for the message when not started
    long processId = 0;
};

class ClientStarter {
public:
    virtual ~ClientStarter() = default;
    // The client runs on by itself and leaves no zombie; the call returns within about a second
    // (Windows waits until the client takes input).
    virtual ClientStartResult Start(const ClientProgram& program) = 0;
    // Where what the clients started from now on do is told; set before the first start.
    virtual void OnClientEvent(ClientEventHandler handler) = 0;
    // Writes to the standard input of the client of that tag, while it runs; false when it is
    // gone or takes nothing.
    virtual bool WriteToClient(uint64_t tag, std::string_view bytes) = 0;
};

std::unique_ptr<ClientStarter> MakeSystemClientStarter();

}  // namespace vardex
