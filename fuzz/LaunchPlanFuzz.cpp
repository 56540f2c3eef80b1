// The FreeRDP launch plan from any fields and options: the password stays apart from the
// arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "launch/LaunchPlan.h"

namespace {

// The input is split at 0x00 bytes into address, port, account, password, width and height; the
// first byte gives the flags. 0x01 marks the password, so no other field holds it.
std::vector<std::string> Pieces(std::string_view data) {
    std::vector<std::string> pieces(6);
    size_t piece = 0;
    for (const char c : data) {
        if (c == '\0') {
            if (++piece == pieces.size()) {
                break;
            }
        } else if (c != '\x01') {
            pieces[piece] += c;
        }
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    const std::vector<std::string> pieces =
        Pieces(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    vardex::ConnectionFields fields;
    fields.address = pieces[0];
    fields.port = pieces[1];
    fields.account = pieces[2];
    if (flags & 1) {
        fields.password = "\x01" + pieces[3];
    }
    fields.redirectDisks = flags & 2;
    vardex::LaunchOptions options;
    options.size800x600 = flags & 4;
    options.size1024x768 = flags & 8;
    options.fullScreen = flags & 16;
    options.customSize = flags & 32;
    options.forcedLogin = flags & 64;
    options.customWidth = pieces[4];
    options.customHeight = pieces[5];

    const auto plan = vardex::PlanFreeRdpLaunch(fields, options);
    if (!plan) {
        return 0;
    }
    for (const std::string& argument : plan->arguments) {
        FUZZ_REQUIRE(argument.find('\x01') == std::string::npos);
    }
    FUZZ_REQUIRE(plan->password.has_value() == fields.password.has_value());
    return 0;
}
