/*
 * Builds a dialog box at run time from a WindowLayout. An empty in-memory template goes to
 * DialogBoxIndirectParamW or CreateDialogIndirectParamW, and Procedure ties the window to its
 * LayoutWindow through DWLP_USER at WM_INITDIALOG. Handle then makes one child per layout entry,
 * with ids counted up from 1000, so an id leads straight back to its entry in controls_. Place
 * sets the font, size and icons for the window's DPI, and Arrange turns the layout's 96-DPI places
 * into scaled pixels whenever the client area changes. After a show, resize or DPI change, a
 * posted message writes the places to the control log, and subclasses hook in through the virtual
 * On* calls.
 */
#include "LayoutWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "ControlLog.h"
#include "ResourceIds.h"
#include "WideText.h"

namespace vardex {
namespace {

// Posted when a window is shown or placed anew: it is on the screen by the time it arrives.
constexpr UINT kLogPlaces = WM_APP + 0x100;
// The id minus this is the control's index in controls_ and in the layout table; ids stay clear of
// IDOK and IDCANCEL.
constexpr int kFirstControlId = 1000;
// In 96-DPI pixels, added to a drop-down list's height for its open list.
constexpr int kDropDownHeight = 200;

// A DLGTEMPLATE followed by zero words for no menu, the standard dialog class and an empty title.
// Value-initialised, it has no controls (cdit 0) and is aligned as the system requires.
struct alignas(4) EmptyTemplate {
    DLGTEMPLATE header;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

struct Style {
    DWORD style;
    DWORD exStyle;
};

// WS_GROUP marks where a run of radio buttons starts, so arrow keys move only within one run.
Style ControlStyle(const ControlLayout& control, bool startsGroup) {
    const DWORD child = WS_CHILD | WS_VISIBLE | (startsGroup ? WS_GROUP : 0);
    switch (control.kind) {
        case ControlKind::GroupBox:
            return {child | BS_GROUPBOX, 0};
        case ControlKind::Button:
            // A caption with a line break gets a button that wraps its text.
            return {child | WS_TABSTOP | BS_PUSHBUTTON |
                        (std::strchr(control.caption, '\n') ? BS_MULTILINE : 0),
                    0};
        case ControlKind::Edit:
            return {child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::PasswordEdit:
            return {child | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
        case ControlKind::MultiLineEdit:
            // ES_WANTRETURN makes Enter break a line in the box instead of pressing the default
            // button.
            return {child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Label:
            return {child | SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::RadioButton:
            return {child | WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
        case ControlKind::CheckBox:
            return {child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::DropDownList:
            // Only picks from the list: the user cannot type into it.
            return {child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case ControlKind::ServerList:
            // The window owns the state pictures, which it makes anew for another DPI.
            return {child | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS |
                        LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Link:
            return {child | WS_TABSTOP, 0};
        case ControlKind::Picture:
            return {child | SS_ICON | SS_CENTERIMAGE, 0};
    }
    // Reached only by a kind not listed above: a plain child window.
    return {child, 0};
}

const wchar_t* ControlClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::PasswordEdit:
        case ControlKind::MultiLineEdit:
            return WC_EDITW;
        case ControlKind::Label:
        case ControlKind::Picture:
            return WC_STATICW;
        case ControlKind::DropDownList:
            return WC_COMBOBOXW;
        case ControlKind::ServerList:
            return WC_LISTVIEWW;
        case ControlKind::Link:
            return WC_LINK;
        // GroupBox, Button, RadioButton and CheckBox all come here, since the button class draws
        // all of them.
        default:
            return WC_BUTTONW;
    }
}

// These kinds are the ones given an InputGuard.
bool IsTextBox(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::PasswordEdit ||
           kind == ControlKind::MultiLineEdit;
}

}  // namespace

LayoutWindow::LayoutWindow(const WindowLayout& layout, const char* logName, MessageBoxes& messages)
    : layout_(layout), logName_(logName), messages_(messages) {}

LayoutWindow::~LayoutWindow() {
    // Destroy clears DWLP_USER first, so no message reaches this object while it is being torn
    // down. The font is deleted only after its controls are gone.
    Destroy();
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

INT_PTR LayoutWindow::RunModal(HWND owner) {
    // RunModal blocks until End calls EndDialog. window_ is cleared afterwards because the dialog
    // no longer exists.
    modal_ = true;
    owner_ = owner;
    EmptyTemplate t{};
    t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // An unowned modal window gets a taskbar button of its own.
    t.header.dwExtendedStyle = owner == nullptr ? WS_EX_APPWINDOW : 0;
    const INT_PTR code = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &t.header, owner,
                                                 Procedure, reinterpret_cast<LPARAM>(this));
    window_ = nullptr;
    return code;
}

bool LayoutWindow::Create() {
    EmptyTemplate t{};
    t.header.style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    t.header.dwExtendedStyle = WS_EX_APPWINDOW;
    // Returns at once. The template has no WS_VISIBLE, so the window stays hidden until it is
    // shown.
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.header, nullptr, Procedure,
                                      reinterpret_cast<LPARAM>(this)) != nullptr;
}

void LayoutWindow::Destroy() {
    // A modal window is ended only through End and EndDialog, never by DestroyWindow.
    if (window_ != nullptr && !modal_) {
        // What the window is told on its way out no longer reaches this object.
        SetWindowLongPtrW(window_, DWLP_USER, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

void LayoutWindow::End(INT_PTR code) {
    if (window_ == nullptr) {
        return;
    }
    // "closed" is logged before the window goes, once for each End on a live window.
    LogClosed(logName_);
    if (modal_) {
        EndDialog(window_, code);
    } else {
        // window_ is cleared first, so a second End does nothing. Unlike Destroy, DWLP_USER stays
        // set here, so WM_DESTROY still reaches OnMessage.
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
}

// A linear strcmp search; the first entry with the name wins, and nullptr comes back when none
// matches.
const LayoutWindow::Made* LayoutWindow::Find(const char* name) const {
    for (const Made& made : controls_) {
        if (std::strcmp(made.control->name, name) == 0) {
            return &made;
        }
    }
    return nullptr;
}

const LayoutWindow::Made* LayoutWindow::FindId(int id) const {
    // Example: id 1003 gives index 3, while IDOK (1) gives a negative index and so nullptr.
    const int index = id - kFirstControlId;
    return index >= 0 && index < static_cast<int>(controls_.size())
               ? &controls_[static_cast<size_t>(index)]
               : nullptr;
}

HWND LayoutWindow::Control(const char* name) const {
    const Made* made = Find(name);
    return made != nullptr ? made->handle : nullptr;
}

InputGuard& LayoutWindow::Guard(const char* name) const {
    // The name must belong to a text box, because the result of Find is dereferenced as it is.
    return *Find(name)->guard;
}

std::string LayoutWindow::Text(const char* name) const {
    const Made* made = Find(name);
    // A text box is read through its guard so that CR LF comes back as "\n".
    if (made->guard) {
        return made->guard->Text();
    }
    return Utf8(WindowText(made->handle));
}

void LayoutWindow::SetText(const char* name, std::string_view utf8) {
    const Made* made = Find(name);
    if (made->guard) {
        // While the guard sets the text, its Changed returns false, so the EN_CHANGE this raises
        // never reaches OnCommand.
        made->guard->SetText(utf8);
    } else {
        SetWindowTextW(made->handle, Wide(utf8).c_str());
    }
}

void LayoutWindow::SetDefaultButton(const char* name) {
    // DM_SETDEFID takes the control's id, not its handle.
    SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(Find(name)->id), 0);
}

void LayoutWindow::MakeControls() {
    controls_.reserve(layout_.controls.size());
    // Starting from a non-radio kind makes the first control begin a group. Every non-radio
    // control also begins one, which ends any run of radio buttons before it. Example: Label,
    // Radio, Radio, Edit gives WS_GROUP to the Label, the first Radio and the Edit.
    ControlKind previous = ControlKind::GroupBox;
    for (const ControlLayout& control : layout_.controls) {
        // Made in table order, so the id is always 1000 plus the index.
        const int id = kFirstControlId + static_cast<int>(controls_.size());
        const bool startsGroup =
            control.kind != ControlKind::RadioButton || previous != ControlKind::RadioButton;
        previous = control.kind;
        const Style style = ControlStyle(control, startsGroup);
        std::wstring caption = Wide(control.caption);
        if (control.kind == ControlKind::Link) {
            // A SysLink control shows as a link only what lies inside <a> tags; the wrap makes the
            // whole caption the link.
            caption = L"<a>" + caption + L"</a>";
        }
        // Made at zero size; Place and Arrange give every control its size and place afterwards.
        HWND handle =
            CreateWindowExW(style.exStyle, ControlClass(control.kind), caption.c_str(), style.style,
                            0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
        // control points into the layout table, which this class only reads.
        Made made{&control, id, handle, nullptr};
        if (IsTextBox(control.kind)) {
            // The guard takes the box's caption as its first accepted text and lifts the box's
            // length limit.
            made.guard = std::make_unique<InputGuard>(handle, messages_);
            if (control.kind == ControlKind::PasswordEdit) {
                SendMessageW(handle, EM_SETPASSWORDCHAR, L'*', 0);
            }
        }
        controls_.push_back(std::move(made));
    }
}

void LayoutWindow::Place(const RECT* suggested) {
    // Each window takes the DPI of the monitor it is on, not the system's.
    dpi_ = static_cast<int>(GetDpiForWindow(window_));
    HFONT old = font_;
    // A negative height asks for a character height: 12 at 96 DPI, 18 at 144.
    font_ = CreateFontW(-Scale(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");
    for (const Made& made : controls_) {
        SendMessageW(made.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    // The old font is deleted only after every control has been given the new one.
    if (old != nullptr) {
        DeleteObject(old);
    }

    const SIZE smallest = SmallestSize();
    int width = smallest.cx;
    int height = smallest.cy;
    // The place of a modeless window when no DPI change suggests another.
    POINT at{50, 50};
    if (suggested != nullptr) {
        // A new DPI: the system suggests the place and a size scaled from the window's own.
        at = {suggested->left, suggested->top};
        // The suggestion is never allowed to shrink the window below its layout's size.
        width = std::max<int>(width, suggested->right - suggested->left);
        height = std::max<int>(height, suggested->bottom - suggested->top);
    } else if (modal_) {
        // Centred over the owner, or on the screen, and kept on the screen.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_ : window_, MONITOR_DEFAULTTOPRIMARY),
                        &monitor);
        RECT over = monitor.rcWork;
        if (owner_ != nullptr) {
            GetWindowRect(owner_, &over);
        }
        // Example: an owner 0..1000 wide and a window 400 wide give x = 300.
        at = {over.left + (over.right - over.left - width) / 2,
              over.top + (over.bottom - over.top - height) / 2};
        // When the window is wider than the work area, max wins, and the left edge stays on the
        // screen.
        at.x = std::max(monitor.rcWork.left, std::min(at.x, monitor.rcWork.right - width));
        at.y = std::max(monitor.rcWork.top, std::min(at.y, monitor.rcWork.bottom - height));
    }
    SetWindowPos(window_, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The size may be the one the window had: then no WM_SIZE arranges the controls.
    Arrange();

    for (const int size : {ICON_BIG, ICON_SMALL}) {
        const int metric = size == ICON_BIG ? SM_CXICON : SM_CXSMICON;
        // Icon sizes follow the window's DPI: 32 at 96 DPI gives 48 at 144.
        const int pixels = GetSystemMetricsForDpi(metric, static_cast<UINT>(dpi_));
        // Shared: the system keeps one copy of each size and frees it.
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VARDEX_ICON),
                                 IMAGE_ICON, pixels, pixels, LR_SHARED);
        SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(size),
                     reinterpret_cast<LPARAM>(icon));
    }
    // By now the controls have their fonts, sizes and places.
    OnPlaced();
}

SIZE LayoutWindow::SmallestSize() const {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    // The layout's client size at 96 DPI is scaled, then grown by the frame and caption for this
    // style and DPI (FALSE: no menu).
    RECT outer{0, 0, Scale(layout_.ClientWidth()), Scale(layout_.ClientHeight())};
    AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi_));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void LayoutWindow::Arrange() {
    RECT client{};
    GetClientRect(window_, &client);
    // A width of 0 also covers a window whose client area has not been sized yet.
    if (controls_.empty() || client.right == 0) {
        return;  // not made yet, or minimised
    }
    const std::vector<Rect> places =
        layout_.Arrange(MulDiv(client.right, 96, dpi_), MulDiv(client.bottom, 96, dpi_));
    // Deferred moves put every control in place in one step rather than one at a time.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(controls_.size()));
    for (size_t i = 0; i < controls_.size(); ++i) {
        const ControlLayout& control = *controls_[i].control;
        // places has one entry per layout control, in table order, so i indexes both lists.
        Rect place = places[i];
        // Places are relative to the group box a control sits in, as that box is arranged.
        for (const char* parent = control.parent; *parent != '\0';) {
            const ControlLayout* box = layout_.Find(parent);
            const Rect& boxPlace = places[static_cast<size_t>(box - layout_.controls.data())];
            place.x += boxPlace.x;
            place.y += boxPlace.y;
            parent = box->parent;
        }
        // A drop-down list's window also holds its list while it is open; the closed box is as
        // high as the system makes it for the font.
        const bool dropDown = control.kind == ControlKind::DropDownList;
        // Offsets are summed in 96-DPI units and scaled once at the end.
        moves = DeferWindowPos(moves, controls_[i].handle, nullptr, Scale(place.x), Scale(place.y),
                               Scale(place.width),
                               Scale(place.height) + (dropDown ? Scale(kDropDownHeight) : 0),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(moves);
    // Group boxes draw only their frames: what showed through them before the move would stay.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

INT_PTR CALLBACK LayoutWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // lParam of WM_INITDIALOG carries this. Messages before it find DWLP_USER still 0 and get
    // FALSE.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<LayoutWindow*>(l);
        SetWindowLongPtrW(window, DWLP_USER, l);
        self->window_ = window;
    }
    auto* self = reinterpret_cast<LayoutWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    // FALSE leaves the message to the system's dialog handling.
    return self != nullptr ? self->Handle(message, w, l) : FALSE;
}

INT_PTR LayoutWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowTextW(window_, Wide(layout_.title).c_str());
            MakeControls();
            OnCreated();
            Place(nullptr);
            return TRUE;  // the focus goes to the first control that takes it
        case WM_SHOWWINDOW:
            if (w) {
                // Posted rather than logged now, because the window is not on the screen yet while
                // WM_SHOWWINDOW is handled.
                PostMessageW(window_, kLogPlaces, 0, 0);
            }
            return FALSE;
        case WM_SIZE:
            if (w != SIZE_MINIMIZED) {
                Arrange();
                PostMessageW(window_, kLogPlaces, 0, 0);
            }
            return FALSE;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            const SIZE smallest = SmallestSize();
            // The user cannot drag the window smaller than its layout needs.
            limits->ptMinTrackSize = {smallest.cx, smallest.cy};
            return TRUE;
        }
        case WM_DPICHANGED:
            // For WM_DPICHANGED, lParam is the system's suggested new rect.
            Place(reinterpret_cast<const RECT*>(l));
            PostMessageW(window_, kLogPlaces, 0, 0);
            return TRUE;
        case kLogPlaces: {
            if (!IsWindowVisible(window_)) {
                return TRUE;  // placed while hidden: it is logged as it is shown
            }
            std::vector<std::pair<std::string, HWND>> places;
            for (const Made& made : controls_) {
                places.emplace_back(made.control->name, made.handle);
            }
            LogPlaces(logName_, window_, places);
            return TRUE;
        }
        case WM_CLOSE:
            OnCloseBox();
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(w);
            const int code = HIWORD(w);
            // Menu and accelerator commands have lParam 0. Enter or Esc with no matching control
            // give IDOK or IDCANCEL, which no control id can equal.
            const Made* made = l != 0 ? FindId(id) : nullptr;
            if (made == nullptr) {
                if (id == IDCANCEL) {
                    OnEscape();
                } else if (id == IDOK) {
                    OnEnter();
                }
                return TRUE;
            }
            // A refused edit has already put the box back and ends here, unseen by OnCommand.
            if (code == EN_CHANGE && made->guard && !made->guard->Changed()) {
                return TRUE;
            }
            OnCommand(made->control->name, code);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            const Made* made = FindId(static_cast<int>(header->idFrom));
            // Both id and handle must match, so a notification from some other window that carries
            // a control's id is passed on.
            if (made == nullptr || made->handle != header->hwndFrom) {
                return FALSE;
            }
            // A dialog procedure gives a message's result through DWLP_MSGRESULT and returns TRUE.
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, OnNotify(made->control->name, *header));
            return TRUE;
        }
        default: {
            LRESULT result = 0;
            if (OnMessage(message, w, l, result)) {
                SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
                return TRUE;
            }
            return FALSE;
        }
    }
}

}  // namespace vardex
