// libFuzzer target for the reader of FreeRDP's output and the classification of its end. The
// certificate's names come from the server, so any bytes, in pieces of any size on either
// stream, are read without a crash; a prompt is told at most once for each time its text was
// written, and a port is a port.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "launch/FreeRdpOutput.h"

namespace vardex {
namespace {

size_t Occurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

void CheckReader(FuzzedDataProvider& input) {
    FreeRdpOutputReader reader;
    std::string output;
    std::string error;
    size_t certificatePrompts = 0;
    size_t passwordPrompts = 0;
    while (input.remaining_bytes() > 0) {
        const bool toError = input.ConsumeBool();
        const std::string piece = input.ConsumeRandomLengthString(64);
        (toError ? error : output) += piece;
        for (const ClientPrompt& prompt :
             reader.Read(toError ? ClientStream::Error : ClientStream::Output, piece)) {
            if (prompt.kind == ClientPrompt::Kind::Certificate) {
                ++certificatePrompts;
                FUZZ_REQUIRE(prompt.certificate.port >= 0 && prompt.certificate.port <= 65535);
            } else {
                ++passwordPrompts;
            }
        }
    }
    FUZZ_REQUIRE(certificatePrompts <=
                 Occurrences(output, "Do you trust the above certificate? (Y/T/N) "));
    FUZZ_REQUIRE(passwordPrompts <= Occurrences(error, "Password: "));
    if (const auto& certificate = reader.LastCertificate()) {
        FUZZ_REQUIRE(certificate->port >= 0 && certificate->port <= 65535);
    }
}

void CheckEnd(FuzzedDataProvider& input) {
    const int exitCode = input.ConsumeIntegralInRange(0, 255);
    const ClientEndKind kind = ClassifyClientEnd(exitCode, input.ConsumeRemainingBytesAsString());
    FUZZ_REQUIRE((kind == ClientEndKind::Ended) == (exitCode < 128));
    FUZZ_REQUIRE(ClientEndMessage(kind, exitCode, "a:1").empty() == (kind == ClientEndKind::Ended));
}

}  // namespace
}  // namespace vardex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        vardex::CheckReader(input);
    } else {
        vardex::CheckEnd(input);
    }
    return 0;
}
