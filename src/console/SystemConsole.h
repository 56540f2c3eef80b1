// The console of the running program, on this system's own services: its prober, data
// protection, registry, client starter and instance marker, with the data where the data-folder
// rule puts it. Each window program makes one after the relay that wakes its window's thread.
#pragma once

#include <functional>
#include <memory>

#include "Console.h"
#include "platform/ClientStarter.h"
#include "platform/DataProtection.h"
#include "platform/InstanceMarker.h"
#include "platform/Prober.h"
#include "platform/Registry.h"

namespace vardex {

class SystemConsole {
public:
    explicit SystemConsole(std::function<void()> wake);
    SystemConsole(const SystemConsole&) = delete;
    SystemConsole& operator=(const SystemConsole&) = delete;

    Console& Get() { return *console_; }

private:
    std::unique_ptr<Prober> prober_;
    std::unique_ptr<DataProtection> protection_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<ClientStarter> clientStarter_;
    SystemInstanceMarker marker_;
    std::unique_ptr<Console> console_;  // last: it uses everything above until it is gone
};

}  // namespace vardex
