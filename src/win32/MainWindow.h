// The server console's window on Windows: the controls of the main window's layout, each turned
// into a console command, and the console's effects turned into controls and message boxes.
#pragma once

#include <atomic>
#include <functional>

#include "LayoutWindow.h"
#include "ServerListView.h"
#include "console/Console.h"

namespace vardex {

class ServerEditor;
class StartupPasswordWindow;

class MainWindow : public LayoutWindow {
public:
    MainWindow(Console& console, MessageBoxes& messages);
    ~MainWindow() override;

    // Shows what a command gave: messages first (answering a question runs its follow-up), then
    // the rest; an editor or window it opens runs modally.
    void Apply(Effects effects);

    // The console's set-up; false when this copy must end at once.
    bool SetUp();

    // The window's keys, before the dialog's own handling: true when the key was one of them.
    bool TakeKey(const MSG& message);

    // Posted to the window: the console has finished work on other threads.
    static constexpr UINT kDrainMessage = WM_APP + 1;

protected:
    void OnCreated() override;
    void OnPlaced() override;
    void OnCommand(const char* name, int code) override;
    LRESULT OnNotify(const char* name, const NMHDR& header) override;
    bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
    void OnEscape() override {}
    void OnCloseBox() override;

private:
    void ShowSettings(const SettingsView& settings);
    void ShowGroups();
    void ShowSelection(const std::vector<int>& rows);
    void ReportSelection();
    void OpenEditor(const EditorForm& form);
    void OpenStartupPasswordWindow();
    void Press(const char* button);
    void PutOnClipboard(const std::string& utf8);
    bool OpenDocument(const std::string& path);
    // at: where the menu was asked for, in screen coordinates; -1 from the keyboard.
    void ShowListMenu(LPARAM at);
    bool Checked(const char* name) const;

    Console& console_;
    ServerListView list_;
    bool shown_ = false;
    bool closed_ = false;
    bool showingSelection_ = false;
    ServerEditor* editor_ = nullptr;
    StartupPasswordWindow* passwordWindow_ = nullptr;
};

// Brings what other threads have finished to the window's thread. It outlives the console whose
// wake it is, while the window it serves comes and goes.
class DrainRelay {
public:
    // For ConsoleServices::wake: callable from any thread.
    std::function<void()> WakeFunction() {
        return [this] {
            if (HWND window = window_.load()) {
                PostMessageW(window, MainWindow::kDrainMessage, 0, 0);
            }
        };
    }
    // The window's thread; nullptr when the window is gone.
    void Serve(HWND window) { window_ = window; }

private:
    std::atomic<HWND> window_{nullptr};
};

}  // namespace vardex
