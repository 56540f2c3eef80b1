#include "PasswordWindows.h"

#include <cstring>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Padlock.h"
#include "console/Console.h"

namespace vardex {

PasswordWindow::~PasswordWindow() {
    if (padlock_ != nullptr) {
        DestroyIcon(padlock_);
    }
}

void PasswordWindow::OnCreated() {
    for (const char* name : {"编辑框1", "编辑框2"}) {
        if (Control(name) != nullptr) {
            Guard(name).LimitToPasswordBox();
        }
    }
    SetDefaultButton("按钮1");
}

void PasswordWindow::OnPlaced() {
    HICON old = padlock_;
    padlock_ = MakePadlockIcon(Scale(32));
    SendMessageW(Control("图片框1"), STM_SETICON, reinterpret_cast<WPARAM>(padlock_), 0);
    if (old != nullptr) {
        DestroyIcon(old);
    }
}

AuthenticationWindow::AuthenticationWindow(Console& console, MessageBoxes& messages,
                                           std::function<void()> endProgram)
    : PasswordWindow(AuthenticationWindowLayout(), "AuthenticationWindow", messages),
      console_(console),
      endProgram_(std::move(endProgram)) {}

void AuthenticationWindow::OnCommand(const char* name, int code) {
    if (code != BN_CLICKED) {
        return;
    }
    if (std::strcmp(name, "按钮1") == 0) {
        Check();
    } else if (std::strcmp(name, "按钮2") == 0) {
        endProgram_();
    }
}

void AuthenticationWindow::Check() {
    const Effects effects = console_.CheckStartupPassword(Text("编辑框1"));
    for (const Message& message : effects.messages) {
        Messages().Show(message);
    }
    if (effects.clearPasswordInput) {
        SetText("编辑框1", "");
    }
    if (effects.passwordAccepted) {
        End(1);
    }
}

StartupPasswordWindow::StartupPasswordWindow(Console& console, MainWindow& window,
                                             MessageBoxes& messages)
    : PasswordWindow(StartupPasswordWindowLayout(), "StartupPasswordWindow", messages),
      console_(console),
      window_(window) {}

void StartupPasswordWindow::OnCommand(const char* name, int code) {
    if (code != BN_CLICKED) {
        return;
    }
    if (std::strcmp(name, "按钮1") == 0) {
        window_.Apply(console_.SetStartupPassword(Text("编辑框1"), Text("编辑框2")));
    } else if (std::strcmp(name, "按钮2") == 0) {
        End(0);
    }
}

}  // namespace vardex
