// Stands in for FreeRDP in tests: records its arguments, its command line and environment as
// the system shows them into the folder $VARDEX_FAKE_CLIENT_RECORD, asks for the password on its
// standard error as FreeRDP does, records the line that answers, then writes "done" there and
// ends with the exit code $VARDEX_FAKE_CLIENT_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("VARDEX_FAKE_CLIENT_RECORD");
    if (record == nullptr) {
        std::fprintf(stderr, "fake_rdp_client: VARDEX_FAKE_CLIENT_RECORD is not set\n");
        return 3;
    }
    const std::string folder = record;
    std::string arguments;
    for (int i = 0; i < argc; ++i) {
        arguments += argv[i];
        arguments += '\0';
    }
    Write(folder + "/args", arguments);
    Write(folder + "/cmdline", ReadFile("/proc/self/cmdline"));
    Write(folder + "/environ", ReadFile("/proc/self/environ"));
    std::printf("connecting\n");
    std::fflush(stdout);
    std::fprintf(stderr, "Password: ");
    std::fflush(stderr);
    std::string line;
    const bool answered = static_cast<bool>(std::getline(std::cin, line));
    Write(folder + "/stdin", answered ? line + "\n" : "<closed>");
    Write(folder + "/done.tmp", "done");
    std::filesystem::rename(folder + "/done.tmp", folder + "/done");
    const char* exitCode = std::getenv("VARDEX_FAKE_CLIENT_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
