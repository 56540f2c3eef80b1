#include "LaunchPlan.h"

#include <string>

#include "platform/CodePage.h"

namespace vardex {
namespace {

// Digits only, from min to max; anything else gives nullopt.
std::optional<int> Number(std::string_view text, int min, int max) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

constexpr int kMaxDesktopSize = 8192;

struct HostAndPort {
    std::string host;
    int port = 3389;
};

// The connection file's "full address", address ":" port, as the client splits it: at its last
// colon, or after the brackets of an IPv6 address. An address typed with a port of its own
// keeps that in the host, where no server is found.
std::optional<HostAndPort> SplitFullAddress(std::string_view full) {
    std::string_view host = full;
    std::string_view port;
    if (!full.empty() && full.front() == '[') {
        const size_t close = full.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = full.substr(0, close + 1);
        const std::string_view rest = full.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (const size_t colon = full.rfind(':'); colon != std::string_view::npos) {
        host = full.substr(0, colon);
        port = full.substr(colon + 1);
    }
    if (host.empty() || host == "[]") {
        return std::nullopt;
    }
    HostAndPort split;
    split.host = std::string(host);
    if (!port.empty()) {
        const auto number = Number(port, 1, 65535);
        if (!number) {
            return std::nullopt;
        }
        split.port = *number;
    }
    return split;
}

// FreeRDP reads "/v:a:b:port" as host "a"; an IPv6 host has to be in brackets.
std::string HostForFreeRdp(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') {
        return "[" + host + "]";
    }
    return host;
}

std::string AsUtf8(std::string_view gbk) {
    return Utf16ToUtf8(GbkToUtf16Lossy(gbk)).value_or(std::string());
}

// The size the options ask for, read as the Windows client reads its command line: full screen
// wins, else the last width and height given.
void AddSize(const LaunchOptions& options, std::vector<std::string>& args) {
    if (options.fullScreen) {
        args.push_back("/f");
        return;
    }
    std::optional<int> width;
    std::optional<int> height;
    if (options.customSize) {
        width = Number(options.customWidth, 1, kMaxDesktopSize);
        height = Number(options.customHeight, 1, kMaxDesktopSize);
    }
    if (options.size1024x768) {
        width = width.value_or(1024);
        height = height.value_or(768);
    }
    if (options.size800x600) {
        width = width.value_or(800);
        height = height.value_or(600);
    }
    if (!width && !height) {
        // The connection file says "screen mode id:i:2", full screen, when no size is given.
        args.push_back("/f");
        return;
    }
    if (width) {
        args.push_back("/w:" + std::to_string(*width));
    }
    if (height) {
        args.push_back("/h:" + std::to_string(*height));
    }
}

}  // namespace

ClientProgram PlanMstscLaunch(std::string_view connectionFilePath, const LaunchOptions& options) {
    ClientProgram program;
    program.program = "mstsc.exe";
    program.commandLine = BuildClientCommandLine(connectionFilePath, BuildClientOptions(options));
    return program;
}

std::optional<ClientProgram> PlanFreeRdpLaunch(const ConnectionFields& fields,
                                               const LaunchOptions& options) {
    const std::optional<HostAndPort> server =
        SplitFullAddress(AsUtf8(fields.address) + ":" + AsUtf8(fields.port));
    if (!server) {
        return std::nullopt;
    }
    ClientProgram program;
    program.program = "xfreerdp";
    program.server = server->host + ":" + std::to_string(server->port);
    std::vector<std::string>& args = program.arguments;
    // FreeRDP reads "/v:[v6]:port" as port 0: an IPv6 address gets its port apart.
    if (server->host.front() == '[' || server->host.find(':') != std::string::npos) {
        args.push_back("/v:" + HostForFreeRdp(server->host));
        args.push_back("/port:" + std::to_string(server->port));
    } else {
        args.push_back("/v:" + server->host + ":" + std::to_string(server->port));
    }
    const std::string account = AsUtf8(fields.account);
    args.push_back("/u:" + account);
    if (account.empty()) {
        args.push_back("/d:");  // else FreeRDP waits for a domain that nobody is asked for
    }
    AddSize(options, args);
    // The connection file's fixed settings: 16-bit colour, sound played here, the connection bar
    // in full screen, reconnection.
    args.push_back("/bpp:16");
    if (options.forcedLogin) {
        args.push_back("/admin");
    }
    if (fields.redirectDisks) {
        args.push_back("/drives");
    } else {
        args.push_back("/smartcard");
    }
    // No sound system named: FreeRDP tries its own in turn, so a machine without a sound device
    // still connects.
    args.push_back("/sound");
    // Pinned and in full screen only, as the Windows client shows it; a window gets none.
    args.push_back("/floatbar:sticky:on,default:visible,show:fullscreen");
    args.push_back("+auto-reconnect");
    // No certificate option: FreeRDP asks about a certificate it does not know, or that changed,
    // and the user answers. The password is written when FreeRDP asks for it, never before: a
    // byte waiting on its input would answer the certificate question.
    if (fields.password) {
        program.password = AsUtf8(*fields.password);
    }
    return program;
}

std::optional<ClientProgram> PlanLaunch(ClientKind kind, std::string_view connectionFilePath,
                                        const ConnectionFields& fields,
                                        const LaunchOptions& options) {
    if (kind == ClientKind::Mstsc) {
        return PlanMstscLaunch(connectionFilePath, options);
    }
    return PlanFreeRdpLaunch(fields, options);
}

}  // namespace vardex
