// The password block, its protection and its hexadecimal form.
#include "PasswordBlob.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Hex.h"

namespace vardex {

// The blob's hex digits are always followed by one "0", so an empty blob, as from a failed Protect
// below, gives just "0".
std::string BlobToHexText(std::string_view blob) {
    return HexDigits(blob, true) + "0";
}

// Each UTF-16 unit goes low byte first into a zeroed block of kPasswordBlockSize bytes, with a
// zero unit after the password: "ab" gives 61 00 62 00 00 00. Units past half the block are
// dropped.
std::string PasswordBlock(std::string_view password) {
    std::u16string units = GbkToUtf16Lossy(password);
    units.push_back(u'\0');
    std::string block(kPasswordBlockSize, '\0');
    const size_t kept = std::min(units.size(), kPasswordBlockSize / 2);
    for (size_t i = 0; i < kept; ++i) {
        block[2 * i] = static_cast<char>(units[i] & 0xFF);
        block[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    // The plain UTF-16 copy is wiped before returning.
    std::fill(units.begin(), units.end(), u'\0');
    return block;
}

std::string ProtectPasswordHex(std::string_view password, DataProtection& protection) {
    std::string block = PasswordBlock(password);
    const std::optional<std::string> blob = protection.Protect(block);
    std::fill(block.begin(), block.end(), '\0');
    return BlobToHexText(blob.value_or(std::string()));
}

}  // namespace vardex
