// The two windows of the startup password: the one that asks for it before the main window
// opens, and the one that sets, changes or clears it.
#pragma once

#include <functional>

#include "LayoutWindow.h"

namespace vardex {

class Console;
class MainWindow;

// The padlock and the 16-byte limit of every password box.
class PasswordWindow : public LayoutWindow {
public:
    using LayoutWindow::LayoutWindow;
    ~PasswordWindow() override;

protected:
    void OnCreated() override;
    void OnPlaced() override;

private:
    HICON padlock_ = nullptr;
};

// Asks for the startup password; accepted only when the console takes it. The cancel button and
// Esc end the program at once through endProgram; the close box just closes the window.
class AuthenticationWindow : public PasswordWindow {
public:
    AuthenticationWindow(Console& console, MessageBoxes& messages,
                         std::function<void()> endProgram);
    // True when the password was accepted.
    bool Run() { return RunModal(nullptr) == 1; }

protected:
    void OnCommand(const char* name, int code) override;
    void OnEscape() override { endProgram_(); }
    void OnCloseBox() override { End(0); }

private:
    void Check();

    Console& console_;
    std::function<void()> endProgram_;
};

// Hands both boxes to the console, which sets the password and closes the window, or says why
// not.
class StartupPasswordWindow : public PasswordWindow {
public:
    StartupPasswordWindow(Console& console, MainWindow& window, MessageBoxes& messages);

protected:
    void OnCommand(const char* name, int code) override;

private:
    Console& console_;
    MainWindow& window_;
};

}  // namespace vardex
