// A client starter for tests: it records every plan and what is written to the clients, answers
// with the test's result, and starts nothing. told is where the console asked to hear what the
// clients do; a test tells it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ClientStarter.h"

namespace vardex::testing {

class FakeClientStarter : public ClientStarter {
public:
    ClientStartResult Start(const ClientProgram& program) override {
        programs.push_back(program);
        return result;
    }
    void OnClientEvent(ClientEventHandler handler) override { told = std::move(handler); }
    bool WriteToClient(uint64_t tag, std::string_view bytes) override {
        written.emplace_back(tag, std::string(bytes));
        return true;
    }

    std::vector<ClientProgram> programs;
    ClientStartResult result = [] {
        ClientStartResult started;
        started.started = true;
        started.clientName = "fake";
        return started;
    }();
    ClientEventHandler told;
    std::vector<std::pair<uint64_t, std::string>> written;  // to the clients' standard input
};

}  // namespace vardex::testing
