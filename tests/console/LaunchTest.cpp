// Connect and the temporary login: the connection file, the device value, the plan handed to the
// client starter, and everything that stops a launch told to the user.
#include <gtest/gtest.h>

#include <algorithm>

#include "ConsoleTestKit.h"
#include "launch/LocalDevices.h"

namespace vardex {
namespace {

using testing::ConsoleKit;
using testing::Texts;
using Strings = std::vector<std::string>;

// Matches whole arguments only, so "/w:800" does not match "/w:8000".
bool Has(const Strings& arguments, const std::string& argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

// Two servers as the tests read their fields. The first has a port, an account, a password with a
// space and a remark. The second has only address, port and account, so it tests the defaults.
// Both are started before each test.
class Launch : public ConsoleKit {
public:
    Launch() {
        WriteServers({"127.0.0.1|3390|admin|p@ss word|my server|", "127.0.0.2|3389|root|||"});
        Start();
    }
    std::string ConnectionFile(const std::string& name) {
        return testing::ReadFileBytes(dir.File("conn/" + name));
    }
    // The client of that tag wrote bytes; what the console makes of it.
    Effects Tell(uint64_t tag, ClientStream stream, const std::string& bytes) {
        ClientEvent event;
        event.tag = tag;
        event.stream = stream;
        event.bytes = bytes;
        starter.told(event);
        return console->Drain();
    }
    // Reports the client's exit with its code and the server text it was started for. Drain
    // returns what the console tells the user about that end.
    Effects End(uint64_t tag, int exitCode, const std::string& server) {
        ClientEvent event;
        event.kind = ClientEvent::Kind::Ended;
        event.tag = tag;
        event.exitCode = exitCode;
        event.server = server;
        starter.told(event);
        return console->Drain();
    }
};

// Resolution 1 becomes /w:800 /h:600, admin becomes /admin and disk redirection becomes /drives.
// Connect is disabled until the start is drained. The password is written only when the client
// prompts "Password: " on standard error. A log line before the prompt does not hide it, and the
// answer ends in a newline.
TEST(Launching, ConnectHandsTheSelectedServerToTheClient) {
    Launch kit;
    kit.Pick({0});
    kit.console->SetResolution(1);
    kit.console->SetAdmin(true);
    kit.console->SetRedirectDisks(true);
    const Effects connected = kit.console->Connect();
    EXPECT_TRUE(connected.messages.empty()) << Texts(connected).at(0);
    EXPECT_EQ(connected.connectEnabled, false);  // until the client has started
    ASSERT_TRUE(connected.launched);

    ASSERT_EQ(kit.starter.programs.size(), 1u);
    const ClientProgram& started = kit.starter.programs[0];
    for (const char* expected :
         {"/v:127.0.0.1:3390", "/u:admin", "/w:800", "/h:600", "/admin", "/drives"}) {
        EXPECT_TRUE(Has(started.arguments, expected)) << expected;
    }
    // The password is no part of what the starter gets: it goes to the client when it asks.
    EXPECT_FALSE(started.password);
    EXPECT_EQ(kit.console->Drain().connectEnabled, true);
    EXPECT_TRUE(kit.starter.written.empty());
    kit.Tell(started.tag, ClientStream::Error, "[06:24:37:735] [WARN] - a warning\nPassword: ");
    EXPECT_EQ(kit.starter.written,
              (std::vector<std::pair<uint64_t, std::string>>{{started.tag, "p@ss word\n"}}));

    // The file is named after the remark; it holds the protected password, not the password.
    const std::string file = kit.ConnectionFile("my server");
    EXPECT_NE(file.find("full address:s:127.0.0.1:3390\r\n"), std::string::npos);
    EXPECT_NE(file.find("password 51:b:"), std::string::npos);
    EXPECT_NE(file.find("drivestoredirect:s:*"), std::string::npos);
    EXPECT_EQ(file.find("p@ss"), std::string::npos);
    // The device value is written under the registry key and value name that LocalDevicesValueName
    // derives from the address.
    const LocalDevicesName device = LocalDevicesValueName("127.0.0.1");
    EXPECT_EQ(kit.registry.values.at({device.key, device.valueName}), 76u);
}

// Without a resolution set, the width is 1024. Without a remark, the connection file is named
// after the address. Without a password, the file holds the %密码% text where a protected password
// would go.
TEST(Launching, AServerWithoutARemarkOrPasswordGetsItsAddressAndNoStandardInput) {
    Launch kit;
    kit.Pick({1});
    kit.console->Connect();
    ASSERT_EQ(kit.starter.programs.size(), 1u);
    EXPECT_TRUE(Has(kit.starter.programs[0].arguments, "/v:127.0.0.2:3389"));
    EXPECT_TRUE(Has(kit.starter.programs[0].arguments, "/w:1024"));
    // Without a password an empty line answers the client's question for one.
    kit.Tell(kit.starter.programs[0].tag, ClientStream::Error, "Password: ");
    EXPECT_EQ(kit.starter.written.at(0).second, "\n");
    EXPECT_NE(kit.ConnectionFile("127.0.0.2").find(testing::Gbk("%密码%")), std::string::npos);
}

// The console is rebuilt with Mstsc as the client kind. SetUp has to run on the new console before
// it is used. Resolution 3 adds /f after the quoted connection file, and the command line ends
// with that trailing space.
TEST(Launching, WindowsGetsItsOwnClientOnTheConnectionFile) {
    Launch kit;
    ConsoleServices services = kit.Services();
    services.clientKind = ClientKind::Mstsc;
    kit.console = std::make_unique<Console>(kit.dir.path(), kit.dir.path(), services);
    kit.marker.running.clear();  // the copy before is gone
    kit.console->SetUp();
    kit.Pick({0});
    kit.console->SetResolution(3);
    kit.console->Connect();
    ASSERT_EQ(kit.starter.programs.size(), 1u);
    EXPECT_EQ(kit.starter.programs[0].commandLine,
              "mstsc.exe \"" + JoinPath(kit.dir.File("conn"), "my server") + "\" /f ");
}

// The four boxes are address, port, account and password, in that order. The connection file is
// still written, named after the address, but the table keeps its two servers.
TEST(Launching, TheTemporaryLoginUsesItsFourBoxesAndStoresNothing) {
    Launch kit;
    kit.console->SetAdmin(true);
    kit.console->SetResolution(3);
    const Effects launched = kit.console->TemporaryLogin({"127.0.0.3", "4489", "ops", "tmp"});
    EXPECT_TRUE(launched.messages.empty());
    EXPECT_FALSE(launched.connectEnabled);
    ASSERT_EQ(kit.starter.programs.size(), 1u);
    for (const char* expected : {"/v:127.0.0.3:4489", "/u:ops", "/admin", "/f"}) {
        EXPECT_TRUE(Has(kit.starter.programs[0].arguments, expected)) << expected;
    }
    kit.Tell(kit.starter.programs[0].tag, ClientStream::Error, "Password: ");
    EXPECT_EQ(kit.starter.written.at(0).second, "tmp\n");
    EXPECT_FALSE(kit.ConnectionFile("127.0.0.3").empty());
    EXPECT_EQ(kit.console->Table().Count(), 2);
}

// Each case builds a fresh Launch, so what one arrange breaks cannot reach the next case. Messages
// are matched by their start, because some carry details after it. Every refusal uses the Stop
// icon and starts no program.
TEST(Launching, WhatStopsALaunchIsTold) {
    struct Case {
        const char* name;
        std::function<void(Launch&)> arrange;
        TemporaryLoginFields fields;
        const char* title;
        const char* message;
    } const cases[] = {
        {"no address",
         [](Launch&) {},
         {"", "3389", "a", ""},
         "操作错误",
         "请输入服务器的 IP 或域名。"},
        {"a port that is no number",
         [](Launch&) {},
         {"h", "x", "a", ""},
         "操作错误",
         "端口必须是 1 到 65535 之间的数字。"},
        {"a line break in the account",
         [](Launch&) {},
         {"127.0.0.3", "3389", "a\nb", ""},
         "连接失败",
         "账号中不能包含换行符。"},
        {"a connection file that cannot be written",
         [](Launch& kit) {
             // A folder with the file's own name means the connection file cannot be written.
             std::filesystem::create_directory(testing::SystemPath(kit.dir.File("conn/127.0.0.3")));
         },
         {"127.0.0.3", "3389", "a", ""},
         "连接失败",
         "无法写入连接文件"},
        {"no private folder",
         [](Launch& kit) {
             ConsoleServices services = kit.Services();
             // A connection folder lookup that returns nothing stands for having no private
             // folder. The console is rebuilt so that it uses this.
             services.connectionFolder = [] { return std::optional<std::string>(); };
             kit.console = std::make_unique<Console>(kit.dir.path(), kit.dir.path(), services);
         },
         {"127.0.0.3", "3389", "a", ""},
         "连接失败",
         "没有可用的私有临时文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch kit;
        c.arrange(kit);
        const Effects refused = kit.console->TemporaryLogin(c.fields);
        ASSERT_EQ(refused.messages.size(), 1u);
        EXPECT_EQ(refused.messages[0].title, c.title);
        EXPECT_EQ(refused.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(refused.messages[0].text.find(c.message), 0u) << refused.messages[0].text;
        EXPECT_FALSE(refused.launched);
        EXPECT_TRUE(kit.starter.programs.empty());
    }
}

// A start that fails with ClientMissing names the client and enables Connect again. A client that
// started and then ended with code 140 after a DNS error is told as a server that could not be
// found. A later end with code 0 is told nothing.
TEST(Launching, AClientThatCannotStartOrFailsLaterIsTold) {
    Launch kit;
    kit.starter.result.started = false;
    kit.starter.result.clientName = "xfreerdp";
    kit.starter.result.problem = ClientStartProblem::ClientMissing;
    kit.Pick({0});
    kit.console->Connect();
    const Effects missing = kit.console->Drain();
    EXPECT_EQ(missing.connectEnabled, true);
    EXPECT_EQ(Texts(missing), Strings{"找不到远程桌面客户端“xfreerdp”，请先安装它。"});
    EXPECT_EQ(missing.messages[0].title, "连接失败");

    // FreeRDP has no window of its own to say that it could not connect: its end is told, in
    // the words of what went wrong.
    kit.starter.result.started = true;
    kit.Pick({1});
    kit.console->Connect();
    const uint64_t tag = kit.starter.programs.back().tag;
    kit.console->Drain();
    kit.Tell(tag, ClientStream::Error,
             "[ERROR][com.freerdp.core] - freerdp_tcp_connect:freerdp_set_last_error_ex "
             "ERRCONNECT_DNS_NAME_NOT_FOUND [0x00020005]\n");
    const Effects failed = kit.End(tag, 140, "127.0.0.2:3389");
    ASSERT_EQ(failed.messages.size(), 1u);
    EXPECT_EQ(failed.messages[0].title, "连接失败");
    EXPECT_EQ(failed.messages[0].text.find("找不到服务器“127.0.0.2:3389”"), 0u);
    // A session that ran and ended is no failure.
    kit.console->Connect();
    EXPECT_TRUE(kit.End(kit.starter.programs.back().tag, 0, "127.0.0.2:3389").messages.empty());
}

// Standard output of a first connection: FreeRDP describes the certificate and asks.
constexpr std::string_view kNewCertificate =
    "Certificate details for 127.0.0.1:33891 (RDP-Server):\n"
    "\tCommon Name: vm\n"
    "\tSubject:     CN = vm\n"
    "\tIssuer:      CN = vm\n"
    "\tThumbprint:  27:da:da:9c\n"
    "The above X.509 certificate could not be verified, possibly because you do not have\n"
    "Do you trust the above certificate? (Y/T/N) ";

// Certificate text on standard output becomes a question carrying the client's tag, so the answer
// reaches that client. TrustOnce writes "T", TrustAlways "Y" and Refuse "N". After a trust answer
// the following failure is told. After a refusal it is not, because the user chose it.
TEST(Launching, ACertificateQuestionIsTheUsersAndHisAnswerGoesToTheClient) {
    struct Case {
        MessageAnswer answer;
        const char* written;
        bool toldAtTheEnd;
    } const cases[] = {
        {MessageAnswer::TrustOnce, "T\n", true},
        {MessageAnswer::TrustAlways, "Y\n", true},
        {MessageAnswer::Refuse, "N\n", false},  // he knows why it ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Launch kit;
        kit.Pick({0});
        kit.console->Connect();
        kit.console->Drain();
        const uint64_t tag = kit.starter.programs.at(0).tag;
        const Effects asked = kit.Tell(tag, ClientStream::Output, std::string(kNewCertificate));
        ASSERT_EQ(asked.messages.size(), 1u);
        const Message& question = asked.messages[0];
        EXPECT_EQ(question.buttons, MessageButtons::TrustCertificate);
        EXPECT_EQ(question.followUp, FollowUp::AnswerCertificate);
        EXPECT_EQ(question.about, tag);
        // Each part comes from kNewCertificate: the server and port, the thumbprint and the
        // subject.
        for (const char* part : {"“127.0.0.1:33891”", "27:da:da:9c", "CN = vm"}) {
            EXPECT_NE(question.text.find(part), std::string::npos) << part;
        }
        kit.console->Answer(question, c.answer);
        EXPECT_EQ(kit.starter.written,
                  (std::vector<std::pair<uint64_t, std::string>>{{tag, c.written}}));
        kit.Tell(tag, ClientStream::Error,
                 "[ERROR][com.freerdp.crypto] - certificate not trusted, aborting.\n");
        EXPECT_EQ(kit.End(tag, 143, "127.0.0.1:33891").messages.size(), c.toldAtTheEnd ? 1u : 0u);
    }
}

}  // namespace
}  // namespace vardex
