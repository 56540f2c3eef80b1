// Enciphers or deciphers a store file for tests that drive the real program:
//   store_tool encipher <file> [<plaintext>]   plaintext (stdin or a file) -> file
//   store_tool decipher <file> [<plaintext>]   file -> plaintext (stdout or a file)
// Windows turns line ends on stdin and stdout; the plaintext's file keeps every byte.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/FileIo.h"
#include "store/Rc4Crypt.h"
#include "store/StoreFormat.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 3 || argc == 4 ? argv[1] : "";
    const char* plaintextFile = argc == 4 ? argv[3] : nullptr;
    if (mode == "encipher") {
        std::ifstream file;
        if (plaintextFile != nullptr) {
            file.open(plaintextFile, std::ios::binary);
        }
        std::istream& in = plaintextFile != nullptr ? file : std::cin;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        return vardex::WriteWholeFileAtomic(argv[2], vardex::Rc4Crypt(text, vardex::kStoreKey),
                                            vardex::FileAccess::OwnerOnly)
                       .ok
                   ? 0
                   : 1;
    }
    if (mode == "decipher") {
        const auto bytes = vardex::ReadWholeFile(argv[2]);
        if (!bytes) {
            return 1;
        }
        const std::string text = vardex::Rc4Crypt(*bytes, vardex::kStoreKey);
        if (plaintextFile != nullptr) {
            return std::ofstream(plaintextFile, std::ios::binary).write(text.data(), text.size())
                       ? 0
                       : 1;
        }
        std::cout << text;
        return 0;
    }
    std::fprintf(stderr, "usage: store_tool encipher|decipher <file> [<plaintext>]\n");
    return 2;
}
