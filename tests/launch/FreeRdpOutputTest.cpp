// FreeRDP's prompts and ends, read from what FreeRDP 2.11 wrote against a loopback
// freerdp-shadow-cli (trimmed; a few repeated lines left out).
#include <gtest/gtest.h>

#include <algorithm>

#include "launch/FreeRdpOutput.h"

namespace vardex {
namespace {

// Standard output of a first connection without /from-stdin: the server's own certificate names
// the machine, not the address.
constexpr std::string_view kNewCertificateOutput =
    "[05:18:10:662] [12382:12383] [INFO][com.freerdp.crypto] - creating directory "
    "/tmp/frx/home/.config/freerdp\n"
    "Certificate details for 127.0.0.1:33891 (RDP-Server):\n"
    "\tCommon Name: vm\n"
    "\tSubject:     CN = vm\n"
    "\tIssuer:      CN = vm\n"
    "\tThumbprint:  "
    "27:da:da:9c:9a:40:d8:37:b3:da:c0:dc:76:eb:6e:3d:30:33:13:52:51:bb:29:a0:dd:23:08:05:d2:61:f1:"
    "f6\n"
    "The above X.509 certificate could not be verified, possibly because you do not have\n"
    "the CA certificate in your certificate store, or the certificate has expired.\n"
    "Please look at the OpenSSL documentation on how to add a private CA to the store.\n"
    "Do you trust the above certificate? (Y/T/N) ";

// Its standard error up to the question.
constexpr std::string_view kNameMismatchError =
    "[05:18:10:700] [12382:12383] [WARN][com.freerdp.crypto] - Certificate verification failure "
    "'self-signed certificate (18)' at stack position 0\n"
    "[05:18:10:700] [12382:12383] [WARN][com.freerdp.crypto] - CN = vm\n"
    "[05:18:10:701] [12382:12383] [ERROR][com.freerdp.crypto] - "
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "[05:18:10:701] [12382:12383] [ERROR][com.freerdp.crypto] - @           WARNING: CERTIFICATE "
    "NAME MISMATCH!           @\n"
    "[05:18:10:701] [12382:12383] [ERROR][com.freerdp.crypto] - The hostname used for this "
    "connection (127.0.0.1:33891) \n"
    "[05:18:10:701] [12382:12383] [ERROR][com.freerdp.crypto] - Common Name (CN):\n"
    "[05:18:10:701] [12382:12383] [ERROR][com.freerdp.crypto] - \tvm\n";

// The same server with another certificate, its first one stored (accepted with Y).
constexpr std::string_view kChangedCertificateOutput =
    "[05:21:00:290] [14783:14784] [INFO][com.freerdp.client.x11] - Authentication only. Don't "
    "connect to X.\n"
    "!!!Certificate for 127.0.0.1:33892 (RDP-Server) has changed!!!\n"
    "\n"
    "New Certificate details:\n"
    "\tCommon Name: 127.0.0.1\n"
    "\tSubject:     CN = 127.0.0.1\n"
    "\tIssuer:      CN = 127.0.0.1\n"
    "\tThumbprint:  "
    "ee:2a:20:2a:76:27:ac:bb:13:a6:e8:65:51:dd:46:96:a1:74:16:48:75:cd:af:eb:cb:93:95:ea:06:a0:b1:"
    "43\n"
    "\n"
    "Old Certificate details:\n"
    "\tSubject:     CN = 127.0.0.1\n"
    "\tIssuer:      CN = 127.0.0.1\n"
    "\tThumbprint:  "
    "ab:c9:30:8b:bd:f2:bd:6d:50:cb:7a:25:39:de:60:b4:21:22:52:5d:db:74:8e:95:15:7a:13:67:33:e5:8d:"
    "46\n"
    "\n"
    "The above X.509 certificate does not match the certificate used for previous connections.\n"
    "This may indicate that the certificate has been tampered with.\n"
    "Please contact the administrator of the RDP server and clarify.\n"
    "Do you trust the above certificate? (Y/T/N) ";

std::vector<ClientPrompt> ReadInPieces(FreeRdpOutputReader& reader, ClientStream stream,
                                       std::string_view bytes, size_t piece) {
    std::vector<ClientPrompt> prompts;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        for (ClientPrompt& prompt : reader.Read(stream, bytes.substr(at, piece))) {
            prompts.push_back(std::move(prompt));
        }
    }
    return prompts;
}

TEST(FreeRdpOutputReader, ANewCertificatesQuestionWithItsFieldsInPiecesOfAnySize) {
    for (size_t piece = 1; piece <= kNewCertificateOutput.size(); ++piece) {
        SCOPED_TRACE(piece);
        FreeRdpOutputReader reader;
        EXPECT_TRUE(ReadInPieces(reader, ClientStream::Error, kNameMismatchError, piece).empty());
        const std::vector<ClientPrompt> prompts =
            ReadInPieces(reader, ClientStream::Output, kNewCertificateOutput, piece);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].kind, ClientPrompt::Kind::Certificate);
        const CertificateQuestion& question = prompts[0].certificate;
        EXPECT_FALSE(question.changed);
        EXPECT_EQ(question.host, "127.0.0.1");
        EXPECT_EQ(question.port, 33891);
        EXPECT_EQ(question.commonName, "vm");
        EXPECT_EQ(question.subject, "CN = vm");
        EXPECT_EQ(question.issuer, "CN = vm");
        EXPECT_EQ(question.fingerprint,
                  "27:da:da:9c:9a:40:d8:37:b3:da:c0:dc:76:eb:6e:3d:30:33:13:52:51:bb:29:a0:dd:23:"
                  "08:05:d2:61:f1:f6");
        EXPECT_TRUE(question.oldFingerprint.empty());
        EXPECT_TRUE(question.nameMismatch);
    }
}

TEST(FreeRdpOutputReader, AChangedCertificatesQuestionHasTheStoredOneToo) {
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
        SCOPED_TRACE(piece);
        FreeRdpOutputReader reader;
        const std::vector<ClientPrompt> prompts =
            ReadInPieces(reader, ClientStream::Output, kChangedCertificateOutput, piece);
        ASSERT_EQ(prompts.size(), 1u);
        const CertificateQuestion& question = prompts[0].certificate;
        EXPECT_TRUE(question.changed);
        EXPECT_EQ(question.host, "127.0.0.1");
        EXPECT_EQ(question.port, 33892);
        EXPECT_EQ(question.commonName, "127.0.0.1");
        EXPECT_EQ(question.subject, "CN = 127.0.0.1");
        EXPECT_EQ(question.fingerprint.substr(0, 8), "ee:2a:20");
        EXPECT_EQ(question.oldSubject, "CN = 127.0.0.1");
        EXPECT_EQ(question.oldIssuer, "CN = 127.0.0.1");
        EXPECT_EQ(question.oldFingerprint.substr(0, 8), "ab:c9:30");
        EXPECT_FALSE(question.nameMismatch);
    }
}

TEST(FreeRdpOutputReader, HostsPortsAndSubjectsAsFreeRdpWritesThem) {
    struct Case {
        const char* name;
        std::string_view header;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"IPv6, without brackets", "Certificate details for ::1:33896 (RDP-Server):", "::1", 33896},
        {"host name", "Certificate details for rdp.example.invalid:3389 (RDP-Server):",
         "rdp.example.invalid", 3389},
        {"no port", "Certificate details for rdp (RDP-Server):", "", 0},
        {"no port number", "Certificate details for rdp:99999 (RDP-Server):", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeRdpOutputReader reader;
        reader.Read(ClientStream::Output, std::string(c.header) +
                                              "\n\tSubject:     O = Vardex Test, CN = "
                                              "rdp.other.invalid\n");
        ASSERT_TRUE(reader.LastCertificate());
        EXPECT_EQ(reader.LastCertificate()->host, c.host);
        EXPECT_EQ(reader.LastCertificate()->port, c.port);
        EXPECT_EQ(reader.LastCertificate()->subject, "O = Vardex Test, CN = rdp.other.invalid");
    }
}

// With /from-stdin the client describes the certificate, asks nothing and ends.
TEST(FreeRdpOutputReader, ACertificateRefusedWithoutAQuestionIsStillKnown) {
    const std::string_view described =
        kChangedCertificateOutput.substr(0, kChangedCertificateOutput.rfind("Do you"));
    FreeRdpOutputReader reader;
    EXPECT_TRUE(reader.Read(ClientStream::Output, described).empty());
    ASSERT_TRUE(reader.LastCertificate());
    EXPECT_TRUE(reader.LastCertificate()->changed);
    EXPECT_EQ(reader.LastCertificate()->oldFingerprint.substr(0, 8), "ab:c9:30");
}

// An answer it does not take makes the client end the line and ask again; the question that
// was answered is not told twice.
TEST(FreeRdpOutputReader, EachQuestionIsToldOnce) {
    FreeRdpOutputReader reader;
    EXPECT_EQ(reader.Read(ClientStream::Output, kNewCertificateOutput).size(), 1u);
    // A log line of another thread going on in the line of the told question.
    EXPECT_TRUE(reader.Read(ClientStream::Output, "[05:26:03:345] [INFO] - x\n").empty());
    // "x\n" written: one new question for 'x', one for the line end, which the client reads
    // before the second question is out.
    const std::vector<ClientPrompt> again = reader.Read(
        ClientStream::Output,
        "\nDo you trust the above certificate? (Y/T/N) \nDo you trust the above certificate? "
        "(Y/T/N) ");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].certificate.commonName, "vm");
    // A question whose line a log line ends before it was read is still open.
    FreeRdpOutputReader late;
    late.Read(ClientStream::Output, kNewCertificateOutput.substr(0, 200));
    EXPECT_EQ(late.Read(ClientStream::Output,
                        std::string(kNewCertificateOutput.substr(200)) + "[05:26] [INFO] - y\n")
                  .size(),
              1u);
}

TEST(FreeRdpOutputReader, ThePasswordPromptOnStandardError) {
    // The client writes it without a line end and goes on in the same line after the answer.
    const std::string_view error =
        "Password: [05:18:24:460] [12537:12538] [ERROR][com.freerdp.core.transport] - BIO_read "
        "returned a system error 0: Success\n";
    for (size_t piece : {size_t{1}, size_t{3}, size_t{10}, error.size()}) {
        SCOPED_TRACE(piece);
        FreeRdpOutputReader reader;
        const std::vector<ClientPrompt> prompts =
            ReadInPieces(reader, ClientStream::Error, error, piece);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].kind, ClientPrompt::Kind::Password);
    }
    FreeRdpOutputReader reader;
    EXPECT_TRUE(reader.Read(ClientStream::Error, "[05:18] [ERROR] - Password: 1\nPass").empty());
    EXPECT_TRUE(reader.Read(ClientStream::Output, "Password: ").empty());
}

struct EndCase {
    const char* name;
    int exitCode;
    std::string_view error;
    ClientEndKind expected;
};

TEST(ClassifyClientEnd, TheRecordedEnds) {
    const EndCase cases[] = {
        {"right password, +auth-only", 0,
         "Password: [05:16:37:246] [10697:10698] [WARN][com.freerdp.crypto] - Certificate "
         "verification failure 'self-signed certificate (18)' at stack position 0\n"
         "[05:16:39:552] [10697:10698] [ERROR][com.freerdp.core] - Authentication only, exit "
         "status 0\n"
         "[05:16:39:555] [10697:10697] [ERROR][com.freerdp.core] - "
         "freerdp_abort_connect:freerdp_set_last_error_ex ERRCONNECT_CONNECT_CANCELLED "
         "[0x0002000B]\n",
         ClientEndKind::Ended},
        {"session window closed", 0,
         "[05:30:43:444] [24719:24719] [ERROR][com.freerdp.core] - "
         "freerdp_abort_connect:freerdp_set_last_error_ex ERRCONNECT_CONNECT_CANCELLED "
         "[0x0002000B]\n",
         ClientEndKind::Ended},
        {"wrong password, name mismatch, +auth-only", 147,
         std::string_view(
             "Password: [05:16:43:321] [10761:10762] [WARN][com.freerdp.crypto] - Certificate "
             "verification failure 'self-signed certificate (18)' at stack position 0\n"
             "[05:16:43:322] [10761:10762] [ERROR][com.freerdp.crypto] - @           WARNING: "
             "CERTIFICATE NAME MISMATCH!           @\n"
             "[05:16:43:523] [10761:10762] [ERROR][com.freerdp.core.transport] - BIO_read "
             "returned a system error 0: Success\n"
             "[05:16:43:523] [10761:10762] [ERROR][com.freerdp.core] - "
             "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
             "[0x0002000D]\n"
             "[05:16:43:523] [10761:10762] [ERROR][com.freerdp.core] - Authentication only, exit "
             "status 1\n"),
         ClientEndKind::LogonRefused},
        {"empty password or unknown account, session (it tries twice)", 147,
         "Password: [05:30:48:938] [24866:24867] [WARN][com.freerdp.crypto] - Certificate "
         "verification failure 'self-signed certificate (18)' at stack position 0\n"
         "[05:30:48:938] [24866:24867] [WARN][com.freerdp.crypto] - CN = 127.0.0.1\n"
         "[05:30:48:058] [24866:24867] [ERROR][com.freerdp.core.transport] - BIO_read returned a "
         "system error 0: Success\n"
         "[05:30:48:058] [24866:24867] [ERROR][com.freerdp.core] - "
         "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n"
         "[05:30:49:620] [24866:24867] [ERROR][com.freerdp.core.transport] - BIO_read returned a "
         "system error 0: Success\n"
         "[05:30:49:620] [24866:24867] [ERROR][com.freerdp.core] - "
         "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n"
         "[05:30:49:620] [24866:24867] [ERROR][com.freerdp.core] - freerdp_post_connect failed\n",
         ClientEndKind::LogonRefused},
        {"no account, input closed at the hidden domain prompt", 159,
         "[05:57:02:899] [16905:16906] [ERROR][com.freerdp.client.common] - GetLine returned No "
         "such file or directory [2]\n"
         "[05:57:02:899] [16905:16906] [ERROR][com.freerdp.core] - "
         "nla_client_init:freerdp_set_last_error_ex ERRCONNECT_NO_OR_MISSING_CREDENTIALS "
         "[0x0002001B]\n",
         ClientEndKind::LogonRefused},
        {"as reported by FreeRDP 2.3 from a Windows server", 131,
         "[WARN] [com.freerdp.core.nla] - SPNEGO received NTSTATUS: STATUS_LOGON_FAILURE "
         "[0xC000006D] from server\n"
         "[ERROR] [com.freerdp.core] - nla_recv_pdu:freerdp_set_last_error_ex "
         "ERRCONNECT_LOGON_FAILURE [0x00020014]\n",
         ClientEndKind::LogonRefused},
        {"nothing listening, session (it tries twice)", 147,
         "Password: [05:19:15:828] [13283:13284] [ERROR][com.freerdp.core.transport] - "
         "BIO_should_retry returned a system error 32: Broken pipe\n"
         "[05:19:15:828] [13283:13284] [ERROR][com.freerdp.core] - "
         "transport_write:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n"
         "[05:19:15:835] [13283:13284] [ERROR][com.freerdp.core.transport] - BIO_should_retry "
         "returned a system error 32: Broken pipe\n"
         "[05:19:15:835] [13283:13284] [ERROR][com.freerdp.core] - "
         "transport_write:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n"
         "[05:19:15:835] [13283:13284] [ERROR][com.freerdp.core] - freerdp_post_connect failed\n",
         ClientEndKind::ConnectionRefused},
        {"a broken pipe after the certificate is no refused connection (constructed)", 147,
         "[WARN][com.freerdp.crypto] - CN = 127.0.0.1\n"
         "[ERROR][com.freerdp.core.transport] - BIO_should_retry returned a system error 32: "
         "Broken pipe\n"
         "[ERROR][com.freerdp.core] - transport_write:freerdp_set_last_error_ex "
         "ERRCONNECT_CONNECT_TRANSPORT_FAILED [0x0002000D]\n",
         ClientEndKind::Other},
        {"silent address, after 15 s", 141,
         "Password: [05:20:20:281] [13946:13947] [ERROR][com.freerdp.core] - "
         "freerdp_tcp_connect:freerdp_set_last_error_ex ERRCONNECT_CONNECT_FAILED [0x00020006]\n"
         "[05:20:20:282] [13946:13947] [ERROR][com.freerdp.core] - failed to connect to "
         "10.77.0.2\n",
         ClientEndKind::ServerUnreachable},
        {"no route to the address", 141,
         "Password: [05:20:02:867] [13743:13744] [ERROR][com.freerdp.core] - "
         "freerdp_tcp_connect:freerdp_set_last_error_ex ERRCONNECT_CONNECT_FAILED [0x00020006]\n",
         ClientEndKind::ServerUnreachable},
        {"name under .invalid", 140,
         "Password: [05:20:03:396] [13800:13801] [ERROR][com.freerdp.core] - "
         "freerdp_tcp_is_hostname_resolvable:freerdp_set_last_error_ex "
         "ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n",
         ClientEndKind::NameNotFound},
        {"new certificate with /from-stdin, /cert:deny or no answer", 143,
         "Password: [05:20:46:890] [14372:14373] [WARN][com.freerdp.crypto] - Certificate "
         "verification failure 'self-signed certificate (18)' at stack position 0\n"
         "[05:20:46:891] [14372:14373] [ERROR][com.freerdp.crypto] - certificate not trusted, "
         "aborting.\n"
         "[05:20:46:891] [14372:14373] [ERROR][com.freerdp.core] - "
         "transport_connect_tls:freerdp_set_last_error_ex ERRCONNECT_TLS_CONNECT_FAILED "
         "[0x00020008]\n",
         ClientEndKind::CertificateRefused},
        {"changed certificate with /cert:tofu, /from-stdin, /cert:deny or N", 143,
         "[05:20:42:557] [14229:14230] [ERROR][com.freerdp.crypto] - The host key for "
         "127.0.0.1:33892 has changed\n"
         "[05:20:42:557] [14229:14230] [ERROR][com.freerdp.crypto] - @    WARNING: REMOTE HOST "
         "IDENTIFICATION HAS CHANGED!     @\n"
         "[05:20:42:557] [14229:14230] [ERROR][com.freerdp.crypto] - Host key verification "
         "failed.\n"
         "[05:20:42:557] [14229:14230] [ERROR][com.freerdp.crypto] - certificate not trusted, "
         "aborting.\n"
         "[05:20:42:557] [14229:14230] [ERROR][com.freerdp.core] - "
         "transport_connect_tls:freerdp_set_last_error_ex ERRCONNECT_TLS_CONNECT_FAILED "
         "[0x00020008]\n",
         ClientEndKind::CertificateChanged},
        {"session lost when the server went away", 131,
         "Password: [05:24:22:004] [18359:18360] [WARN][com.freerdp.crypto] - Certificate "
         "verification failure 'self-signed certificate (18)' at stack position 0\n"
         "[05:24:28:417] [18359:18360] [ERROR][com.freerdp.core.transport] - BIO_read returned a "
         "system error 0: Success\n"
         "[05:24:28:417] [18359:18360] [ERROR][com.freerdp.core] - "
         "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n",
         ClientEndKind::Other},
        {"a listener that is no RDP server closes", 147,
         "Password: [05:24:36:958] [18678:18679] [ERROR][com.freerdp.core.transport] - BIO_read "
         "returned a system error 115: Operation now in progress\n"
         "[05:24:36:959] [18678:18679] [ERROR][com.freerdp.core] - "
         "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n",
         ClientEndKind::Other},
        {"a listener that is no RDP server resets", 147,
         "Password: [05:24:37:164] [18798:18799] [ERROR][com.freerdp.core.transport] - BIO_read "
         "returned a system error 104: Connection reset by peer\n"
         "[05:24:37:164] [18798:18799] [ERROR][com.freerdp.core] - "
         "transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED "
         "[0x0002000D]\n",
         ClientEndKind::Other},
        {"+auth-only without a password", 136,
         "[05:18:08:645] [12319:12320] [ERROR][com.freerdp.core] - "
         "freerdp_connect:freerdp_set_last_error_ex ERRCONNECT_PRE_CONNECT_FAILED [0x00020001]\n",
         ClientEndKind::Other},
        {"TLS failure that is no certificate", 143,
         "[ERROR][com.freerdp.core] - transport_connect_tls:freerdp_set_last_error_ex "
         "ERRCONNECT_TLS_CONNECT_FAILED [0x00020008]\n",
         ClientEndKind::Other},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyClientEnd(c.exitCode, c.error), c.expected);
    }
}

// FreeRDP's own codes for a refused logon, from its exit code table; no loopback server here
// gives them.
TEST(ClassifyClientEnd, LogonCodesWithoutOutput) {
    for (int code : {132, 134, 135, 148, 149, 151, 154, 155, 156, 157, 158, 159}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ClassifyClientEnd(code, ""), ClientEndKind::LogonRefused);
    }
    for (int code : {128, 131, 133, 142, 145, 146, 160, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ClassifyClientEnd(code, ""), ClientEndKind::Other);
    }
}

TEST(ClientEndMessage, NamesTheServerAndKeepsAnUnknownCode) {
    const ClientEndKind failures[] = {
        ClientEndKind::LogonRefused,
        ClientEndKind::ServerUnreachable,
        ClientEndKind::ConnectionRefused,
        ClientEndKind::NameNotFound,
        ClientEndKind::CertificateRefused,
        ClientEndKind::CertificateChanged,
        ClientEndKind::Other,
    };
    std::vector<std::string> messages;
    for (ClientEndKind kind : failures) {
        const std::string message = ClientEndMessage(kind, 147, "srv.example:3390");
        SCOPED_TRACE(message);
        EXPECT_NE(message.find("“srv.example:3390”"), std::string::npos);
        EXPECT_EQ(message.find("147") != std::string::npos, kind == ClientEndKind::Other);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), message), 0);
        messages.push_back(message);
    }
    EXPECT_EQ(ClientEndMessage(ClientEndKind::Other, 131, "a:1"),
              "与“a:1”的远程桌面连接未能建立或已中断（客户端退出代码 131）。\n"
              "请检查地址、端口、账号和密码。");
    EXPECT_EQ(ClientEndMessage(ClientEndKind::Ended, 0, "a:1"), "");
}

}  // namespace
}  // namespace vardex
