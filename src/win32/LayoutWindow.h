// A window made from its layout table: a dialog box without controls of its own, so that the
// system gives it Tab, Enter and Esc, whose controls are made from the table at the monitor's
// DPI (client-area pixels scaled by DPI / 96) and placed again when the DPI changes. Every
// control keeps its name from the table; text boxes are guarded by an InputGuard.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "InputGuard.h"
#include "console/WindowLayout.h"

namespace vardex {

class MessageBoxes;

class LayoutWindow {
public:
    // logName names the window in the control log.
    LayoutWindow(const WindowLayout& layout, const char* logName, MessageBoxes& messages);
    virtual ~LayoutWindow();
    LayoutWindow(const LayoutWindow&) = delete;
    LayoutWindow& operator=(const LayoutWindow&) = delete;

    // Runs the window modally over owner (nullptr: none, the window has a taskbar button of
    // its own); returns the code given to End.
    INT_PTR RunModal(HWND owner);
    // Makes the window, hidden, at 50,50 (the main window); it can be resized and maximised,
    // never below its layout's size, and its layout arranges the controls in the larger area.
    bool Create();
    // Closes the window; a modal one returns code from RunModal.
    void End(INT_PTR code);
    // Destroys a window made by Create, telling this object nothing more.
    void Destroy();

    HWND Handle() const { return window_; }
    // The control named so in the layout table; nullptr when there is none.
    HWND Control(const char* name) const;
    InputGuard& Guard(const char* name) const;
    // A text box's text (UTF-8), or a control's caption.
    std::string Text(const char* name) const;
    void SetText(const char* name, std::string_view utf8);
    // Enter clicks this button wherever the focus is, unless it is on another button.
    void SetDefaultButton(const char* name);
    int Dpi() const { return dpi_; }
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    MessageBoxes& Messages() const { return messages_; }

protected:
    // The controls are made; the window is not shown yet.
    virtual void OnCreated() {}
    // The controls are placed and have their fonts (after creation and at every DPI change).
    virtual void OnPlaced() {}
    // A control's WM_COMMAND notification. A text box reports EN_CHANGE only for a text its
    // guard accepted.
    virtual void OnCommand(const char* /*name*/, int /*code*/) {}
    virtual LRESULT OnNotify(const char* /*name*/, const NMHDR& /*header*/) { return 0; }
    // Any other message; true when handled, with its result.
    virtual bool OnMessage(UINT /*message*/, WPARAM /*w*/, LPARAM /*l*/, LRESULT& /*result*/) {
        return false;
    }
    // Esc; Enter when there is no default button.
    virtual void OnEscape() { End(0); }
    virtual void OnEnter() {}
    // The close box (or Alt+F4).
    virtual void OnCloseBox() { OnEscape(); }

private:
    struct Made {
        const ControlLayout* control;
        int id;
        HWND handle;
        std::unique_ptr<InputGuard> guard;
    };

    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    INT_PTR Handle(UINT message, WPARAM w, LPARAM l);
    void MakeControls();
    // Font, size and place for the DPI (suggested: the place the system gives for a new one).
    void Place(const RECT* suggested);
    // The controls' places in the client area as it is now.
    void Arrange();
    // The outer size of the layout's client area at the DPI.
    SIZE SmallestSize() const;
    const Made* Find(const char* name) const;
    const Made* FindId(int id) const;

    const WindowLayout& layout_;
    const char* logName_;
    MessageBoxes& messages_;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    bool modal_ = false;
    int dpi_ = 96;
    HFONT font_ = nullptr;
    std::vector<Made> controls_;
};

}  // namespace vardex
