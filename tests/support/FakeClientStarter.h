// A client starter for tests: it records every plan, answers with the test's result, and starts
// nothing. failed is what the console asked to be told of clients that fail later.
#pragma once

#include <vector>

#include "platform/ClientStarter.h"

namespace vardex::testing {

class FakeClientStarter : public ClientStarter {
public:
    ClientStartResult Start(const ClientProgram& program) override {
        programs.push_back(program);
        return result;
    }
    void OnClientFailure(ClientFailureHandler handler) override { failed = std::move(handler); }

    std::vector<ClientProgram> programs;
    ClientStartResult result = [] {
        ClientStartResult started;
        started.started = true;
        started.clientName = "fake";
        return started;
    }();
    ClientFailureHandler failed;
};

}  // namespace vardex::testing
