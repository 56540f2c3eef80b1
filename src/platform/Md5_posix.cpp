// MD5 through OpenSSL's EVP interface (libcrypto).
#include <openssl/evp.h>

#include <memory>

#include "Hex.h"
#include "Md5.h"

namespace vardex {

// Returns the MD5 digest of bytes as 32 lower-case hex digits, or an empty string when any OpenSSL
// step fails.
std::string Md5Hex(std::string_view bytes) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Any failed step, or a digest that is not 16 bytes long, gives the empty result; the
    // unique_ptr frees the context on every path.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &size) != 1 || size != 16) {
        return std::string();
    }
    return HexDigits(std::string_view(reinterpret_cast<const char*>(digest), size), false);
}

}  // namespace vardex
