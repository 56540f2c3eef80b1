/*
 * Runs the main window. Each button, list notification, timer tick, posted message and shortcut
 * key becomes a call on the Console, and the Effects it returns go through Apply. Apply shows
 * messages, refreshes the list, buttons, texts and settings, starts or stops the monitor timer,
 * and opens the modal editor or password window. It calls itself for answers to messages and for
 * events such as an editor closing, so one user action can chain several console calls.
 * showingSelection_ keeps the list's own notifications from reporting back a selection the console
 * set, and closed_ makes Close run once.
 */
#include "MainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstring>
#include <optional>

#include "MessageBoxes.h"
#include "PasswordWindows.h"
#include "ServerEditor.h"
#include "WideText.h"

namespace vardex {
namespace {

constexpr UINT kWindowShown = WM_APP + 2;
constexpr UINT kFocusedRowChanged = WM_APP + 3;
constexpr UINT_PTR kMonitorTimer = 1;  // 时钟1

// Index i stands for resolution i + 1.
const char* const kResolutions[] = {"单选框_分辨1", "单选框_分辨2", "单选框_分辨3", "单选框_分辨4"};

}  // namespace

MainWindow::MainWindow(Console& console, MessageBoxes& messages)
    : LayoutWindow(MainWindowLayout(), "MainWindow", messages), console_(console), list_(console) {}

MainWindow::~MainWindow() {
    // The window goes while list_ and the other members still exist; the base destructor then
    // finds no window left.
    Destroy();
}

void MainWindow::OnCreated() {
    // The list is attached before Place, which later gives it its DPI through OnPlaced.
    list_.Attach(Control("超级列表框1"));
    // The custom size is stored as it is typed, so the store's rules for texts are its own.
    for (const char* name : {"编辑框3", "编辑框4"}) {
        Guard(name).SetRule(TypedTextRule::StoredSetting);
    }
}

void MainWindow::OnPlaced() {
    list_.Place(Dpi());
}

bool MainWindow::SetUp() {
    Effects effects = console_.SetUp();
    // Read before Apply takes the effects by move.
    const bool end = effects.endProgram;
    Apply(std::move(effects));
    return !end;
}

bool MainWindow::Checked(const char* name) const {
    // Only BST_CHECKED counts as on; an indeterminate box reads as off.
    return SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::OnCommand(const char* name, int code) {
    const auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
    if (code == BN_CLICKED) {
        if (is("按钮5")) {
            Apply(console_.Search(Text("编辑框2")));
        } else if (is("按钮6")) {
            Apply(console_.ShowAll());
        } else if (is("按钮_添加服务器")) {
            Apply(console_.AddServer());
        } else if (is("按钮_设置服务器")) {
            Apply(console_.ModifyServer());
        } else if (is("按钮_删除服务器")) {
            Apply(console_.DeleteServer());
        } else if (is("按钮7")) {
            Apply(console_.MoveUp());
        } else if (is("按钮8")) {
            Apply(console_.MoveDown());
        } else if (is("按钮2")) {
            Apply(console_.AddGroup(Text("编辑框1")));
        } else if (is("按钮3")) {
            Apply(console_.RenameGroup(Text("编辑框1")));
        } else if (is("按钮4")) {
            Apply(console_.DeleteGroup());
        } else if (is("按钮_连接服务器")) {
            Apply(console_.Connect());
        } else if (is("按钮_启动密码")) {
            Apply(console_.OpenStartupPasswordWindow());
        } else if (is("临时登陆")) {
            Apply(console_.TemporaryLogin(
                {Text("临时IP"), Text("临时端口"), Text("临时账号"), Text("临时密码")}));
        } else if (is("选择框_admin")) {
            // These settings go to the console without effects to apply.
            console_.SetAdmin(Checked(name));
        } else if (is("磁盘")) {
            console_.SetRedirectDisks(Checked(name));
        } else {
            for (int i = 0; i < 4; ++i) {
                // Auto radio buttons uncheck the others themselves; only the one that is now
                // checked sets the resolution.
                if (is(kResolutions[i]) && Checked(name)) {
                    console_.SetResolution(i + 1);
                }
            }
        }
    } else if (code == CBN_SELCHANGE && is("组合框1")) {
        // CB_GETCURSEL gives -1 when nothing is picked, and that is passed on as it is.
        Apply(console_.PickGroup(
            static_cast<int>(SendMessageW(Control("组合框1"), CB_GETCURSEL, 0, 0))));
    } else if (code == EN_CHANGE && is("编辑框3")) {
        // Comes only for text the guard accepted, and never for text set by SetText in
        // ShowSettings.
        Apply(console_.SetCustomWidth(Text(name)));
    } else if (code == EN_CHANGE && is("编辑框4")) {
        Apply(console_.SetCustomHeight(Text(name)));
    }
}

LRESULT MainWindow::OnNotify(const char* name, const NMHDR& header) {
    if (std::strcmp(name, "超级列表框1") == 0) {
        switch (header.code) {
            case LVN_GETDISPINFOW:
                // The list fills in the structure in place, hence the const_cast.
                list_.FillDisplayInfo(
                    *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
                break;
            case LVN_ITEMCHANGED: {
                const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
                // Changes made while the console's selection is shown, or that touch no state, are
                // not reported.
                if (showingSelection_ || (change.uChanged & LVIF_STATE) == 0) {
                    break;
                }
                // The XOR is non-zero only when the selected bit differs between old and new
                // state.
                if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                    ReportSelection();
                }
                // Posted: a click makes the row focused and selected in one change, and the
                // console reads the selection.
                if ((change.uNewState & LVIS_FOCUSED) != 0 &&
                    (change.uOldState & LVIS_FOCUSED) == 0) {
                    PostMessageW(Handle(), kFocusedRowChanged, 0, 0);
                }
                break;
            }
            case LVN_ODSTATECHANGED: {
                const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
                // An owner-data list reports a range of rows changing at once (Shift+click) with
                // this notification instead.
                if (!showingSelection_ &&
                    ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
                    ReportSelection();
                }
                break;
            }
            case NM_DBLCLK:
                // Double-clicking a row connects, as the connect button does.
                Apply(console_.Connect());
                break;
            default:
                break;
        }
    } else if (std::strcmp(name, "超级链接框1") == 0 &&
               (header.code == NM_CLICK || header.code == NM_RETURN)) {
        // A click on the link, or Enter on it, opens the readme.
        Apply(console_.OpenReadme());
    }
    return 0;
}

bool MainWindow::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
        case WM_PAINT:
            if (!shown_) {
                // The first pass of the monitor waits until the window is on the screen.
                shown_ = true;
                PostMessageW(Handle(), kWindowShown, 0, 0);
            }
            return false;  // the dialog paints itself
        case kWindowShown:
            Apply(console_.WindowShown());
            return true;
        case kDrainMessage:
            Apply(console_.Drain());
            return true;
        case kFocusedRowChanged:
            Apply(console_.FocusedRowChanged());
            return true;
        case WM_TIMER:
            if (w == kMonitorTimer) {
                // Only the monitor timer drives ticks; any other timer id is swallowed.
                Apply(console_.MonitorTick());
            }
            return true;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(w) != Control("超级列表框1")) {
                return false;
            }
            ShowListMenu(l);
            return true;
        case WM_QUERYENDSESSION:
            // The session may end; the save happens in WM_ENDSESSION.
            result = TRUE;
            return true;
        case WM_ENDSESSION:
            // The session ends without closing the window: save as a close does.
            if (w != 0 && !closed_) {
                closed_ = true;
                Apply(console_.Close());
            }
            return true;
        case WM_DESTROY:
            // Ends the message loop, and with it the program.
            PostQuitMessage(0);
            return true;
        default:
            return false;
    }
}

void MainWindow::OnCloseBox() {
    // The save runs once, even when a session end came first.
    if (!closed_) {
        closed_ = true;
        Apply(console_.Close());
    }
    End(0);
}

void MainWindow::Apply(Effects effects) {
    for (const Message& message : effects.messages) {
        // Checked before the box is shown, since showing it takes the activation.
        const bool active = GetActiveWindow() == Handle();
        const MessageAnswer answer = Messages().Show(message);
        if (active) {
            // The keys go on to the window: a box without an owner leaves none active on Wine.
            SetActiveWindow(Handle());
        }
        if (message.followUp != FollowUp::None) {
            // The answer's effects are applied in full before the rest of these effects.
            Apply(console_.Answer(message, answer));
        }
    }
    if (effects.rowsReset) {
        // Resetting the rows changes list states; the flag stops those changes from being reported
        // as the user's.
        showingSelection_ = true;
        list_.Reset();
        showingSelection_ = false;
    } else if (effects.rowsChanged) {
        list_.Refresh();
    }
    // Rows are reset or refreshed before selection and scrolling, so the rows they name exist.
    if (effects.selection) {
        ShowSelection(*effects.selection);
    }
    if (effects.scrollTo) {
        list_.ScrollTo(*effects.scrollTo);
    }
    // Present with false disables the button; absent leaves it as it is.
    if (effects.connectEnabled) {
        EnableWindow(Control("按钮_连接服务器"), *effects.connectEnabled);
    }
    if (effects.deleteEnabled) {
        EnableWindow(Control("按钮_删除服务器"), *effects.deleteEnabled);
    }
    if (effects.temporaryAddress) {
        SetText("临时IP", *effects.temporaryAddress);
    }
    if (effects.temporaryPort) {
        SetText("临时端口", *effects.temporaryPort);
    }
    if (effects.groupsChanged) {
        ShowGroups();
    }
    if (effects.groupName) {
        SetText("编辑框1", *effects.groupName);
    }
    if (effects.settings) {
        ShowSettings(*effects.settings);
    }
    if (effects.monitorPeriodMs) {
        if (*effects.monitorPeriodMs > 0) {
            // SetTimer with the same id replaces the period; zero or less stops the timer.
            SetTimer(Handle(), kMonitorTimer, static_cast<UINT>(*effects.monitorPeriodMs), nullptr);
        } else {
            KillTimer(Handle(), kMonitorTimer);
        }
    }
    // editor_ is set only while the editor runs, so only an effect that arrives during that time
    // can end it with code 1.
    if (effects.closeEditor && editor_) {
        editor_->End(1);
    }
    if (effects.closeStartupPasswordWindow && passwordWindow_) {
        passwordWindow_->End(1);
    }
    if (effects.openEditor) {
        // Blocks until the editor closes, then applies EditorClosed's effects.
        OpenEditor(*effects.openEditor);
    }
    if (effects.openStartupPasswordWindow) {
        OpenStartupPasswordWindow();
    }
    if (effects.clipboard) {
        PutOnClipboard(*effects.clipboard);
    }
    if (effects.openDocument && !OpenDocument(*effects.openDocument)) {
        // The console learns that neither the viewer nor Notepad opened the file.
        Apply(console_.DocumentNotOpened(*effects.openDocument));
    }
}

bool MainWindow::OpenDocument(const std::string& path) {
    const std::wstring file = Wide(path);
    // The viewer for the file's type; a value of 32 or less says it did not open. Windows has
    // none for a README.md as it comes, so Notepad, which every Windows has, shows it then.
    const auto opened = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
    return opened(
               ShellExecuteW(Handle(), nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) ||
           opened(ShellExecuteW(Handle(), nullptr, L"notepad.exe", (L"\"" + file + L"\"").c_str(),
                                nullptr, SW_SHOWNORMAL));
}

void MainWindow::PutOnClipboard(const std::string& utf8) {
    // Lines on the Windows clipboard end with CR LF.
    std::wstring text;
    for (const wchar_t c : Wide(utf8)) {
        if (c == L'\n') {
            // "a\nb" becomes "a\r\nb".
            text += L'\r';
        }
        text += c;
    }
    if (!OpenClipboard(Handle())) {
        return;
    }
    EmptyClipboard();
    // Counts the terminating null wide character.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);  // the clipboard took it only on success
        }
    }
    CloseClipboard();
}

void MainWindow::Press(const char* button) {
    // As a click: a disabled button does nothing. Not BM_CLICK, which also takes the focus.
    if (IsWindowEnabled(Control(button))) {
        OnCommand(button, BN_CLICKED);
    }
}

bool MainWindow::TakeKey(const MSG& message) {
    // Only plain key presses in the window's own controls are taken; with Alt or Shift held, or
    // anything else, false lets the message go its usual way.
    if (message.message != WM_KEYDOWN || Handle() == nullptr || !IsChild(Handle(), message.hwnd) ||
        GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0) {
        return false;
    }
    std::optional<Key> key;
    switch (message.wParam) {
        case VK_RETURN:
            key = Key::Enter;
            break;
        case VK_ESCAPE:
            key = Key::Escape;
            break;
        case VK_DELETE:
            key = Key::Delete;
            break;
        case VK_F2:
            key = Key::F2;
            break;
        case 'E':
            key = Key::LetterE;
            break;
        case 'F':
            key = Key::LetterF;
            break;
        case 'N':
            key = Key::LetterN;
            break;
        default:
            return false;
    }
    // The same key may mean different things in the list, the search box or anywhere else.
    const KeyPlace where = message.hwnd == Control("超级列表框1") ? KeyPlace::ServerList
                           : message.hwnd == Control("编辑框2")   ? KeyPlace::SearchBox
                                                                  : KeyPlace::Anywhere;
    // nullptr means no shortcut for this key, Ctrl state and place, and the key goes on unhandled.
    const Shortcut* shortcut = ShortcutFor(*key, GetKeyState(VK_CONTROL) < 0, where);
    if (shortcut == nullptr) {
        return false;
    }
    if (shortcut->press) {
        Press(shortcut->press);
    } else {
        // As Tab gives a box the focus: with its text selected.
        SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(shortcut->focus)),
                     TRUE);
    }
    return true;
}

void MainWindow::ShowListMenu(LPARAM at) {
    HWND list = Control("超级列表框1");
    POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // -1 in lParam means the menu came from the keyboard.
    if (at == -1) {
        // From the keyboard (the menu key, Shift+F10): at the focused row, or the list's corner.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
        where = {0, 0};
        if (focused >= 0 && SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                                         reinterpret_cast<LPARAM>(&row))) {
            where = {row.left, row.bottom};
        }
        ClientToScreen(list, &where);
    }
    HMENU menu = CreatePopupMenu();
    const std::vector<MenuItem>& items = ServerListMenu();
    for (size_t i = 0; i < items.size(); ++i) {
        // An item that presses a button is greyed while that button is disabled; an item without
        // one is always enabled.
        const bool enabled = items[i].press == nullptr || IsWindowEnabled(Control(items[i].press));
        // Ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
        // chosen.
        AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), i + 1,
                    Wide(items[i].caption).c_str());
    }
    const auto chosen =
        static_cast<size_t>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                           where.x, where.y, 0, Handle(), nullptr));
    DestroyMenu(menu);
    if (chosen == 0) {
        return;
    }
    const MenuItem& item = items[chosen - 1];
    if (item.press) {
        Press(item.press);
    } else {
        // The only kind of item without a button copies the selected rows' addresses.
        Apply(console_.CopyAddresses());
    }
}

void MainWindow::ShowSettings(const SettingsView& settings) {
    const auto check = [this](const char* name, bool on) {
        SendMessageW(Control(name), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    check("选择框_admin", settings.admin);
    for (int i = 0; i < 4; ++i) {
        // Resolution 1 to 4 checks one button; any other value leaves all four unchecked.
        check(kResolutions[i], i + 1 == settings.resolution);
    }
    // Set through the guards, so these texts count as accepted and raise no change to the console.
    SetText("编辑框3", settings.customWidth);
    SetText("编辑框4", settings.customHeight);
}

void MainWindow::ShowGroups() {
    HWND groups = Control("组合框1");
    // The combo box is rebuilt from scratch, then the console's current group is picked.
    SendMessageW(groups, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : console_.GroupNames()) {
        SendMessageW(groups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    }
    SendMessageW(groups, CB_SETCURSEL, static_cast<WPARAM>(console_.CurrentGroup()), 0);
}

void MainWindow::ShowSelection(const std::vector<int>& rows) {
    // list_.Select raises item-change notifications, which the flag keeps from being reported
    // back.
    showingSelection_ = true;
    list_.Select(rows);
    showingSelection_ = false;
}

void MainWindow::ReportSelection() {
    // Gives the console the list's whole selection, whichever notification caused the call.
    console_.SelectionChanged(list_.Selection());
}

void MainWindow::OpenEditor(const EditorForm& form) {
    // The editor lives on this frame for the length of its modal loop; editor_ lets Apply end it
    // meanwhile.
    ServerEditor editor(form, console_, *this, Messages());
    editor_ = &editor;
    editor.RunModal(Handle());
    editor_ = nullptr;
    Apply(console_.EditorClosed());
}

void MainWindow::OpenStartupPasswordWindow() {
    StartupPasswordWindow window(console_, *this, Messages());
    passwordWindow_ = &window;
    window.RunModal(Handle());
    // Unlike the editor, closing this window has no console call to follow it.
    passwordWindow_ = nullptr;
}

}  // namespace vardex
