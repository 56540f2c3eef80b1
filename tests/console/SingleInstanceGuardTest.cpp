// The instance name a copy runs under, and the guard's decision.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"
#include "console/SingleInstanceGuard.h"
#include "platform/Md5.h"

namespace vardex {
namespace {

using testing::Gbk;

TEST(InstanceEventName, IsTheLastFolderBackwards) {
    struct Case {
        const char* runDirectory;
        const char* name;
    } const cases[] = {
        {"C:\\Tools\\RdpMan", "naMpdR"},
        {"D:\\软件\\工具", "具工"},
        {"C:", ""},  // the root of a drive
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runDirectory);
        EXPECT_EQ(InstanceEventName(Gbk(c.runDirectory)), Gbk(c.name));
    }
}

TEST(InstanceName, ReadsLinuxPathsTheSameWay) {
    EXPECT_EQ(InstanceName("/opt/软件/工具"), Gbk("具工"));
    EXPECT_EQ(InstanceName("/home/a/RdpMan"), "naMpdR");
    // Folder names that are no UTF-8 (GBK ones from Windows) still name the copy.
    EXPECT_EQ(InstanceName("/opt/" + Gbk("工具")), Gbk("具工"));
    // The root gives no folder name: the MD5 of the seed stands in.
    EXPECT_EQ(kInstanceSeed.size(), 26u);
    EXPECT_EQ(Md5Hex(kInstanceSeed).size(), 32u);
    EXPECT_EQ(InstanceName(""), Md5Hex(kInstanceSeed));
}

TEST(GuardSingleInstance, LetsTheFirstCopyRunAndRefusesASecondOfTheSameName) {
    testing::FakeInstanceMarker marker;
    EXPECT_TRUE(GuardSingleInstance("/x/RdpMan", marker));
    EXPECT_EQ(marker.running, std::set<std::string>{"naMpdR"});
    EXPECT_FALSE(GuardSingleInstance("/y/RdpMan", marker));  // the same last name
    EXPECT_TRUE(GuardSingleInstance("/x/Other", marker));
}

}  // namespace
}  // namespace vardex
