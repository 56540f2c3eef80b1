// From a connection to the program that opens it. Windows' own client reads the connection file
// and takes the options on its command line; FreeRDP gets explicit arguments of the same meaning,
// and the password when it asks on its standard input, never on a command line or in a file.
#pragma once

#include <optional>
#include <string_view>

#include "ClientOptions.h"
#include "ConnectionFile.h"
#include "platform/ClientStarter.h"

namespace vardex {

// "mstsc.exe" on the connection file with the options.
ClientProgram PlanMstscLaunch(std::string_view connectionFilePath, const LaunchOptions& options);

// FreeRDP with /v:host:port (an IPv6 host: /v:[host] /port:port), /u:account, the size (/f, or
// /w: /h:; full screen when no size is chosen, as the connection file's screen mode says), the
// connection file's fixed settings (/bpp:16, /sound, the full-screen bar, reconnection),
// /admin, /drives or /smartcard as the file redirects them; the password apart, for when FreeRDP
// asks. nullopt when the address and port name no server FreeRDP can open.
std::optional<ClientProgram> PlanFreeRdpLaunch(const ConnectionFields& fields,
                                               const LaunchOptions& options);

// The plan for this system's client.
std::optional<ClientProgram> PlanLaunch(ClientKind kind, std::string_view connectionFilePath,
                                        const ConnectionFields& fields,
                                        const LaunchOptions& options);

}  // namespace vardex
