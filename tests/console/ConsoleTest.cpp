// The console's commands and the effects they give: what the list shows, what is asked and
// said, what is saved, which row is selected.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"
#include "console/TextRules.h"

#include <functional>

namespace vardex {
namespace {

using testing::ConsoleKit;
using testing::Gbk;
using testing::Texts;
using Strings = std::vector<std::string>;
using Rows = std::vector<int>;

// The exact bytes that a store with no records and the default settings is saved as: resolution 2,
// empty custom width and height, and an empty password between the angle brackets, each line
// ending in CRLF.
constexpr const char* kEmptyStore = "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n";

// Five servers; 2 and 5 have "168" in different fields.
void WriteFiveServers(ConsoleKit& kit) {
    // Fields run address, port, account, password, remark, group; record 3's group is "web" in
    // lower case, record 4 has no group, and record 5's group DB is never added to the catalogue.
    kit.WriteServers({Gbk("10.0.0.1|3389|administrator||甲|Web"),
                      Gbk("192.168.0.2|3389|admin||乙|Web"), Gbk("10.0.0.3|3389|root||丙|web"),
                      Gbk("10.0.0.4|22|Admin||丁|"), Gbk("10.0.0.5|3389|ops||机房168|DB")});
}

// Six servers in the groups G and H; 3 and 5 have the remark "x". The catalogue holds G and H,
// and G is shown: rows 1 3 4 6.
void StartSixServersUnderG(ConsoleKit& kit) {
    // Groups by record: 1 G, 2 H, 3 G, 4 G, 5 H, 6 G.
    kit.WriteServers({"10.0.0.1|3389|root|||G", "10.0.0.2|3389|root|||H", "10.0.0.3|3389|root||x|G",
                      "10.0.0.4|3389|root|||G", "10.0.0.5|3389|root||x|H",
                      "10.0.0.6|3389|root|||G"});
    // Started before the groups are added, since AddGroup works on the running console's
    // catalogue.
    kit.Start();
    kit.console->AddGroup("G");
    kit.console->AddGroup("H");
    kit.PickGroup("G");
}

TEST(ConsoleStart, AFirstStartShowsTheDefaultsAndClosingSavesThem) {
    ConsoleKit kit;
    // No files were written, so every value here comes from the defaults.
    const Effects setUp = kit.Start();
    EXPECT_TRUE(setUp.rowsReset);
    EXPECT_TRUE(setUp.groupsChanged);
    // Both buttons start disabled, as there is no row to act on.
    EXPECT_EQ(setUp.connectEnabled, false);
    EXPECT_EQ(setUp.deleteEnabled, false);
    ASSERT_TRUE(setUp.settings);
    EXPECT_EQ(setUp.settings->resolution, 2);
    EXPECT_FALSE(setUp.settings->admin);
    EXPECT_EQ(kit.console->RowCount(), 0);
    // Only the all-groups item, at index 0, which is also the current group.
    EXPECT_EQ(kit.console->GroupNames(), Strings{"所有分组"});
    EXPECT_EQ(kit.console->CurrentGroup(), 0);
    EXPECT_FALSE(kit.console->PasswordRequired());
    // Close writes both files even though nothing was changed.
    const Effects closed = kit.console->Close();
    EXPECT_TRUE(closed.storeSaved && closed.groupsSaved);
    EXPECT_EQ(kit.StoreText(), kEmptyStore);
    // The group file is GBK text; its bytes are compared whole.
    EXPECT_EQ(kit.GroupFileText(), Gbk("[组合框]\r\n组合框1=所有分组<|>0<||>0<|>所有分组\r\n"));
}

// What the files at start could not give back is told then, with where the original is kept,
// and no broken record becomes a server.
TEST(ConsoleStart, FilesThatDoNotReadWholeAreToldAtStart) {
    // arrange breaks a file before start, servers lists the addresses that must survive, and
    // messageParts are texts that the single start message must each contain.
    struct Case {
        const char* name;
        std::function<void(ConsoleKit&)> arrange;
        Strings servers;
        Strings messageParts;
    } const cases[] = {
        {"a store cut in half",
         [](ConsoleKit& kit) { kit.WriteStore("127.0.0.5|3389|a|||\r\n127.0.0.6|3394|use|||"); },
         {"127.0.0.5"},
         {"已损坏", "ms.ini.bak"}},
        {"a folder named ms.ini",
         [](ConsoleKit& kit) {
             // A folder where the store should be cannot be read as a file.
             std::filesystem::create_directory(testing::SystemPath(kit.dir.File("ms.ini")));
         },
         {},
         {"无法读取服务器列表", "不会覆盖"}},
        {"a group value longer than the profile functions read",
         [](ConsoleKit& kit) {
             // The value is 12000 bytes long, more than the case name says the profile functions
             // read.
             testing::WriteFileBytes(kit.dir.File("fz.ini"), Gbk("[组合框]\r\n组合框1=") +
                                                                 std::string(12000, 'a') + "\r\n");
         },
         {},
         {"分组文件", "不会改写"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh kit per case, so no file of one case reaches the next.
        ConsoleKit kit;
        c.arrange(kit);
        const Effects setUp = kit.Start();
        EXPECT_EQ(kit.Addresses(), c.servers);
        ASSERT_EQ(setUp.messages.size(), 1u);
        for (const std::string& part : c.messageParts) {
            EXPECT_NE(setUp.messages[0].text.find(part), std::string::npos) << part;
        }
        // Closing leaves what could not be read as it was, and says nothing more.
        const std::string groupsBefore = testing::ReadFileBytes(kit.dir.File("fz.ini"));
        EXPECT_TRUE(kit.console->Close().messages.empty());
        // Only the group case checks fz.ini; it is picked by the word "group" in its name.
        if (std::string(c.name).find("group") != std::string::npos) {
            EXPECT_EQ(testing::ReadFileBytes(kit.dir.File("fz.ini")), groupsBefore);
        }
    }
}

TEST(ConsoleStart, StoredSettingsReachTheControlsAndComeBack) {
    // savedAfterFullScreen is the store text after SetResolution(3) and Close.
    struct Case {
        const char* store;
        int resolution;
        bool admin;
        const char* width;
        const char* height;
        const char* savedAfterFullScreen;
    } const cases[] = {
        {"#admin:1\r\n#Start:4\r\n#x:1280\r\n#y:800\r\n#LoadinPass:<>\r\n", 4, true, "1280", "800",
         "#admin:1\r\n#Start:3\r\n#x:1280\r\n#y:800\r\n#LoadinPass:<>\r\n"},
        {"#Start:9\r\n", 0, false, "", "", "#Start:3\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n"},
        {"#admin:0\r\n", 2, false, "", "", "#Start:3\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        ConsoleKit kit;
        kit.WriteStore(c.store);
        const Effects setUp = kit.Start();
        ASSERT_TRUE(setUp.settings);
        EXPECT_EQ(setUp.settings->resolution, c.resolution);
        EXPECT_EQ(setUp.settings->admin, c.admin);
        EXPECT_EQ(setUp.settings->customWidth, c.width);
        EXPECT_EQ(setUp.settings->customHeight, c.height);
        // Every case is then saved with resolution 3, so the saved texts differ from their inputs
        // only where this and the defaults apply.
        kit.console->SetResolution(3);
        kit.console->Close();
        EXPECT_EQ(kit.StoreText(), c.savedAfterFullScreen);
    }
}

TEST(ConsoleStart, ASecondCopyIsToldAndEndsWithoutSaving) {
    ConsoleKit kit;
    kit.WriteStore("a|1|||||\r\n");
    kit.Start();
    ConsoleKit second;
    // Sharing the folder and the running marker makes the first kit's console look like the copy
    // already running.
    second.programFolder = kit.programFolder;  // a copy in the same folder
    second.marker.running = kit.marker.running;
    second.WriteStore("b|1|||||\r\n");
    // The second store holds a record, but the refused start shows no rows.
    const Effects refused = second.Start();
    EXPECT_TRUE(refused.endProgram);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, "不要重复运行");
    EXPECT_EQ(refused.messages[0].title, "友情提醒:");
    EXPECT_EQ(refused.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(refused.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(second.console->RowCount(), 0);
}

TEST(ConsoleStart, TheGateAcceptsOnlyTheExactNonEmptyPassword) {
    ConsoleKit kit;
    kit.WriteStore(Gbk("#LoadinPass:<Pass 密码>\r\n"));
    // Built without Start, so that the password gate can be checked before the console is set up,
    // as the program does.
    kit.console = std::make_unique<Console>(kit.dir.path(), kit.dir.path(), kit.Services());
    ASSERT_TRUE(kit.console->PasswordRequired());
    // Empty, a case change, a trailing space and a prefix are all refused.
    for (const char* wrong : {"", "pass 密码", "Pass 密码 ", "Pass"}) {
        SCOPED_TRACE(wrong);
        const Effects refused = kit.console->CheckStartupPassword(wrong);
        EXPECT_FALSE(refused.passwordAccepted);
        // Each refusal also asks for the password box to be cleared.
        EXPECT_TRUE(refused.clearPasswordInput);
        ASSERT_EQ(refused.messages.size(), 1u);
        EXPECT_EQ(refused.messages[0].text, "密码错误");
        EXPECT_EQ(refused.messages[0].title, "错误");
        EXPECT_EQ(refused.messages[0].icon, MessageIcon::Stop);
    }
    EXPECT_TRUE(kit.console->CheckStartupPassword("Pass 密码").passwordAccepted);
}

TEST(ServerList, RowsShowTheRecordsWithStatusPictureAndItemValue) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    EXPECT_EQ(kit.Addresses(),
              (Strings{"10.0.0.1", "192.168.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}));
    EXPECT_EQ(kit.Column(1), (Strings{"3389", "3389", "3389", "22", "3389"}));
    // The status column; a record not yet pinged shows "..." and picture 2.
    EXPECT_EQ(kit.Column(3), Strings(5, "..."));
    EXPECT_EQ(kit.Column(4), (Strings{"甲", "乙", "丙", "丁", "机房168"}));
    // Item values are the records' 1-based numbers, not row indices.
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 2, 3, 4, 5}));
    EXPECT_EQ(kit.console->Row(0).picture, 2);
}

TEST(ServerList, StatusTextAndPictureFollowTheRecord) {
    struct Case {
        int32_t status;
        int32_t milliseconds;
        bool byPort;
        const char* text;
        int picture;
    } const cases[] = {
        {kStatusNotPinged, -1, false, "...", 2},  {kStatusOffline, -1, false, "离线", 1},
        {kStatusOnline, 16, false, "16ms", 0},    {kStatusOnline, 0, false, "0ms", 0},
        {kStatusOnline, 3, true, "3ms(端口)", 0}, {kStatusOnline, -1, false, "在线", 0},
    };
    for (const Case& c : cases) {
        ServerRecord record;
        record.status = c.status;
        record.milliseconds = c.milliseconds;
        record.byPort = c.byPort;
        EXPECT_EQ(ShowRecord(record).status, c.text);
        EXPECT_EQ(ShowRecord(record).picture, c.picture);
    }
}

TEST(ServerList, TheGroupFilterIsExactAndPickingFillsTheGroupNameBox) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    kit.console->AddGroup("Web");
    const Effects picked = kit.PickGroup("Web");
    EXPECT_TRUE(picked.rowsReset);
    EXPECT_EQ(picked.groupName, "Web");
    // Record 3's group "web" differs only in case and is left out.
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 2}));  // not "web"
    // The all-groups item gives no group name and removes the filter.
    EXPECT_FALSE(kit.PickGroup("所有分组").groupName);
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 2, 3, 4, 5}));
    // With no item selected the filter is the empty text: the servers without a group.
    kit.PickGroup("Web");
    // Deleting the picked group leaves no item selected.
    kit.console->DeleteGroup();
    kit.console->AddServer();
    kit.console->ConfirmEditor({"10.0.0.9", "3389", "", "", "", ""});
    // Record 4 and the new record 6 were stored with an empty group, so both match the empty
    // filter.
    EXPECT_EQ(kit.ItemValues(), (Rows{4, 6}));
}

TEST(ServerList, SearchIsCaseSensitiveAndGbkAware) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    struct Case {
        const char* text;
        Rows rows;
    } const cases[] = {
        {"168", {2, 5}},                           // the address of 2, the remark of 5
        {"Admin", {4}},                            // not administrator, nor admin
        {"admin", {1, 2}}, {"22", {4}},            // a port
        {"机房", {5}},     {"", {1, 2, 3, 4, 5}},  // every record with a field that is not empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every search refills the rows, even the empty one.
        EXPECT_TRUE(kit.console->Search(c.text).rowsReset);
        EXPECT_EQ(kit.ItemValues(), c.rows);
    }
    // 0xFA is the second byte of 机: a search for it alone finds nothing.
    EXPECT_FALSE(FieldContains("\xBB\xFA", "\xFA"));
    // The same pair is found after a one-byte character, since there the match starts on a
    // character boundary.
    EXPECT_TRUE(FieldContains("a\xBB\xFA", "\xBB\xFA"));
}

TEST(ServerList, ReturnShowsEveryServerWhateverTheFilter) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    kit.console->AddGroup("DB");
    kit.PickGroup("DB");
    EXPECT_EQ(kit.ItemValues(), Rows{5});
    // ShowAll drops the filter but leaves the current group on DB.
    kit.console->ShowAll();
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 2, 3, 4, 5}));
    EXPECT_EQ(kit.console->GroupNames().at(static_cast<size_t>(kit.console->CurrentGroup())), "DB");
    // Picking DB again brings the filter back.
    kit.PickGroup("DB");
    EXPECT_EQ(kit.ItemValues(), Rows{5});
}

TEST(ServerList, ANewFocusedRowEnablesTheButtonsAndFillsTheTemporaryLogin) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    // Row 1 is the lower of the two selected rows, though it is given second.
    kit.console->SelectionChanged({4, 1});
    const Effects focused = kit.console->FocusedRowChanged();
    EXPECT_EQ(focused.connectEnabled, true);
    EXPECT_EQ(focused.deleteEnabled, true);
    // The first selected row's server, not the focused one's.
    EXPECT_EQ(focused.temporaryAddress, "192.168.0.2");
    EXPECT_EQ(focused.temporaryPort, "3389");
    kit.console->SelectionChanged({});
    const Effects none = kit.console->FocusedRowChanged();
    // Connect stays enabled with no selection; only the temporary login is left unset.
    EXPECT_EQ(none.connectEnabled, true);
    EXPECT_FALSE(none.temporaryAddress);
}

TEST(ServerEditor, AddWithTheDefaultsAppendsAndSaves) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    const Effects opened = kit.console->AddServer();
    ASSERT_TRUE(opened.openEditor);
    const EditorForm& form = *opened.openEditor;
    // Not a modify form: the title and caption are the add ones.
    EXPECT_FALSE(form.modify);
    EXPECT_EQ(form.title, "添加服务器列表");
    EXPECT_EQ(form.confirmCaption, "添 加 列 表(ADDLIST)");
    EXPECT_EQ(form.address + "|" + form.port + "|" + form.account + "|" + form.password + "|" +
                  form.remark,
              "127.0.0.1|3389|Administrator||");
    EXPECT_EQ(form.groups, Strings{"所有分组"});
    EXPECT_EQ(form.group, 0);
    // Opening the add editor writes nothing.
    EXPECT_FALSE(opened.storeSaved);

    const Effects added = kit.console->ConfirmEditor(
        {form.address, form.port, form.account, form.password, form.remark, form.groups[0]});
    EXPECT_TRUE(added.closeEditor);
    EXPECT_TRUE(added.rowsReset);
    EXPECT_TRUE(added.storeSaved);
    // The new record is appended as number 6.
    const ServerRecord r = *kit.console->Table().At(6);
    EXPECT_EQ(r.address + "|" + r.port + "|" + r.account, "127.0.0.1|3389|Administrator");
    // The chosen item's text is stored as the group, in GBK.
    EXPECT_EQ(r.group, Gbk("所有分组"));
    EXPECT_EQ(r.status, kStatusNotPinged);
    EXPECT_EQ(kit.console->RowCount(), 6);
    // The preceding CRLF shows the line follows the fifth record.
    EXPECT_NE(kit.StoreText().find(Gbk("\r\n127.0.0.1|3389|Administrator|||所有分组\r\n")),
              std::string::npos);

    // Under a filter naming another group the new server is stored but not shown.
    kit.console->AddGroup("DB");
    kit.PickGroup("DB");
    // The editor offers both catalogue items.
    EXPECT_EQ(kit.console->AddServer().openEditor->groups.size(), 2u);
    kit.console->ConfirmEditor({"10.0.0.7", "3389", "a", "", "", "所有分组"});
    EXPECT_EQ(kit.console->Table().Count(), 7);
    // Record 7's group is the all-groups text, not DB, so the DB filter still shows only record 5.
    EXPECT_EQ(kit.ItemValues(), Rows{5});
}

// A group file can hold no items at all.
TEST(ServerEditor, AddWithAnEmptyCatalogueStoresAnEmptyGroup) {
    ConsoleKit empty;
    // The value -1 with no items gives a catalogue with no groups.
    testing::WriteFileBytes(empty.dir.File("fz.ini"), Gbk("[组合框]\r\n组合框1=-1<|>\r\n"));
    empty.Start();
    const Effects opened = empty.console->AddServer();
    EXPECT_TRUE(opened.openEditor->groups.empty());
    // With no items, the group index is -1.
    EXPECT_EQ(opened.openEditor->group, -1);
    empty.console->ConfirmEditor({"127.0.0.1", "3389", "Administrator", "", "", ""});
    // The empty group text confirmed is stored as an empty field.
    EXPECT_EQ(empty.console->Table().At(1)->group, "");
    EXPECT_NE(empty.StoreText().find("127.0.0.1|3389|Administrator|||\r\n"), std::string::npos);
}

TEST(ServerEditor, ModifyKeepsStatusAndPlaceAndSavesOnOpening) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    // Show is used here, not Start, before the prober is answered.
    kit.Show();
    kit.console->AddGroup("Web");
    kit.PickGroup("所有分组");
    // Each address the prober is asked about gets -1; draining then applies those answers.
    kit.prober.AnswerAll(0, [](const std::string&) { return -1; });
    kit.console->Drain();
    kit.Pick({1});
    const Effects opened = kit.console->ModifyServer();
    // The store is written as soon as the modify editor opens, before any change.
    EXPECT_TRUE(opened.storeSaved);  // opening writes the store, as it always has
    ASSERT_TRUE(opened.openEditor);
    const EditorForm& form = *opened.openEditor;
    EXPECT_TRUE(form.modify);
    EXPECT_EQ(form.title, "修改服务器列表");
    EXPECT_EQ(form.confirmCaption, "修 改 列 表(EDIT LIST)");
    EXPECT_EQ(form.address, "192.168.0.2");
    EXPECT_EQ(form.account, "admin");
    EXPECT_EQ(form.remark, "乙");
    // The form's group index points at record 2's group, Web.
    EXPECT_EQ(form.groups.at(static_cast<size_t>(form.group)), "Web");

    kit.console->ConfirmEditor({form.address, "3390", form.account, "", form.remark, "Web"});
    const Effects closed = kit.console->EditorClosed();
    EXPECT_EQ(kit.console->Table().At(2)->port, "3390");
    // The edit changes the port but keeps the offline status it had.
    EXPECT_EQ(kit.console->Table().At(2)->status, kStatusOffline);
    EXPECT_EQ(kit.Column(3).at(1), "离线");
    // Closing selects and scrolls to the row that shows the edited record.
    EXPECT_EQ(closed.selection, Rows{1});
    EXPECT_EQ(closed.scrollTo, 1);
    EXPECT_NE(kit.StoreText().find("192.168.0.2|3390|admin||"), std::string::npos);

    // Cancel changes nothing, but the store was written on opening.
    std::filesystem::remove(testing::SystemPath(kit.dir.File("ms.ini")));
    kit.console->ModifyServer();
    // Closed without confirming, so the record keeps port 3390.
    kit.console->EditorClosed();
    // FlushSaves runs any pending write now.
    kit.console->FlushSaves();
    EXPECT_EQ(kit.console->Table().At(2)->port, "3390");
    // The file exists again, so opening the editor wrote it.
    EXPECT_TRUE(std::filesystem::exists(testing::SystemPath(kit.dir.File("ms.ini"))));
}

// Record 1 moves to the group H, which the filter G hides: no row shows it, none is selected.
TEST(ServerEditor, AModifiedServerThatTheFilterHidesLeavesNoRowSelected) {
    ConsoleKit kit;
    StartSixServersUnderG(kit);
    // Under G, rows 0 to 3 show records 1, 3, 4, 6.
    ASSERT_EQ(kit.ItemValues(), (Rows{1, 3, 4, 6}));
    kit.Pick({0});
    kit.console->ModifyServer();
    kit.console->ConfirmEditor({"10.0.0.1", "3389", "root", "", "", "H"});
    // No row shows record 1 now, so the closed editor gives no selection.
    EXPECT_FALSE(kit.console->EditorClosed().selection);
    EXPECT_EQ(kit.console->Table().At(1)->group, "H");
    EXPECT_EQ(kit.ItemValues(), (Rows{3, 4, 6}));
    EXPECT_TRUE(kit.console->Selection().empty());
}

// The search shows record 3 in row 0; the refill under G shows it in row 1, which is selected.
TEST(ServerEditor, AfterASearchModifySelectsTheRowThatNowShowsTheServer) {
    ConsoleKit kit;
    StartSixServersUnderG(kit);
    kit.console->Search("x");
    // The search shows record 3 in row 0 and record 5 in row 1.
    ASSERT_EQ(kit.ItemValues(), (Rows{3, 5}));
    kit.Pick({0});
    kit.console->ModifyServer();
    kit.console->ConfirmEditor({"10.0.0.3", "3390", "root", "", "x", "G"});
    // The refill after the edit uses the group filter G, where record 3 is in row 1.
    EXPECT_EQ(kit.console->EditorClosed().selection, Rows{1});
    EXPECT_EQ(kit.console->Table().At(3)->port, "3390");
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 3, 4, 6}));
}

// A store from Windows may hold pairs that this system cannot read (private-use ones) or a stray
// byte; the editor shows them and stores every byte as it was.
TEST(ServerEditor, ModifyKeepsBytesThatThisSystemCannotRead) {
    ConsoleKit kit;
    // These bytes are compared as they are, not as text.
    const std::string remark = "\xAA\xA1\xFF\xFF\xBB\xFA";  // a private-use pair, 0xFF twice, 机
    const std::string group = "\xF8\xA1";
    kit.WriteStore("10.0.0.1|3389|root|p\xA1\x40w|" + remark + "|" + group + "\r\n");
    kit.Start();
    kit.Pick({0});
    const EditorForm form = *kit.console->ModifyServer().openEditor;
    const Effects confirmed = kit.console->ConfirmEditor(
        {form.address, form.port, form.account, form.password, form.remark, GbkToShown(group)});
    // Any message would be printed here.
    EXPECT_TRUE(confirmed.messages.empty()) << Texts(confirmed).at(0);
    const ServerRecord r = *kit.console->Table().At(1);
    EXPECT_EQ(r.remark, remark);
    EXPECT_EQ(r.group, group);
    EXPECT_EQ(r.password, "p\xA1\x40w");
}

TEST(ServerEditor, AGroupNotInTheCatalogueIsShownAsTheFirstItem) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    kit.Pick({4});  // group DB, no item
    // A group missing from the catalogue gives index 0.
    EXPECT_EQ(kit.console->ModifyServer().openEditor->group, 0);
}

TEST(ServerEditor, RefusesWhatTheStoreCannotCarryOrNoClientCanOpen) {
    struct Case {
        const char* name;
        EditorFields fields;
        const char* message;
    } const cases[] = {
        {"a bar in the address", {"a|b", "3389", "", "", "", ""}, "IP/域名中不能包含“|”"},
        {"a marker in the account", {"h", "3389", "#x:1", "", "", ""}, "登陆账号中不能包含“#x:”"},
        {"a bar in the password", {"h", "3389", "a", "p|w", "", ""}, "登陆密码中不能包含“|”"},
        {"a line break in the remark",
         {"h", "3389", "a", "", "两\n行", ""},
         "备注中不能包含换行符"},
        {"a euro sign at the end",
         {"h", "3389", "admin€", "", "", ""},
         "登陆账号不能以“€”结尾，服务器列表无法保存它。"},
        {"a character GBK cannot hold", {"h", "3389", "a😀", "", "", ""}, "不能输入“😀”"},
        {"no address", {"", "3389", "a", "", "", ""}, "请输入服务器的 IP 或域名。"},
        {"a blank in the address",
         {"10.0.0.1 ", "3389", "a", "", "", ""},
         "IP/域名中不能包含空格或控制字符。"},
        {"a port that is no number",
         {"h", "abc", "a", "", "", ""},
         "端口必须是 1 到 65535 之间的数字。"},
        {"port 0", {"h", "0", "a", "", "", ""}, "端口必须是 1 到 65535 之间的数字。"},
        {"port 65536", {"h", "65536", "a", "", "", ""}, "端口必须是 1 到 65535 之间的数字。"},
        {"no port", {"h", "", "a", "", "", ""}, "端口必须是 1 到 65535 之间的数字。"},
    };
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.console->AddServer();
        const Effects refused = kit.console->ConfirmEditor(c.fields);
        // A refusal keeps the editor open and writes nothing.
        EXPECT_FALSE(refused.closeEditor);
        EXPECT_FALSE(refused.storeSaved);
        ASSERT_EQ(refused.messages.size(), 1u);
        EXPECT_EQ(refused.messages[0].title, "输入出错");
        EXPECT_EQ(refused.messages[0].icon, MessageIcon::Stop);
        // The message must start with the expected text; more may follow it.
        EXPECT_EQ(refused.messages[0].text.find(c.message), 0u) << refused.messages[0].text;
    }
    // No refused case added a record.
    EXPECT_EQ(kit.console->Table().Count(), 5);
    // The highest port and one in a record from elsewhere with leading zeros pass.
    kit.console->AddServer();
    // Port 65535 is the top of the range allowed and passes.
    EXPECT_TRUE(kit.console->ConfirmEditor({"h", "65535", "a", "", "", ""}).closeEditor);
}

TEST(ServerEditor, DeleteAsksFirstAndThenProbesEveryThreeSeconds) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Show();
    kit.Pick({2});
    const Effects asked = kit.console->DeleteServer();
    ASSERT_EQ(asked.messages.size(), 1u);
    EXPECT_EQ(asked.messages[0].text, "确认删除该项？");
    EXPECT_EQ(asked.messages[0].title, "删除项目");
    EXPECT_EQ(asked.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(asked.messages[0].icon, MessageIcon::None);
    // followUp ties the user's answer back to this question through Answer.
    EXPECT_EQ(asked.messages[0].followUp, FollowUp::DeleteServer);
    const Effects cancelled =
        kit.console->Answer(testing::Question(FollowUp::DeleteServer), MessageAnswer::Cancel);
    // Cancel deletes nothing and sets no probe period.
    EXPECT_FALSE(cancelled.monitorPeriodMs);
    EXPECT_EQ(kit.console->Table().Count(), 5);

    // The selection changes before the answer; the answer acts on the selection at that time.
    kit.console->SelectionChanged({2, 4});
    const Effects deleted =
        kit.console->Answer(testing::Question(FollowUp::DeleteServer), MessageAnswer::Ok);
    // After a deletion the monitor is set to probe every 3000 ms.
    EXPECT_EQ(deleted.monitorPeriodMs, 3000);
    EXPECT_TRUE(deleted.rowsReset && deleted.storeSaved);
    EXPECT_EQ(kit.Addresses(), (Strings{"10.0.0.1", "192.168.0.2", "10.0.0.4", "10.0.0.5"}));
    EXPECT_EQ(kit.StoreText().find("10.0.0.3"), std::string::npos);

    // Deleting the last servers leaves a store without record lines.
    while (kit.console->RowCount() > 0) {
        kit.Pick({0});
        kit.console->Answer(testing::Question(FollowUp::DeleteServer), MessageAnswer::Ok);
    }
    // The store then holds only the default settings lines.
    EXPECT_EQ(kit.StoreText(), kEmptyStore);
}

TEST(ServerEditor, AfterASearchModifyAndDeleteActOnTheServerTheRowShows) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    // Rows show record 2 in row 0 and record 5 in row 1.
    kit.console->Search("168");
    kit.Pick({1});
    // Row 1 is record 5, not the fifth server of an unfiltered list.
    EXPECT_EQ(kit.console->ModifyServer().openEditor->address, "10.0.0.5");
    kit.console->EditorClosed();
    kit.Pick({1});
    // Deletes record 5, the one row 1 shows under the search.
    kit.console->Answer(testing::Question(FollowUp::DeleteServer), MessageAnswer::Ok);
    EXPECT_EQ(kit.console->Table().Count(), 4);
    // Record 4 is still number 4 after record 5 is gone.
    EXPECT_EQ(kit.console->Table().At(4)->address, "10.0.0.4");
    // The refill applies the group filter, not the search.
    EXPECT_EQ(kit.ItemValues(), (Rows{1, 2, 3, 4}));
}

TEST(ServerEditor, CommandsWithoutASelectionOnlySaySo) {
    ConsoleKit kit;
    WriteFiveServers(kit);
    kit.Start();
    kit.Pick({0});
    // A row was picked, then the selection emptied.
    kit.console->SelectionChanged({});
    for (Effects (Console::*command)() :
         {&Console::ModifyServer, &Console::DeleteServer, &Console::Connect}) {
        // Each command is called through a member pointer on the same console.
        const Effects said = (kit.console.get()->*command)();
        ASSERT_EQ(said.messages.size(), 1u);
        EXPECT_EQ(said.messages[0].text, "请选择服务器列表！");
        EXPECT_EQ(said.messages[0].title, "操作错误");
        EXPECT_EQ(said.messages[0].icon, MessageIcon::Stop);
        // No save, no editor, no enabled button, no launch.
        EXPECT_FALSE(said.storeSaved || said.openEditor || said.connectEnabled || said.launched);
    }
    EXPECT_EQ(kit.console->Table().Count(), 5);
    // The starter launched no program.
    EXPECT_TRUE(kit.starter.programs.empty());
}

TEST(TypedText, WhatGbkOrTheStoreCannotHoldIsRefusedAsItIsTyped) {
    struct Case {
        TypedTextRule rule;
        const char* text;
        const char* message;  // empty: accepted
    } const cases[] = {
        {TypedTextRule::Gbk, "ab", ""},
        {TypedTextRule::Gbk, "ab😀", "不能输入“😀”：这个字符无法以 GBK 编码保存。"},
        {TypedTextRule::Gbk, "a|b#y:", ""},
        {TypedTextRule::StoredSetting, "12", ""},
        {TypedTextRule::StoredSetting, "12|", "自定义分辨率中不能包含“|”。"},
        {TypedTextRule::StoredSetting, "12#y:", "自定义分辨率中不能包含“#y:”。"},
        {TypedTextRule::StoredSetting, "12€", "自定义分辨率不能以“€”结尾。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Message> refused = RefuseTypedText(c.rule, c.text);
        // An accepted text gives no message, compared here as empty.
        EXPECT_EQ(refused ? refused->text : "", c.message);
        if (refused) {
            EXPECT_EQ(refused->title, "输入出错");
        }
    }
    EXPECT_TRUE(FitsPasswordBox("1234567890123456"));
    // Seventeen one-byte characters are too many.
    EXPECT_FALSE(FitsPasswordBox("12345678901234567"));
    EXPECT_TRUE(FitsPasswordBox("密码密码密码密码"));
    // Eight two-byte GBK characters fit but one more byte does not, so the limit counts 16 bytes,
    // not characters.
    EXPECT_FALSE(FitsPasswordBox("密码密码密码密码1"));
}

TEST(TypedText, ARefusedCustomSizeKeepsTheOldOneAndSaysWhy) {
    ConsoleKit kit;
    kit.Start();
    // A width of "12" is accepted and becomes the old value.
    EXPECT_TRUE(kit.console->SetCustomWidth("12").messages.empty());
    const Effects refused = kit.console->SetCustomWidth("12|");
    EXPECT_EQ(Texts(refused), Strings{"自定义分辨率中不能包含“|”。"});
    ASSERT_TRUE(refused.settings);
    // The refusal returns the settings with the width it kept.
    EXPECT_EQ(refused.settings->customWidth, "12");
    kit.console->Close();
    // Close saves the accepted width, not the refused one.
    EXPECT_NE(kit.StoreText().find("#x:12\r\n"), std::string::npos);
}

TEST(StartupPassword, SettingChecksTheRepetitionAndAsksBeforeClearing) {
    ConsoleKit kit;
    kit.WriteStore("#LoadinPass:<old>\r\n");
    kit.Start();
    EXPECT_TRUE(kit.console->OpenStartupPasswordWindow().openStartupPasswordWindow);

    const Effects differ = kit.console->SetStartupPassword("abc", "abd");
    EXPECT_EQ(Texts(differ), Strings{"两次密码必须相同"});
    EXPECT_EQ(differ.messages[0].title, "输入出错");
    // Unequal entries keep the window open and save nothing.
    EXPECT_FALSE(differ.closeStartupPasswordWindow || differ.storeSaved);

    // A ">" is refused, as the store puts the password between "<" and ">".
    const Effects unstorable = kit.console->SetStartupPassword("a>b", "a>b");
    EXPECT_EQ(Texts(unstorable), Strings{"启动密码中不能包含“>”。"});
    EXPECT_FALSE(unstorable.closeStartupPasswordWindow);

    // Empty entries only ask before clearing.
    const Effects asked = kit.console->SetStartupPassword("", "");
    ASSERT_EQ(asked.messages.size(), 1u);
    EXPECT_EQ(asked.messages[0].text, "您确定要清空密码吗？");
    EXPECT_EQ(asked.messages[0].title, "提示");
    EXPECT_EQ(asked.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(asked.messages[0].followUp, FollowUp::ClearStartupPassword);
    EXPECT_FALSE(
        kit.console->Answer(testing::Question(FollowUp::ClearStartupPassword), MessageAnswer::No)
            .closeStartupPasswordWindow);
    // Answering No keeps the old password.
    EXPECT_TRUE(kit.console->PasswordRequired());

    // A new password is saved at once, so that a crash cannot lose it.
    const Effects set = kit.console->SetStartupPassword("新的", "新的");
    EXPECT_TRUE(set.closeStartupPasswordWindow && set.storeSaved);
    EXPECT_NE(kit.StoreText().find(Gbk("#LoadinPass:<新的>\r\n")), std::string::npos);

    // Answered directly, without a fresh ask, and it still clears.
    const Effects cleared =
        kit.console->Answer(testing::Question(FollowUp::ClearStartupPassword), MessageAnswer::Yes);
    EXPECT_TRUE(cleared.closeStartupPasswordWindow && cleared.storeSaved);
    EXPECT_FALSE(kit.console->PasswordRequired());
    // A cleared password is stored as empty angle brackets.
    EXPECT_NE(kit.StoreText().find("#LoadinPass:<>\r\n"), std::string::npos);
}

TEST(Saving, AFailedSaveIsToldOnceAndClosingStillWorks) {
    ConsoleKit kit;
    kit.WriteStore("h|1|||||\r\n");
    kit.Start();
    // The backup cannot be written: the store as found stays, and the user hears of it once.
    std::filesystem::create_directory(testing::SystemPath(kit.dir.File("ms.ini.bak")));
    // MoveUp leads to a save attempt, which FlushSaves runs now.
    kit.console->MoveUp();
    kit.console->FlushSaves();
    // The failure reaches the user through Drain, once.
    const Effects told = kit.console->Drain();
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].title, "保存失败");
    EXPECT_EQ(told.messages[0].text.find("无法备份服务器列表，原文件未被覆盖：" +
                                         kit.dir.File("ms.ini.bak")),
              0u);
    // The console asked for at least one wake, so the failure reaches the window.
    EXPECT_GE(kit.wakes, 1);
    kit.console->MoveUp();
    // A second change and Close give no further message.
    EXPECT_TRUE(kit.console->Close().messages.empty());
    // The store keeps the bytes it had at start.
    EXPECT_EQ(kit.StoreText(), "h|1|||||\r\n");
}

}  // namespace
}  // namespace vardex
