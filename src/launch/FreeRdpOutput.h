// What FreeRDP 2 (xfreerdp) tells on its standard output and error: the questions it waits on
// (a server certificate to trust, the password) and, once it has ended, why it ended.
// Measured with FreeRDP 2.11 against a loopback freerdp-shadow-cli.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClientStarter.h"

namespace vardex {

// A certificate that FreeRDP could not verify, as it describes it before it asks or refuses.
struct CertificateQuestion {
    bool changed = false;  // it differs from the one stored for this host and port
    std::string host;      // as FreeRDP names the server; an IPv6 address has no brackets
    int port = 0;
    std::string commonName;
    std::string subject;
    std::string issuer;
    std::string fingerprint;  // SHA-256, lower-case hexadecimal pairs joined by ':'
    std::string oldSubject;   // the stored certificate's, when changed
    std::string oldIssuer;
    std::string oldFingerprint;
    bool nameMismatch = false;  // FreeRDP warned that the certificate names another host
};

enum class CertificateAnswer {
    AcceptOnce,         // this connection only; nothing is stored
    AcceptPermanently,  // stored in FreeRDP's known_hosts2, replacing a changed entry
    Refuse,             // the client ends with 143
};

// What to write to the client's standard input for an answer: a letter and a line end. FreeRDP
// reads the letter and exactly one byte after it, so nothing else may be written.
std::string_view CertificateAnswerBytes(CertificateAnswer answer);

struct ClientPrompt {
    enum class Kind {
        Certificate,  // "Do you trust the above certificate? (Y/T/N) " on standard output
        Password,     // "Password: " on standard error; the password and a line end answer it
    };
    Kind kind = Kind::Certificate;
    CertificateQuestion certificate;  // for Kind::Certificate
};

// Reads the client's two streams as their bytes arrive, in pieces of any size, and tells each
// prompt once, when its text is complete. A prompt has no line end: the client waits after it.
class FreeRdpOutputReader {
public:
    // The prompts that the bytes complete, in order. In each round read the standard error
    // before the standard output: the client warns of a name mismatch there before it asks.
    std::vector<ClientPrompt> Read(ClientStream stream, std::string_view bytes);

    // The last certificate the client described, asked about or not: with /from-stdin it refuses
    // an unknown or changed certificate without asking, and this is what it refused.
    const std::optional<CertificateQuestion>& LastCertificate() const { return certificate_; }

private:
    struct Line {
        std::string text;
        bool promptTold = false;
    };
    void ReadOutputLine(std::string_view line);
    void ReadErrorLine(std::string_view line);
    std::optional<ClientPrompt> PromptIn(ClientStream stream, Line& line, bool complete);

    Line output_;
    Line error_;
    std::optional<CertificateQuestion> certificate_;
    bool inOldCertificate_ = false;
    bool nameMismatch_ = false;
};

// How a client ended, from its exit code and its standard error.
enum class ClientEndKind {
    Ended,               // exit code below 128: a session that ran and was ended, or no failure
    LogonRefused,        // the server refused the account and password
    ServerUnreachable,   // no answer from the address (time-out) or no route to it
    ConnectionRefused,   // the address answers but nothing listens on the port
    NameNotFound,        // the host name does not resolve
    CertificateRefused,  // an unknown certificate was not accepted
    CertificateChanged,  // the certificate differs from the stored one and was not accepted
    Other,               // any other failure; its exit code says more
};

// errorOutput is the client's standard error, or its last part: what matters is at the end.
ClientEndKind ClassifyClientEnd(int exitCode, std::string_view errorOutput);

// The message for the user, UTF-8; empty for Ended. server is "host:port", UTF-8.
std::string ClientEndMessage(ClientEndKind kind, int exitCode, std::string_view server);

}  // namespace vardex
