// From a server's fields to a running remote desktop client: the connection file in the private
// temporary folder, the client's device value, the command line and the start. Whatever stops
// a launch is told to the user.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <string>

#include "launch/ClientOptions.h"
#include "launch/ConnectionFile.h"
#include "platform/ClientStarter.h"

namespace vardex {

class DataProtection;
class MessageBoxes;
class Registry;

struct LaunchRequest {
    ConnectionFields fields;
    std::string fileName;  // GBK: a remark or an address, made safe before use
    LaunchOptions options;
};

class SessionLauncher {
public:
    SessionLauncher(DataProtection& protection, Registry& registry, ClientStarter& starter,
                    MessageBoxes& messages);

    // True when the client was started.
    bool Launch(const LaunchRequest& request);

private:
    void Refuse(const QString& text);

    DataProtection& protection_;
    Registry& registry_;
    ClientStarter& starter_;
    MessageBoxes& messages_;
};

// Takes the failures that the client starter tells on its own threads to the GUI thread of
// receiver, and shows them there; once detached, or with receiver gone, they are dropped.
class ClientFailureRelay {
public:
    ClientFailureRelay(QObject& receiver, std::function<void(const ClientFailure&)> show);
    void Post(const ClientFailure& failure);  // any thread
    void Detach();                            // the GUI thread, before receiver goes

private:
    std::mutex mutex_;
    QObject* receiver_;
    std::function<void(const ClientFailure&)> show_;
};

}  // namespace vardex
