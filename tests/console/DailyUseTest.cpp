// What makes the window one to live in all day: it grows, its keys and its context menu press
// its buttons, the addresses go to the clipboard, and the README opens or says why not.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"
#include "console/ProgramArguments.h"
#include "console/WindowLayout.h"

namespace vardex {

// Compares all four fields so that EXPECT_EQ can compare two Rects. It is defined in namespace
// vardex, beside Rect, so that gtest finds it by argument-dependent lookup.
bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Lets gtest print a Rect that fails a comparison as "x,y widthxheight", so the first case's list
// reads "8,15 680x329".
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

using testing::ConsoleKit;

// Arrange returns one Rect per control, in the order of layout.controls. The found control's
// offset from the start of that array is therefore its index in places. The name must exist in the
// layout, and .at throws if the index falls outside places.
Rect PlaceOf(const WindowLayout& layout, const std::vector<Rect>& places, const char* name) {
    return places.at(static_cast<size_t>(layout.Find(name) - layout.controls.data()));
}

// Traced through the "larger" case: the window is 1010x853, which is 300 wider and 300 taller than
// 710x553. The list grows from 680x329 to 980x629, and its box grows from 696x355 to 996x655. The
// controls' box moves from y 363 to 663 but keeps its size of 696x184. At 400x300 every place
// equals the layout's own size, so the window never shrinks below it.
TEST(WindowLayout, TheListGrowsWithTheWindowAndTheControlsBelowKeepToTheBottomLeft) {
    const WindowLayout& layout = MainWindowLayout();
    struct Case {
        const char* name;
        int width;
        int height;
        Rect list;
        Rect listBox;
        Rect controls;
    } const cases[] = {
        {"the layout's own size",
         710,
         553,
         {8, 15, 680, 329},
         {8, 5, 696, 355},
         {8, 363, 696, 184}},
        {"larger", 1010, 853, {8, 15, 980, 629}, {8, 5, 996, 655}, {8, 663, 696, 184}},
        {"never smaller than the layout",
         400,
         300,
         {8, 15, 680, 329},
         {8, 5, 696, 355},
         {8, 363, 696, 184}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arrange is asked afresh for each size, so one case's places cannot leak into the next.
        const std::vector<Rect> places = layout.Arrange(c.width, c.height);
        EXPECT_EQ(PlaceOf(layout, places, "超级列表框1"), c.list);
        EXPECT_EQ(PlaceOf(layout, places, "分组框2"), c.listBox);
        EXPECT_EQ(PlaceOf(layout, places, "分组框4"), c.controls);
        // Inside their box the controls stay where the layout puts them.
        EXPECT_EQ(PlaceOf(layout, places, "按钮_连接服务器"), (Rect{584, 16, 100, 30}));
    }
}

// ShortcutFor maps a key, the Ctrl state and where the key was pressed to a button to press or a
// control to focus. A null result leaves the key to the focused control, as the last three cases
// expect.
TEST(WindowLayout, EveryKeyPressesTheButtonOfItsCommand) {
    struct Case {
        const char* name;
        Key key;
        bool control;
        KeyPlace where;
        const char* press;
        const char* focus;
    } const cases[] = {
        {"Enter on the list connects", Key::Enter, false, KeyPlace::ServerList, "按钮_连接服务器",
         nullptr},
        {"Delete on the list deletes", Key::Delete, false, KeyPlace::ServerList, "按钮_删除服务器",
         nullptr},
        {"Enter in the search box searches", Key::Enter, false, KeyPlace::SearchBox, "按钮5",
         nullptr},
        {"Esc in the search box shows all", Key::Escape, false, KeyPlace::SearchBox, "按钮6",
         nullptr},
        {"Ctrl+F goes to the search box", Key::LetterF, true, KeyPlace::ServerList, nullptr,
         "编辑框2"},
        {"F2 modifies", Key::F2, false, KeyPlace::ServerList, "按钮_设置服务器", nullptr},
        {"Ctrl+E modifies", Key::LetterE, true, KeyPlace::Anywhere, "按钮_设置服务器", nullptr},
        {"Ctrl+N adds", Key::LetterN, true, KeyPlace::SearchBox, "按钮_添加服务器", nullptr},
        {"Enter elsewhere is the box's own", Key::Enter, false, KeyPlace::Anywhere, nullptr,
         nullptr},
        {"Delete in the search box is the box's own", Key::Delete, false, KeyPlace::SearchBox,
         nullptr, nullptr},
        {"F without Ctrl is a letter", Key::LetterF, false, KeyPlace::Anywhere, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shortcut* shortcut = ShortcutFor(c.key, c.control, c.where);
        // A null shortcut and a shortcut with no press both compare as the empty string. A case
        // expecting nullptr therefore passes either way, and only the named button or focus target
        // is pinned down.
        EXPECT_EQ(shortcut ? std::string(shortcut->press ? shortcut->press : "") : "",
                  c.press ? c.press : "");
        EXPECT_EQ(shortcut ? std::string(shortcut->focus ? shortcut->focus : "") : "",
                  c.focus ? c.focus : "");
        // Every button a shortcut presses must exist in the layout, so renaming a control fails
        // here instead of leaving a key that presses nothing.
        if (shortcut && shortcut->press) {
            EXPECT_TRUE(MainWindowLayout().Find(shortcut->press)) << shortcut->press;
        }
    }
    // The context menu is held to the same rule. Items without a press are skipped.
    for (const MenuItem& item : ServerListMenu()) {
        EXPECT_TRUE(!item.press || MainWindowLayout().Find(item.press)) << item.caption;
    }
}

TEST(DailyUse, CopyingPutsTheSelectedServersAddressesOnTheClipboard) {
    ConsoleKit kit;
    kit.WriteServers({"10.0.0.1|3389|a|||", "10.0.0.2|3389|a|||", "10.0.0.3|3389|a|||"});
    kit.Start();
    kit.console->SelectionChanged({2, 0});
    EXPECT_EQ(kit.console->CopyAddresses().clipboard, "10.0.0.1\n10.0.0.3");
    // With an empty selection the clipboard is left unset and one message asks for a selection
    // instead.
    kit.console->SelectionChanged({});
    const Effects none = kit.console->CopyAddresses();
    EXPECT_FALSE(none.clipboard);
    ASSERT_EQ(none.messages.size(), 1u);
    EXPECT_EQ(none.messages[0].text, "请选择服务器列表！");
}

// Beside the program, as a build or a portable copy has it; else in an installation's share/doc.
TEST(DailyUse, TheReadmeIsFoundWhereACopyKeepsItOrSaidToBeMissing) {
    ConsoleKit kit;
    const std::string bin = kit.dir.File("prefix/bin");
    std::filesystem::create_directories(testing::SystemPath(bin));
    // programFolder must be set before Start, because the console is built there and looks for the
    // README relative to this folder.
    kit.programFolder = bin;
    kit.Start();
    // At first neither place holds a README, so no document is opened. Only the start of the
    // message is checked, because the text carries more after it.
    const Effects missing = kit.console->OpenReadme();
    EXPECT_FALSE(missing.openDocument);
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_EQ(missing.messages[0].text.find("找不到使用说明"), 0u);

    // The installed copy lies in share/doc/vardex under the bin folder's parent, here prefix.
    const std::string installed = kit.dir.File("prefix/share/doc/vardex/README.md");
    std::filesystem::create_directories(
        testing::SystemPath(kit.dir.File("prefix/share/doc/vardex")));
    testing::WriteFileBytes(installed, "# Vardex");
    EXPECT_EQ(kit.console->OpenReadme().openDocument, installed);
    // Once a README also sits beside the program, it wins over the installed one.
    testing::WriteFileBytes(JoinPath(bin, "README.md"), "# Vardex");
    EXPECT_EQ(kit.console->OpenReadme().openDocument, JoinPath(bin, "README.md"));

    // When the desktop fails to open a found document, the message names the path it tried.
    const Effects notOpened = kit.console->DocumentNotOpened(installed);
    ASSERT_EQ(notOpened.messages.size(), 1u);
    EXPECT_NE(notOpened.messages[0].text.find(installed), std::string::npos);
}

// A nullopt answer means the program starts normally. Otherwise the answer is printed text that
// starts with the given prefix. Arguments before --version, such as -platform offscreen, do not
// stop it. Near-misses like --versions, -h and a file name are all ignored.
TEST(ProgramArguments, HelpAndVersionAreAnsweredAndEverythingElseIgnored) {
    struct Case {
        std::vector<const char*> argv;
        const char* starts;  // nullptr: the program starts
    } const cases[] = {
        {{"vardex"}, nullptr},
        {{"vardex", "--version"}, "Vardex "},
        {{"vardex", "--help"}, "Usage: vardex"},
        {{"vardex", "-platform", "offscreen", "--version"}, "Vardex "},
        {{"vardex", "--versions", "-h", "file.rdp"}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> answer =
            AnswerToArguments(static_cast<int>(c.argv.size()), c.argv.data());
        // ASSERT stops the case before *answer is read when the presence is wrong. The last
        // argument names the failing case.
        ASSERT_EQ(answer.has_value(), c.starts != nullptr) << c.argv.back();
        if (answer) {
            // rfind with position 0 can only match at the start, so this is a prefix test. The
            // next line requires the answer to end in a newline.
            EXPECT_EQ(answer->rfind(c.starts, 0), 0u) << *answer;
            EXPECT_EQ(answer->back(), '\n');
        }
    }
}

}  // namespace
}  // namespace vardex
