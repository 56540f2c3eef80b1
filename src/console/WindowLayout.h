// The windows' faces: every control with its kind, name, caption and place, and the server
// list's columns. Both front ends build their windows from these tables, so they cannot drift
// apart. Places are client-area pixels at 96 DPI, relative to the group box a control sits in.
#pragma once

#include <vector>

namespace vardex {

enum class ControlKind {
    GroupBox,
    Button,
    Edit,
    PasswordEdit,   // shows "*" for every character
    MultiLineEdit,  // Enter starts a new line
    Label,
    RadioButton,
    CheckBox,
    DropDownList,
    ServerList,
    Link,
    Picture,
};

// How a control follows a window made larger than its layout: the list grows with it, the
// controls below keep their places relative to its bottom left corner. A control inside a group
// box is placed relative to the box, so a TopLeft one moves with it.
enum class Anchor { TopLeft, Grow, BottomLeft };

struct ControlLayout {
    ControlKind kind;
    const char* name;     // UTF-8, as the code calls the control
    const char* caption;  // UTF-8; a box's initial text
    const char* parent;   // the group box the control sits in; "" for the window
    int x;
    int y;
    int width;
    int height;
    Anchor anchor = Anchor::TopLeft;
};

struct Rect {
    int x;
    int y;
    int width;
    int height;
};

struct WindowLayout {
    const char* title;
    // The layouts were drawn for the classic Windows frame of a window that cannot be resized:
    // a border of 3 pixels on every side and a caption of 19 pixels above the client area.
    int outerWidth;
    int outerHeight;
    std::vector<ControlLayout> controls;

    int ClientWidth() const { return outerWidth - 6; }
    int ClientHeight() const { return outerHeight - 25; }
    // The control of that name; nullptr when there is none.
    const ControlLayout* Find(const char* name) const;
    // The place of every control, in the order of controls, in a client area of that size;
    // never smaller than the layout's own.
    std::vector<Rect> Arrange(int clientWidth, int clientHeight) const;
};

const WindowLayout& MainWindowLayout();
const WindowLayout& ServerEditorLayout();
const WindowLayout& AuthenticationWindowLayout();
const WindowLayout& StartupPasswordWindowLayout();

enum class ColumnAlignment { Left, Centre };

struct ListColumn {
    const char* title;
    int width;
    ColumnAlignment alignment;
};

// The server list's five columns: address, port, account, status, remark.
const std::vector<ListColumn>& ServerListColumns();

// The list's rows are 17 pixels high; its font is 宋体 at 12 pixels.
inline constexpr int kServerListRowHeight = 17;

// The main window's keys. Each presses a button (or puts the focus in a box) of the window, so
// it does exactly what that button does.
enum class Key { Enter, Escape, Delete, F2, LetterE, LetterF, LetterN };
enum class KeyPlace { ServerList, SearchBox, Anywhere };  // where the focus is

struct Shortcut {
    Key key;
    bool control;  // with Ctrl held
    KeyPlace where;
    const char* press;  // the button it clicks, or nullptr
    const char* focus;  // the box it puts the focus in, or nullptr
};

const std::vector<Shortcut>& MainWindowShortcuts();

// The shortcut for a key where the focus is; nullptr when the key has none there.
const Shortcut* ShortcutFor(Key key, bool control, KeyPlace where);

// The server list's context menu: each item clicks a button of the window, or, with none,
// copies the selected servers' addresses (Console::CopyAddresses).
struct MenuItem {
    const char* caption;
    const char* press;  // nullptr: copy the addresses
};

const std::vector<MenuItem>& ServerListMenu();

}  // namespace vardex
