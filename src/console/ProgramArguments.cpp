/*
 * Looks through the command line for --help or --version and returns the text to print for the
 * first one met. Every other argument is skipped, so the program starts as usual when neither
 * appears.
 */
#include "ProgramArguments.h"

#include <string_view>

namespace vardex {

std::optional<std::string> AnswerToArguments(int argc, const char* const* argv) {
    // argv[0] is the program itself, so the scan starts at 1. With "vardex --version --help" the
    // loop meets --version first and returns only the version line.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            return std::string("Vardex ") + VARDEX_VERSION + "\n";
        }
        if (argument == "--help") {
            return std::string(
                "Usage: vardex [--help | --version]\n"
                "\n"
                "Vardex keeps every Remote Desktop server you administer in one window and opens\n"
                "a session to any of them in one action. It takes no other arguments: everything\n"
                "is done in its window.\n"
                "\n"
                "Its data lives beside the program when that folder is writable or already holds\n"
                "ms.ini, else in $XDG_DATA_HOME/vardex (~/.local/share/vardex).\n"
                "\n"
                "  --help     show this text and end\n"
                "  --version  show the version and end\n");
        }
    }
    return std::nullopt;
}

}  // namespace vardex
