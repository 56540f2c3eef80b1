// The system's client starter behind its interface.
#include "ClientStarter.h"

#include <utility>

namespace vardex {
namespace {

// Holds the protection by reference, so it must outlive this starter, and hands it with the
// current failure handler to each start.
class SystemClientStarter : public ClientStarter {
public:
    explicit SystemClientStarter(DataProtection& protection) : protection_(protection) {}
    ClientStartResult Start(std::string_view commandLine) override {
        return StartClient(commandLine, protection_, failed_);
    }
    // A later handler replaces the earlier one; each start uses whichever is set when it runs.
    void OnClientFailure(ClientFailureHandler handler) override { failed_ = std::move(handler); }

private:
    DataProtection& protection_;
    ClientFailureHandler failed_;
};

}  // namespace

// A system protection is made for this one start and released when the call returns.
ClientStartResult StartClient(std::string_view commandLine) {
    const std::unique_ptr<DataProtection> protection = MakeSystemDataProtection();
    return StartClient(commandLine, *protection);
}

std::unique_ptr<ClientStarter> MakeSystemClientStarter(DataProtection& protection) {
    return std::make_unique<SystemClientStarter>(protection);
}

}  // namespace vardex
