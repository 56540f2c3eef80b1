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

bool Has(const Strings& arguments, const std::string& argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

class Launch : public ConsoleKit {
public:
    Launch() {
        WriteServers({"127.0.0.1|3390|admin|p@ss word|my server|", "127.0.0.2|3389|root|||"});
        Start();
    }
    std::string ConnectionFile(const std::string& name) {
        return testing::ReadFileBytes(dir.File("conn/" + name));
    }
};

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
    EXPECT_FALSE(connected.launched->standardInput);  // the password stays with the start

    ASSERT_EQ(kit.starter.programs.size(), 1u);
    const ClientProgram& started = kit.starter.programs[0];
    for (const char* expected :
         {"/v:127.0.0.1:3390", "/u:admin", "/w:800", "/h:600", "/admin", "/drives"}) {
        EXPECT_TRUE(Has(started.arguments, expected)) << expected;
    }
    EXPECT_EQ(started.standardInput, "p@ss word\n");
    EXPECT_EQ(kit.console->Drain().connectEnabled, true);

    // The file is named after the remark; it holds the protected password, not the password.
    const std::string file = kit.ConnectionFile("my server");
    EXPECT_NE(file.find("full address:s:127.0.0.1:3390\r\n"), std::string::npos);
    EXPECT_NE(file.find("password 51:b:"), std::string::npos);
    EXPECT_NE(file.find("drivestoredirect:s:*"), std::string::npos);
    EXPECT_EQ(file.find("p@ss"), std::string::npos);
    const LocalDevicesName device = LocalDevicesValueName("127.0.0.1");
    EXPECT_EQ(kit.registry.values.at({device.key, device.valueName}), 76u);
}

TEST(Launching, AServerWithoutARemarkOrPasswordGetsItsAddressAndNoStandardInput) {
    Launch kit;
    kit.Pick({1});
    kit.console->Connect();
    ASSERT_EQ(kit.starter.programs.size(), 1u);
    EXPECT_TRUE(Has(kit.starter.programs[0].arguments, "/v:127.0.0.2:3389"));
    EXPECT_TRUE(Has(kit.starter.programs[0].arguments, "/w:1024"));
    EXPECT_FALSE(kit.starter.programs[0].standardInput);
    EXPECT_NE(kit.ConnectionFile("127.0.0.2").find(testing::Gbk("%密码%")), std::string::npos);
}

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
    EXPECT_EQ(kit.starter.programs[0].standardInput, "tmp\n");
    EXPECT_FALSE(kit.ConnectionFile("127.0.0.3").empty());
    EXPECT_EQ(kit.console->Table().Count(), 2);
    // An empty password box is a password all the same.
    kit.console->TemporaryLogin({"127.0.0.3", "3389", "ops", ""});
    EXPECT_EQ(kit.starter.programs.at(1).standardInput, "\n");
}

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
             std::filesystem::create_directory(testing::SystemPath(kit.dir.File("conn/127.0.0.3")));
         },
         {"127.0.0.3", "3389", "a", ""},
         "连接失败",
         "无法写入连接文件"},
        {"no private folder",
         [](Launch& kit) {
             ConsoleServices services = kit.Services();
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

    // FreeRDP has no window of its own to say that it could not connect: its end is told.
    ASSERT_TRUE(kit.starter.failed);
    kit.starter.failed({42, 147, "127.0.0.1:3390"});
    const Effects failed = kit.console->Drain();
    ASSERT_EQ(failed.messages.size(), 1u);
    EXPECT_NE(failed.messages[0].text.find("“127.0.0.1:3390”"), std::string::npos);
    EXPECT_NE(failed.messages[0].text.find("147"), std::string::npos);
}

}  // namespace
}  // namespace vardex
