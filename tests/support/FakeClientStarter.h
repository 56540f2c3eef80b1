// A client starter for tests: it records every command line, runs the test's own check while
// the client is being started, and starts nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ClientStarter.h"

namespace vardex::testing {

class FakeClientStarter : public ClientStarter {
public:
    ClientStartResult Start(std::string_view commandLine) override {
        commandLines.emplace_back(commandLine);
        if (duringStart) {
            duringStart();
        }
        ClientStartResult result;
        result.started = true;
        result.clientName = "fake";
        return result;
    }

    std::vector<std::string> commandLines;
    std::function<void()> duringStart;
};

}  // namespace vardex::testing
