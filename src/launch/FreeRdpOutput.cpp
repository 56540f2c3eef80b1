// Reading FreeRDP's prompts and its end.
#include "FreeRdpOutput.h"

namespace vardex {
namespace {

constexpr std::string_view kCertificatePrompt = "Do you trust the above certificate? (Y/T/N) ";
constexpr std::string_view kPasswordPrompt = "Password: ";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "\tSubject:     CN = vm" gives "CN = vm" for the label "Subject".
std::optional<std::string_view> Field(std::string_view line, std::string_view label) {
    line = Trimmed(line);
    if (!StartsWith(line, label) || line.substr(label.size(), 1) != ":") {
        return std::nullopt;
    }
    return Trimmed(line.substr(label.size() + 1));
}

// "127.0.0.1:3389 (RDP-Server)" or "::1:3389 (RDP-Server)": the port follows the last colon.
void ReadHostAndPort(std::string_view text, CertificateQuestion& certificate) {
    text = text.substr(0, text.find(" ("));
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return;
    }
    const std::string_view digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) {
        return;
    }
    int port = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return;
        }
        port = port * 10 + (c - '0');
    }
    if (port > 65535) {
        return;
    }
    certificate.host = std::string(text.substr(0, colon));
    certificate.port = port;
}

}  // namespace

std::string_view CertificateAnswerBytes(CertificateAnswer answer) {
    switch (answer) {
        case CertificateAnswer::AcceptOnce:
            return "T\n";
        case CertificateAnswer::AcceptPermanently:
            return "Y\n";
        case CertificateAnswer::Refuse:
            break;
    }
    return "N\n";
}

std::vector<ClientPrompt> FreeRdpOutputReader::Read(ClientStream stream, std::string_view bytes) {
    Line& line = stream == ClientStream::Output ? output_ : error_;
    std::vector<ClientPrompt> prompts;
    for (;;) {
        const size_t end = bytes.find('\n');
        line.text.append(bytes.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(end + 1);
        if (std::optional<ClientPrompt> prompt = PromptIn(stream, line, true)) {
            prompts.push_back(std::move(*prompt));
        }
        stream == ClientStream::Output ? ReadOutputLine(line.text) : ReadErrorLine(line.text);
        line = Line();
    }
    if (std::optional<ClientPrompt> prompt = PromptIn(stream, line, false)) {
        prompts.push_back(std::move(*prompt));
    }
    return prompts;
}

// A prompt is told while it is the unfinished last line. Should output go on in the same line
// before the answer (another thread's log line), the finished line still tells it; a line that
// is the prompt alone was ended by the client itself after an answer it did not take.
std::optional<ClientPrompt> FreeRdpOutputReader::PromptIn(ClientStream stream, Line& line,
                                                          bool complete) {
    const std::string_view prompt =
        stream == ClientStream::Output ? kCertificatePrompt : kPasswordPrompt;
    if (line.promptTold || !StartsWith(line.text, prompt) ||
        (complete && line.text.size() == prompt.size())) {
        return std::nullopt;
    }
    line.promptTold = true;
    ClientPrompt told;
    if (stream == ClientStream::Error) {
        told.kind = ClientPrompt::Kind::Password;
        return told;
    }
    told.kind = ClientPrompt::Kind::Certificate;
    told.certificate = certificate_.value_or(CertificateQuestion());
    return told;
}

void FreeRdpOutputReader::ReadOutputLine(std::string_view line) {
    // "Certificate details for 127.0.0.1:3389 (RDP-Server):" or
    // "!!!Certificate for 127.0.0.1:3389 (RDP-Server) has changed!!!"
    constexpr std::string_view kNew = "Certificate details for ";
    constexpr std::string_view kChanged = "!!!Certificate for ";
    if (StartsWith(line, kNew) || (StartsWith(line, kChanged) && Contains(line, "has changed"))) {
        const bool changed = StartsWith(line, kChanged);
        certificate_ = CertificateQuestion();
        certificate_->changed = changed;
        certificate_->nameMismatch = nameMismatch_;
        ReadHostAndPort(line.substr(changed ? kChanged.size() : kNew.size()), *certificate_);
        inOldCertificate_ = false;
        return;
    }
    if (!certificate_) {
        return;
    }
    if (Trimmed(line) == "Old Certificate details:") {
        inOldCertificate_ = true;
    } else if (const auto name = Field(line, "Common Name")) {
        certificate_->commonName = std::string(*name);
    } else if (const auto subject = Field(line, "Subject")) {
        (inOldCertificate_ ? certificate_->oldSubject : certificate_->subject) = *subject;
    } else if (const auto issuer = Field(line, "Issuer")) {
        (inOldCertificate_ ? certificate_->oldIssuer : certificate_->issuer) = *issuer;
    } else if (const auto thumbprint = Field(line, "Thumbprint")) {
        (inOldCertificate_ ? certificate_->oldFingerprint : certificate_->fingerprint) =
            *thumbprint;
    }
}

void FreeRdpOutputReader::ReadErrorLine(std::string_view line) {
    // The warning comes before the certificate's description on the other stream.
    if (Contains(line, "WARNING: CERTIFICATE NAME MISMATCH!")) {
        nameMismatch_ = true;
        if (certificate_) {
            certificate_->nameMismatch = true;
        }
    }
}

namespace {

// FreeRDP's own exit codes for a connection that failed (client/X11/xfreerdp.h).
constexpr int kAuthFailure = 132;
constexpr int kLogonFailure = 134;
constexpr int kAccountLockedOut = 135;
constexpr int kDnsError = 139;
constexpr int kDnsNameNotFound = 140;
constexpr int kConnectFailed = 141;
constexpr int kTlsConnectFailed = 143;
constexpr int kConnectTransportFailed = 147;

bool IsLogonCode(int exitCode) {
    // Password expired or to be changed, account disabled, wrong password, access denied,
    // account restricted or expired, logon type not granted, no credentials: 148 to 159.
    return exitCode == kAuthFailure || exitCode == kLogonFailure || exitCode == kAccountLockedOut ||
           (exitCode >= 148 && exitCode <= 159);
}

// The connection broke in transport (147). Nothing listening gives a broken pipe on the first
// write, before anything of TLS; a server that hangs up during the logon (NLA), as
// freerdp-shadow-cli does on a wrong password, breaks the first read after the certificate was
// looked at. Any other hang-up says nothing more than its code.
ClientEndKind TransportEnd(std::string_view text) {
    const size_t certificate = text.find("[com.freerdp.crypto]");
    const size_t write = text.find("transport_write:");
    const size_t read = text.find("transport_read_layer:");
    if (write != std::string_view::npos && write < read && certificate == std::string_view::npos &&
        (Contains(text, "system error 32: Broken pipe") ||
         Contains(text, "system error 111: Connection refused"))) {
        return ClientEndKind::ConnectionRefused;
    }
    if (read != std::string_view::npos && certificate < read && read < write) {
        return ClientEndKind::LogonRefused;
    }
    return ClientEndKind::Other;
}

}  // namespace

ClientEndKind ClassifyClientEnd(int exitCode, std::string_view errorOutput) {
    if (exitCode >= 0 && exitCode < 128) {
        return ClientEndKind::Ended;
    }
    if (IsLogonCode(exitCode)) {
        return ClientEndKind::LogonRefused;
    }
    switch (exitCode) {
        case kDnsError:
        case kDnsNameNotFound:
            return ClientEndKind::NameNotFound;
        case kConnectFailed:
            return ClientEndKind::ServerUnreachable;
        case kTlsConnectFailed:
            if (!Contains(errorOutput, "certificate not trusted")) {
                return ClientEndKind::Other;
            }
            return Contains(errorOutput, "has changed") ? ClientEndKind::CertificateChanged
                                                        : ClientEndKind::CertificateRefused;
        case kConnectTransportFailed:
            return TransportEnd(errorOutput);
        default:
            break;
    }
    // Older FreeRDP 2 releases ended a refused NLA logon with the catch-all 131.
    if (Contains(errorOutput, "ERRCONNECT_LOGON_FAILURE") ||
        Contains(errorOutput, "ERRCONNECT_WRONG_PASSWORD")) {
        return ClientEndKind::LogonRefused;
    }
    return ClientEndKind::Other;
}

std::string ClientEndMessage(ClientEndKind kind, int exitCode, std::string_view server) {
    const std::string quoted = "“" + std::string(server) + "”";
    switch (kind) {
        case ClientEndKind::Ended:
            return std::string();
        case ClientEndKind::LogonRefused:
            return "远程桌面服务器" + quoted + "拒绝了登录。\n请检查账号和密码。";
        case ClientEndKind::ServerUnreachable:
            return "无法连接到" + quoted +
                   "：服务器没有应答。\n请检查地址和端口，以及服务器是否开机、网络是否畅通。";
        case ClientEndKind::ConnectionRefused:
            return quoted +
                   "拒绝了连接：这个端口上没有远程桌面服务。\n请检查端口，以及服务器的远程桌面是否"
                   "已开启。";
        case ClientEndKind::NameNotFound:
            return "找不到服务器" + quoted + "：这个名称查不到地址。\n请检查地址。";
        case ClientEndKind::CertificateRefused:
            return quoted + "的证书未被接受，连接已中止。";
        case ClientEndKind::CertificateChanged:
            return quoted +
                   "的证书与以前连接时保存的不同，连接已中止。\n服务器可能更换了证书，也可能有人在"
                   "冒充它，请向服务器的管理员确认。";
        case ClientEndKind::Other:
            break;
    }
    return "与" + quoted + "的远程桌面连接未能建立或已中断（客户端退出代码 " +
           std::to_string(exitCode) + "）。\n请检查地址、端口、账号和密码。";
}

}  // namespace vardex
