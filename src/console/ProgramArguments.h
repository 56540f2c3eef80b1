// The two arguments the program answers: --help and --version. It reads no other; any other
// argument is ignored and the program starts as always.
#pragma once

#include <optional>
#include <string>

namespace vardex {

// The text to print on standard output before ending, for --help or --version (the first of
// them given); nullopt to start the program.
std::optional<std::string> AnswerToArguments(int argc, const char* const* argv);

}  // namespace vardex
