// Pings hosts with the system pinger and prints "<result> <elapsed ms>" per host, as its Linux
// namesake does; run by the offline test inside a network namespace under Wine. With
// --cancel-after, another thread cancels the pinger that long after the first ping starts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Pinger.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ping_probe [--timeout MS] [--cancel-after MS] host...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int timeoutMs = 2000;
    int cancelAfterMs = -1;
    int first = 1;
    while (first < argc && std::string(argv[first]).rfind("--", 0) == 0) {
        const std::string option = argv[first];
        if (first + 1 >= argc) {
            return Usage();
        }
        const int value = std::atoi(argv[first + 1]);
        if (option == "--timeout") {
            timeoutMs = value;
        } else if (option == "--cancel-after") {
            cancelAfterMs = value;
        } else {
            return Usage();
        }
        first += 2;
    }
    if (first >= argc) {
        return Usage();
    }
    auto pinger = vardex::MakeSystemPinger();
    std::thread canceller;
    if (cancelAfterMs >= 0) {
        canceller = std::thread([&pinger, cancelAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
            pinger->Cancel();
        });
    }
    for (int i = first; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int result = pinger->PingHost(argv[i], timeoutMs);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("%d %lld\n", result, static_cast<long long>(elapsed.count()));
        std::fflush(stdout);
    }
    if (canceller.joinable()) {
        canceller.join();
    }
    return 0;
}
