/*
 * Passes a FreeRDP client's output through FreeRdpOutputReader, answering each password prompt
 * from the stored password and handing certificate questions to the caller. It keeps the end of
 * standard error so that, once the client exits, ClassifyClientEnd can name the reason. Answer
 * must come before EndMessage for a user's own refusal to silence the certificate message.
 */
#include "ClientConversation.h"

#include <algorithm>
#include <utility>

namespace vardex {
namespace {

// The cap bounds memory for a client that writes much to standard error.
constexpr size_t kErrorTail = 64 * 1024;

void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
}

}  // namespace

ClientConversation::ClientConversation(std::optional<std::string> password)
    : password_(std::move(password)) {}

ClientConversation::~ClientConversation() {
    if (password_) {
        Wipe(*password_);
    }
}

ClientConversation::Step ClientConversation::Read(ClientStream stream, std::string_view bytes) {
    if (stream == ClientStream::Error) {
        errorTail_.append(bytes);
        if (errorTail_.size() > kErrorTail) {
            // Drops the oldest bytes: after 70000 bytes arrive on an empty tail, the first 4464
            // are erased.
            errorTail_.erase(0, errorTail_.size() - kErrorTail);
        }
    }
    Step step;
    // Each password prompt in this piece adds a line to write, while a later certificate prompt
    // replaces an earlier ask.
    for (const ClientPrompt& prompt : reader_.Read(stream, bytes)) {
        if (prompt.kind == ClientPrompt::Kind::Password) {
            step.write += password_.value_or(std::string()) + "\n";
        } else {
            step.ask = prompt.certificate;
        }
    }
    return step;
}

std::string ClientConversation::Answer(CertificateAnswer answer) {
    // Only the last answer counts: a later acceptance clears the flag.
    refusedByUser_ = answer == CertificateAnswer::Refuse;
    return std::string(CertificateAnswerBytes(answer));
}

std::string ClientConversation::EndMessage(int exitCode, std::string_view server) const {
    const ClientEndKind kind = ClassifyClientEnd(exitCode, errorTail_);
    const bool certificate =
        kind == ClientEndKind::CertificateRefused || kind == ClientEndKind::CertificateChanged;
    // A certificate end that the client reached on its own, not by the user's refusal, still gets
    // its message.
    if (certificate && refusedByUser_) {
        return std::string();
    }
    return ClientEndMessage(kind, exitCode, server);
}

std::string CertificateQuestionText(const CertificateQuestion& question) {
    const std::string server = "“" + question.host + ":" + std::to_string(question.port) + "”";
    std::string text;
    if (question.changed) {
        text = server +
               "的证书与以前连接时保存的不同。服务器可能更换了证书，也可能有人在冒充它。\n\n"
               "以前的指纹（SHA-256）：" +
               question.oldFingerprint + "\n现在的指纹（SHA-256）：" + question.fingerprint;
    } else {
        text = server + "的证书无法验证，这是第一次连接到它。\n\n指纹（SHA-256）：" +
               question.fingerprint;
    }
    text += "\n主题：" + question.subject + "\n颁发者：" + question.issuer;
    // nameMismatch is set only after standard error carried the name-mismatch warning.
    if (question.nameMismatch) {
        text += "\n证书上的名称（" + question.commonName + "）与服务器的地址不符。";
    }
    return text + "\n\n是否信任这个证书？";
}

}  // namespace vardex
