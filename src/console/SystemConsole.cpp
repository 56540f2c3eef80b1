#include "SystemConsole.h"

#include <string>
#include <utility>

#include "DataFolder.h"
#include "platform/RunDirectory.h"

namespace vardex {

// Builds the system's services and lends their raw pointers to a Console. The services live in
// members declared before console_, so the console is destroyed before any of them.
SystemConsole::SystemConsole(std::function<void()> wake)
    : prober_(MakeSystemProber()),
      protection_(MakeSystemDataProtection()),
      registry_(MakeSystemRegistry()),
      clientStarter_(MakeSystemClientStarter()) {
    ConsoleServices services;
    services.prober = prober_.get();
    services.clientStarter = clientStarter_.get();
    services.protection = protection_.get();
    services.registry = registry_.get();
    services.instanceMarker = &marker_;
    services.wake = std::move(wake);
    // The data folder is chosen between the program's own folder and the user's data folder.
    const std::string programFolder = RunDirectory();
    console_ = std::make_unique<Console>(
        programFolder, ChooseDataFolder(programFolder, UserDataFolder()), std::move(services));
}

}  // namespace vardex
