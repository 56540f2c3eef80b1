// Starting the remote desktop client from its launch plan, without waiting for it to end.
// Windows starts its own client on a command line; Linux starts FreeRDP on an argument vector,
// with the password on a pipe to its standard input.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vardex {

enum class ClientKind { Mstsc, FreeRdp };

// The client this system opens connections with.
ClientKind SystemClientKind();

struct ClientProgram {
    // "mstsc.exe": the system's own, from the system folder. "xfreerdp": looked up on PATH, or
    // "xfreerdp3" where only that one is installed.
    std::string program;
    std::string commandLine;                   // Mstsc: the whole command line, GBK
    std::vector<std::string> arguments;        // FreeRdp: the arguments after the program, UTF-8
    std::optional<std::string> standardInput;  // FreeRdp: written to a pipe, which is then closed
    std::string server;                        // UTF-8 "host:port", for what is told
};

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

// A started client that ended without a session, or lost it: FreeRDP's exit codes from 128 on.
// Reported on Linux only, where the client has no window to say so itself; Windows' client
// shows its own.
struct ClientFailure {
    long processId = 0;
    int exitCode = 0;
    std::string server;  // UTF-8 "host:port", as the plan names it
};
// Called on a thread of its own, once for each failed client, at any later time.
using ClientFailureHandler = std::function<void(const ClientFailure&)>;

class ClientStarter {
public:
    virtual ~ClientStarter() = default;
    // The client runs on by itself and leaves no zombie; the call returns within about a second
    // (Windows waits until the client takes input).
    virtual ClientStartResult Start(const ClientProgram& program) = 0;
    // Where the failures of clients started from now on are told; set before the first start.
    virtual void OnClientFailure(ClientFailureHandler handler) = 0;
};

std::unique_ptr<ClientStarter> MakeSystemClientStarter();

}  // namespace vardex
