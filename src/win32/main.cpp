// The entry on Windows: decide where the data lives, read the store, pass the password gate, run
// the main window.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PasswordWindows.h"
#include "console/SystemConsole.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX classes{sizeof classes,
                                 ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&classes);
    vardex::SystemMessageBoxes messages;

    vardex::DrainRelay relay;  // outlives the console, whose wake it is
    vardex::SystemConsole system(relay.WakeFunction());
    vardex::Console& console = system.Get();

    if (console.PasswordRequired()) {
        // Cancel ends the program at once: nothing has been changed, so nothing is saved.
        vardex::AuthenticationWindow gate(console, messages, [] { std::exit(0); });
        if (!gate.Run()) {
            return 0;
        }
    }

    vardex::MainWindow window(console, messages);
    if (!window.Create()) {
        return 1;
    }
    relay.Serve(window.Handle());
    if (!window.SetUp()) {
        relay.Serve(nullptr);
        return 0;
    }
    ShowWindow(window.Handle(), show);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND main = window.Handle();
        if (main != nullptr && window.TakeKey(message)) {
            continue;
        }
        if (main == nullptr || !IsDialogMessageW(main, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    relay.Serve(nullptr);
    return 0;
}
