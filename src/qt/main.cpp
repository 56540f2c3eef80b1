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
#include "console/Console.h"
#include "console/DataFolder.h"
#include "console/ProgramArguments.h"
#include "platform/ClientStarter.h"
#include "platform/DataProtection.h"
#include "platform/InstanceMarker.h"
#include "platform/Prober.h"
#include "platform/Registry.h"
#include "platform/RunDirectory.h"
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

    const std::string programFolder = vardex::RunDirectory();
    const auto prober = vardex::MakeSystemProber();
    const auto protection = vardex::MakeSystemDataProtection();
    const auto registry = vardex::MakeSystemRegistry();
    const auto clientStarter = vardex::MakeSystemClientStarter();
    vardex::SystemInstanceMarker marker;
    vardex::DrainRelay relay;  // outlives the console, whose wake it is

    vardex::ConsoleServices services;
    services.prober = prober.get();
    services.clientStarter = clientStarter.get();
    services.protection = protection.get();
    services.registry = registry.get();
    services.instanceMarker = &marker;
    services.wake = relay.WakeFunction();
    vardex::Console console(
        programFolder, vardex::ChooseDataFolder(programFolder, vardex::UserDataFolder()), services);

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
