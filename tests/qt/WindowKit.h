// The Qt main window over a console of the test's own (see ConsoleTestKit.h), with message boxes
// that answer at once, and what other threads finish brought to the window as in the program.
#pragma once

#include <memory>

#include "ConsoleTestKit.h"
#include "FakeMessageBoxes.h"
#include "qt/MainWindow.h"

namespace vardex::testing {

class WindowKit : public ConsoleKit {
public:
    ~WindowKit() {
        Close();
        console.reset();  // before the relay its wake goes through
    }

    // Reads the store as at start, makes the window and runs its set-up.
    MainWindow& Open() {
        ConsoleServices services = Services();
        services.wake = relay.WakeFunction();
        console = std::make_unique<Console>(programFolder, dir.path(), services);
        window = std::make_unique<MainWindow>(*console, messages);
        relay.Serve(window.get());
        if (!window->SetUp()) {
            qFatal("the window's set-up refused to run");
        }
        return *window;
    }
    // Closes the window as the user would, then destroys it.
    void Close() {
        if (window) {
            window->close();
            relay.Serve(nullptr);
            window.reset();
        }
    }

    DrainRelay relay;
    FakeMessageBoxes messages;
    std::unique_ptr<MainWindow> window;
};

}  // namespace vardex::testing
