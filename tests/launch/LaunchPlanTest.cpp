// The launch plans: Windows' client on the connection file, FreeRDP with the same meaning as
// explicit arguments and the password apart, for when it asks.
#include <gtest/gtest.h>

#include "LaunchOptionsFor.h"
#include "launch/LaunchPlan.h"

namespace vardex {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kConnectionBar = "/floatbar:sticky:on,default:visible,show:fullscreen";

ConnectionFields Server() {
    ConnectionFields fields;
    fields.address = "192.168.1.10";
    fields.port = "3389";
    fields.account = "administrator";
    fields.password = "S3cret pw";
    return fields;
}

// The arguments every plan ends with, after the size and the login mode. No certificate
// option: FreeRDP asks about a certificate it does not know.
Strings Tail(bool disks) {
    return {disks ? "/drives" : "/smartcard", "/sound", kConnectionBar, "+auto-reconnect"};
}

Strings Join(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Each case tests one input against one exact plan. This test checks the whole argument list and
// the password that is passed separately, not just parts of them.
TEST(PlanFreeRdpLaunch, GivesTheConnectionsMeaningAsArgumentsAndThePasswordApart) {
    // change edits a fresh copy of Server(), and options come from LaunchOptionsFor. arguments is
    // the exact list expected, in order. password is what the plan must hand over apart from the
    // arguments; nullopt means there is none to give.
    struct Case {
        const char* name;
        void (*change)(ConnectionFields&);
        LaunchOptions options;
        Strings arguments;
        std::optional<std::string> password;
    };
    // Host and port go together in one /v: argument, followed by the account. The empty-account
    // and IPv6 cases write out their own heads instead.
    const Strings server = {"/v:192.168.1.10:3389", "/u:administrator"};
    const Case cases[] = {
        {"1024*768 forced, disks ticked", [](ConnectionFields& f) { f.redirectDisks = true; },
         testing::LaunchOptionsFor(2, true),
         Join(Join(server, {"/w:1024", "/h:768", "/bpp:16", "/admin"}), Tail(true)), "S3cret pw"},
        {"800*600", [](ConnectionFields&) {}, testing::LaunchOptionsFor(1, false),
         Join(Join(server, {"/w:800", "/h:600", "/bpp:16"}), Tail(false)), "S3cret pw"},
        {"full screen", [](ConnectionFields&) {}, testing::LaunchOptionsFor(3, false),
         Join(Join(server, {"/f", "/bpp:16"}), Tail(false)), "S3cret pw"},
        {"custom size, another port", [](ConnectionFields& f) { f.port = "3390"; },
         testing::LaunchOptionsFor(4, false, "1280", "720"),
         Join({"/v:192.168.1.10:3390", "/u:administrator", "/w:1280", "/h:720", "/bpp:16"},
              Tail(false)),
         "S3cret pw"},
        {"a custom size that is no number: the connection file's full screen",
         [](ConnectionFields&) {}, testing::LaunchOptionsFor(4, false, "12x", ""),
         Join(Join(server, {"/f", "/bpp:16"}), Tail(false)), "S3cret pw"},
        {"half a custom size", [](ConnectionFields&) {},
         testing::LaunchOptionsFor(4, false, "1280", "0"),
         Join(Join(server, {"/w:1280", "/bpp:16"}), Tail(false)), "S3cret pw"},
        {"no size chosen: the connection file's full screen", [](ConnectionFields&) {},
         testing::LaunchOptionsFor(0, true),
         Join(Join(server, {"/f", "/bpp:16", "/admin"}), Tail(false)), "S3cret pw"},
        {"no password stored: none to give", [](ConnectionFields& f) { f.password.reset(); },
         testing::LaunchOptionsFor(1, false),
         Join(Join(server, {"/w:800", "/h:600", "/bpp:16"}), Tail(false)), std::nullopt},
        {"an empty password is still a password", [](ConnectionFields& f) { f.password = ""; },
         testing::LaunchOptionsFor(3, false), Join(Join(server, {"/f", "/bpp:16"}), Tail(false)),
         ""},
        {"a password in GBK reaches FreeRDP in UTF-8",
         [](ConnectionFields& f) { f.password = "\xC3\xDC\xC2\xEB"; },  // 密码
         testing::LaunchOptionsFor(3, false), Join(Join(server, {"/f", "/bpp:16"}), Tail(false)),
         "密码"},
        {"no account: an empty one, and an empty domain that FreeRDP would otherwise wait for",
         [](ConnectionFields& f) { f.account.clear(); }, testing::LaunchOptionsFor(3, false),
         Join({"/v:192.168.1.10:3389", "/u:", "/d:", "/f", "/bpp:16"}, Tail(false)), "S3cret pw"},
        {"IPv6 address in brackets",
         [](ConnectionFields& f) {
             // A bare IPv6 address comes back bracketed in /v:, and its port moves to a separate
             // /port: argument, as that case's expected list shows.
             f.address = "fe80::1";
             f.port = "3390";
         },
         testing::LaunchOptionsFor(3, false),
         Join({"/v:[fe80::1]", "/port:3390", "/u:administrator", "/f", "/bpp:16"}, Tail(false)),
         "S3cret pw"},
        {"an empty port is the default one", [](ConnectionFields& f) { f.port.clear(); },
         testing::LaunchOptionsFor(3, false), Join(Join(server, {"/f", "/bpp:16"}), Tail(false)),
         "S3cret pw"},
    };
    // Each case starts from a new Server() copy, so no change leaks into the next case.
    // SCOPED_TRACE names the case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionFields fields = Server();
        c.change(fields);
        // An empty optional would mean no plan; every case in this table must produce one.
        const std::optional<ClientProgram> plan = PlanFreeRdpLaunch(fields, c.options);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->program, "xfreerdp");
        EXPECT_EQ(plan->arguments, c.arguments);
        EXPECT_EQ(plan->password, c.password);
        // The password must never appear in an argument. This search only bites for cases whose
        // password still contains "S3cret"; the empty, GBK and removed-password cases pass it
        // trivially.
        for (const std::string& argument : plan->arguments) {
            EXPECT_EQ(argument.find("S3cret"), std::string::npos) << argument;
        }
    }
}

// Each case breaks one field and takes the rest from Server(), so a refusal can only come from
// that field. The launch options are the same for every case.
TEST(PlanFreeRdpLaunch, AnAddressOrPortFreeRdpCannotOpenPlansNothing) {
    struct Case {
        const char* name;
        std::string address;
        std::string port;
    } const cases[] = {
        {"no address", "", "3389"},
        {"a port that is no number", "192.168.1.10", "abc"},
        {"a port beyond 65535", "192.168.1.10", "65536"},
        {"port 0", "192.168.1.10", "0"},
        {"an unclosed bracket", "[fe80::1", "3389"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionFields fields = Server();
        fields.address = c.address;
        fields.port = c.port;
        // A field FreeRDP cannot open gives no plan at all, rather than arguments with a bad
        // address or port.
        EXPECT_FALSE(PlanFreeRdpLaunch(fields, testing::LaunchOptionsFor(2, false)));
    }
}

// The Windows client gets one command line and no argument list. The connection file's path is
// quoted because it contains a space, the options follow, and the line ends with a trailing space.
// LaunchOptionsFor(2, true) gives /admin and 1024 by 768 here, as it does in the first FreeRDP
// case.
TEST(PlanMstscLaunch, IsTheClientOnTheConnectionFileWithTheOptions) {
    const ClientProgram plan =
        PlanMstscLaunch("C:\\Temp\\my server", testing::LaunchOptionsFor(2, true));
    EXPECT_EQ(plan.program, "mstsc.exe");
    EXPECT_EQ(plan.commandLine, "mstsc.exe \"C:\\Temp\\my server\" /admin /w:1024 /h:768 ");
    EXPECT_TRUE(plan.arguments.empty());
    // This plan carries no password at all.
    EXPECT_FALSE(plan.password);
}

}  // namespace
}  // namespace vardex
