// The three group buttons and picking a group: what the catalogue shows, which servers move, and
// what the group file holds afterwards.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"

namespace vardex {
namespace {

using testing::ConsoleKit;
using testing::Gbk;
using testing::Texts;
using Strings = std::vector<std::string>;

// FlushSaves comes first, so that a save still pending is on disk before the file's existence is
// checked.
bool GroupFileExists(ConsoleKit& kit) {
    kit.console->FlushSaves();
    return std::filesystem::exists(testing::SystemPath(kit.dir.File("fz.ini")));
}

// Flushing before the removal keeps a pending save from writing the file again after it is gone.
void RemoveGroupFile(ConsoleKit& kit) {
    kit.console->FlushSaves();
    std::filesystem::remove(testing::SystemPath(kit.dir.File("fz.ini")));
}

// Each added group becomes the selected one. After three adds CurrentGroup is 3, because index 0
// is the entry for all groups. Close writes the group file, which is compared byte for byte with
// the literal below.
TEST(GroupCommands, AddingThreeGroupsAndPickingOneWritesTheWorkedExample) {
    ConsoleKit kit;
    kit.Start();
    for (const char* name : {"Web", "DB", "Mail"}) {
        const Effects added = kit.console->AddGroup(name);
        EXPECT_TRUE(added.groupsChanged && added.groupsSaved);
        EXPECT_FALSE(added.rowsReset);  // the list keeps showing what it showed
    }
    EXPECT_EQ(kit.console->CurrentGroup(), 3);  // a new group is selected
    kit.PickGroup("DB");
    kit.console->Close();
    const std::string expected =
        "\x5b\xd7\xe9\xba\xcf\xbf\xf2\x5d\x0d\x0a\xd7\xe9\xba\xcf\xbf\xf2\x31\x3d\xcb\xf9\xd3\xd0"
        "\xb7\xd6\xd7\xe9\x3c\x7c\x3e\x30\x3c\x7c\x7c\x3e\x57\x65\x62\x3c\x7c\x3e\x30\x3c\x7c\x7c"
        "\x3e\x44\x42\x3c\x7c\x3e\x30\x3c\x7c\x7c\x3e\x4d\x61\x69\x6c\x3c\x7c\x3e\x30\x3c\x7c\x7c"
        "\x3e\x32\x3c\x7c\x3e\x44\x42\x0d\x0a";
    // The length is checked on its own, so an edit to the byte literal that changes its size shows
    // as that and not only as a text mismatch.
    EXPECT_EQ(expected.size(), 75u);
    EXPECT_EQ(kit.GroupFileText(), expected);
}

// After a delete nothing is selected, and the file records that as -1 after the remaining groups.
// The servers keep the deleted group's name in their group field.
TEST(GroupCommands, DeletingLeavesNothingSelectedAndTheServersAsTheyWere) {
    ConsoleKit kit;
    kit.WriteServers({"127.0.0.1|1||||DB"});
    kit.Start();
    kit.console->AddGroup("Web");
    kit.console->AddGroup("DB");
    kit.console->AddGroup("Mail");
    kit.PickGroup("DB");
    const Effects deleted = kit.console->DeleteGroup();
    EXPECT_TRUE(deleted.groupsChanged && deleted.groupsSaved);
    EXPECT_FALSE(deleted.rowsReset);
    EXPECT_EQ(kit.console->CurrentGroup(), -1);
    EXPECT_EQ(kit.console->Table().At(1)->group, "DB");
    // In the file each group is "name<|>0" and entries are joined by "<||>". The selected index
    // and its name come last, here -1 and an empty name.
    EXPECT_EQ(kit.GroupFileText(),
              Gbk("[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>Mail<|>0<||>-1<|>\r\n"));
}

// Duplicates are refused: another group's name, the name of the all-groups entry and a rename to
// the same name. A name containing "<|>" is refused because it would split its entry in the group
// file. After each refusal the names and the file are unchanged.
TEST(GroupCommands, RefusalsSayWhyAndWriteNothing) {
    ConsoleKit kit;
    kit.Start();
    kit.console->AddGroup("Web");
    const std::string saved = kit.GroupFileText();
    struct Case {
        const char* name;
        std::function<Effects(Console&)> command;
        const char* message;
    } const cases[] = {
        {"an existing name", [](Console& c) { return c.AddGroup("Web"); }, "分组重复"},
        {"the name of every group", [](Console& c) { return c.AddGroup("所有分组"); }, "分组重复"},
        {"a rename to its own name", [](Console& c) { return c.RenameGroup("Web"); }, "分组重复"},
        {"a separator of the group file", [](Console& c) { return c.AddGroup("a<|>b"); },
         "分组名不能包含“<|>”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Effects refused = c.command(*kit.console);
        EXPECT_EQ(Texts(refused), Strings{c.message});
        EXPECT_EQ(refused.messages[0].title, "信息：");
        EXPECT_FALSE(refused.groupsSaved || refused.groupsChanged);
    }
    EXPECT_EQ(kit.console->GroupNames(), (Strings{"所有分组", "Web"}));
    EXPECT_EQ(kit.GroupFileText(), saved);
}

// Unlike a refusal, an empty name is added and a rename with the all-groups entry selected renames
// nothing. Both still write the file. Deleting the all-groups entry changes nothing and writes
// nothing.
TEST(GroupCommands, EmptyNamesAndEveryGroupStillRewriteTheFile) {
    ConsoleKit kit;
    kit.Start();
    RemoveGroupFile(kit);
    kit.console->AddGroup("");
    EXPECT_TRUE(GroupFileExists(kit));
    RemoveGroupFile(kit);
    kit.console->RenameGroup("New");  // "所有分组" is selected: nothing is renamed
    EXPECT_EQ(kit.console->GroupNames(), Strings{"所有分组"});
    EXPECT_TRUE(GroupFileExists(kit));
    RemoveGroupFile(kit);
    const Effects nothing = kit.console->DeleteGroup();  // "所有分组" stays, and nothing is written
    EXPECT_FALSE(nothing.groupsSaved);
    EXPECT_EQ(kit.console->GroupNames(), Strings{"所有分组"});
    EXPECT_FALSE(GroupFileExists(kit));
}

// A rename rewrites the group field of every server in the group and keeps the list filtered to
// it. The store is not saved at once. After a restart the selection, index 1, and the filter both
// come back from the group file.
TEST(GroupCommands, ARenameMovesTheServersAndEverythingComesBackAfterARestart) {
    ConsoleKit kit;
    kit.WriteServers({"127.0.0.1|1||||DB", "127.0.0.2|1||||Web", "127.0.0.3|1||||DB"});
    kit.Start();
    kit.console->AddGroup("DB");
    kit.console->AddGroup("Web");
    EXPECT_EQ(kit.PickGroup("DB").groupName, "DB");
    EXPECT_EQ(kit.Addresses(), (Strings{"127.0.0.1", "127.0.0.3"}));
    const Effects renamed = kit.console->RenameGroup("Database");
    EXPECT_TRUE(renamed.rowsReset && renamed.groupsChanged && renamed.groupsSaved);
    EXPECT_FALSE(renamed.storeSaved);  // the servers reach the store with its next save
    EXPECT_EQ(kit.console->GroupNames().at(static_cast<size_t>(kit.console->CurrentGroup())),
              "Database");
    EXPECT_EQ(kit.Addresses(), (Strings{"127.0.0.1", "127.0.0.3"}));
    EXPECT_EQ(kit.console->Table().At(1)->group, "Database");
    EXPECT_EQ(kit.console->Table().At(2)->group, "Web");
    kit.console->Close();
    // Destroying the console and clearing marker.running lets the next Start act as a fresh run of
    // the program. Otherwise the earlier copy would still count as running.
    kit.console.reset();
    kit.marker.running.clear();

    kit.Start();
    EXPECT_EQ(kit.console->GroupNames(), (Strings{"所有分组", "Database", "Web"}));
    EXPECT_EQ(kit.console->CurrentGroup(), 1);
    EXPECT_EQ(kit.Addresses(), (Strings{"127.0.0.1", "127.0.0.3"}));  // the filter is back
}

// With nothing selected, the rename names the servers without a group and refills the list
// under the empty text, which no server carries any more.
TEST(GroupCommands, RenamingWithNothingSelectedNamesTheUngroupedServers) {
    // DeleteGroup leaves nothing selected, so the list shows every server. The rename then gives
    // the one ungrouped server the name "Lab", while GroupNames gains no entry.
    ConsoleKit kit;
    kit.WriteServers({"127.0.0.1|1||||", "127.0.0.2|1||||Web"});
    kit.Start();
    kit.console->AddGroup("Web");
    kit.console->DeleteGroup();
    EXPECT_EQ(kit.Addresses(), (Strings{"127.0.0.1", "127.0.0.2"}));
    kit.console->RenameGroup("Lab");
    EXPECT_EQ(kit.console->Table().At(1)->group, "Lab");
    EXPECT_EQ(kit.console->Table().At(2)->group, "Web");
    EXPECT_EQ(kit.console->GroupNames(), Strings{"所有分组"});
    EXPECT_TRUE(kit.Addresses().empty());
}

// In the group file a quote is written as the #引号 marker and read back as a quote, so the name
// comes back unchanged after a restart.
TEST(GroupCommands, AQuoteInAGroupNameSurvivesARestart) {
    ConsoleKit kit;
    kit.Start();
    kit.console->AddGroup("say \"hi\"");
    EXPECT_NE(kit.GroupFileText().find(Gbk("say #引号hi#引号")), std::string::npos);
    kit.console.reset();
    kit.marker.running.clear();
    kit.Start();
    EXPECT_EQ(kit.console->GroupNames(), (Strings{"所有分组", "say \"hi\""}));
}

}  // namespace
}  // namespace vardex
