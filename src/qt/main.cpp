// The entry on Linux: decide where the data lives, read the store, pass the password gate, run
// the main window.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PasswordWindows.h"
#include "QtChinese.h"
#include "WindowBuilder.h"
#include "console/ProgramArguments.h"
#include "console/SystemConsole.h"
#include "platform/TerminationRequest.h"

int main(int argc, char** argv) {
    if (const auto answer = vardex::AnswerToArguments(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // The program reads no other argument, so Qt does not get them either: its own options
    // would change the program's look or the display it runs on.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setWindowIcon(vardex::ProgramIcon());
    vardex::InstallQtChinese();
    vardex::QtMessageBoxes messages;

    vardex::DrainRelay relay;  // outlives the console, whose wake it is
    vardex::SystemConsole system(relay.WakeFunction());
    vardex::Console& console = system.Get();

    if (console.PasswordRequired()) {
        // Cancel ends the program at once: nothing has been changed, so nothing is saved.
        vardex::AuthenticationWindow gate(console, messages, [] { std::exit(0); });
        if (gate.exec() != QDialog::Accepted) {
            return 0;
        }
    }

    vardex::MainWindow window(console, messages);
    relay.Serve(&window);
    if (!window.SetUp()) {
        relay.Serve(nullptr);
        return 0;
    }
    window.show();

    const int requests = vardex::WatchTerminationRequests();
    if (requests >= 0) {
        auto* notifier = new QSocketNotifier(requests, QSocketNotifier::Read, &app);
        // Open editors and messages are closed first, then the main window, which saves.
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [] { QApplication::closeAllWindows(); });
    }
    app.exec();
    relay.Serve(nullptr);
    return 0;
}
