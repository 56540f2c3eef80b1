// One FreeRDP client's talk with the program while it connects: the password when it asks for
// it, its certificate questions for the user and their answers, and what to tell the user when
// it has ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FreeRdpOutput.h"

namespace vardex {

class ClientConversation {
public:
    // password: UTF-8; without one, an empty line answers the client's question for it.
    explicit ClientConversation(std::optional<std::string> password);
    ~ClientConversation();
    ClientConversation(ClientConversation&&) = default;
    ClientConversation& operator=(ClientConversation&&) = default;

    struct Step {
        std::string write;                       // to the client's standard input now
        std::optional<CertificateQuestion> ask;  // for the user; the answer through Answer
    };
    // What the client wrote, in pieces as they come.
    Step Read(ClientStream stream, std::string_view bytes);

    // The bytes that give the user's answer to the client.
    std::string Answer(CertificateAnswer answer);

    // What to tell the user of the client's end; empty when there is nothing to tell (a session
    // that ran, or a certificate the user refused himself).
    std::string EndMessage(int exitCode, std::string_view server) const;

private:
    FreeRdpOutputReader reader_;
    std::optional<std::string> password_;
    std::string errorTail_;  // the end of its standard error, where the reason of an end stands
    bool refusedByUser_ = false;
};

// The question for the user, UTF-8: what FreeRDP reports of a new or changed certificate.
std::string CertificateQuestionText(const CertificateQuestion& question);

}  // namespace vardex
