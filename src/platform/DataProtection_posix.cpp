// Linux data protection: AES-256-GCM (OpenSSL libcrypto) under a per-user key file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Hex.h"
#include "KeyFileProtection.h"
#include "RunDirectory.h"

namespace vardex {
namespace {

// Blob layout: version byte, 12-byte nonce, ciphertext as long as the plaintext, 16-byte tag.
// Example: 5 plaintext bytes give 1+12+5+16 = 34.
constexpr unsigned char kBlobVersion = 1;
// The AES-256 key size; a key file of any other size is refused.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

// Owns one descriptor and closes it when it leaves scope; -1 means none. Copying is deleted so
// that no descriptor is closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// ctx_ is null when allocation fails, and both callers check get() before using it.
class CipherContext {
public:
    CipherContext() : ctx_(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx_); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* get() const { return ctx_; }

private:
    EVP_CIPHER_CTX* ctx_;
};

// The key must stay the user's secret: anything others could read or swap is refused.
bool IsPrivateToUs(const struct stat& info, mode_t forbidden) {
    // The folder forbids group and other write bits; the key file forbids every group and other
    // bit.
    return info.st_uid == ::geteuid() && (info.st_mode & forbidden) == 0;
}

// O_NOFOLLOW refuses a symbolic link as the folder itself. The checks use fstat on the opened
// descriptor, so the folder checked is the one later used through openat. Returns -1 on failure;
// the caller owns the descriptor.
int OpenKeyFolder(const std::string& folder, bool create) {
    if (create) {
        MakeFolders(folder);
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !IsPrivateToUs(info, S_IWGRP | S_IWOTH)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The key must be a regular, private file of exactly 32 bytes. read may return fewer bytes, so it
// loops; EINTR retries, and 0 (the file shrank) fails.
bool ReadKey(int fd, Key& key) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !IsPrivateToUs(info, S_IRWXG | S_IRWXO) || info.st_size != static_cast<off_t>(kKeySize)) {
        return false;
    }
    size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// Loops because write may take fewer bytes than asked; EINTR retries.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a fresh key beside the final name and links it into place, so a second process that
// makes a key at the same moment never overwrites ours: the later one finds ours and uses it.
enum class MakeOutcome { Made, AlreadyThere, Failed };

// O_EXCL makes the temporary name fresh, with mode 0600. The temporary name is unlinked on every
// path after the open, and the folder is synced so that the link and unlink persist.
MakeOutcome MakeKey(int folder, const std::string& name, Key& key) {
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return MakeOutcome::Failed;
    }
    unsigned char suffix[8];
    if (RAND_bytes(suffix, sizeof suffix) != 1) {
        return MakeOutcome::Failed;
    }
    const std::string temp =
        name + ".new-" +
        HexDigits(std::string_view(reinterpret_cast<char*>(suffix), sizeof suffix), false);
    const int fd =
        ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return MakeOutcome::Failed;
    }
    // The key reaches the disk before its final name exists, so the name never leads to an
    // unwritten key.
    const bool written = WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    MakeOutcome outcome = MakeOutcome::Failed;
    if (written) {
        // linkat fails with EEXIST when the name is taken, where rename would replace the file.
        if (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0) {
            outcome = MakeOutcome::Made;
        } else if (errno == EEXIST) {
            outcome = MakeOutcome::AlreadyThere;
        }
    }
    ::unlinkat(folder, temp.c_str(), 0);
    ::fsync(folder);
    return outcome;
}

// Splits at the last slash; a path without one, or ending in one, fails. Example: "/protect.key"
// gives folder "/" and name "protect.key".
bool LoadKey(const std::string& keyPath, bool create, Key& key) {
    const auto slash = keyPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == keyPath.size()) {
        return false;
    }
    const std::string folderPath = slash == 0 ? "/" : keyPath.substr(0, slash);
    const std::string name = keyPath.substr(slash + 1);
    const Descriptor folder(OpenKeyFolder(folderPath, create));
    if (folder.get() < 0) {
        return false;
    }
    // Two passes: when another process linked its key first, the second pass opens that file and
    // ReadKey overwrites the key just made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Descriptor file(
            ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() >= 0) {
            return ReadKey(file.get(), key);
        }
        // Only a missing file is made, and only with create set. Unprotect passes false, so
        // decryption never makes a new key.
        if (errno != ENOENT || !create) {
            return false;
        }
        switch (MakeKey(folder.get(), name, key)) {
            case MakeOutcome::Made:
                return true;
            case MakeOutcome::AlreadyThere:
                continue;
            case MakeOutcome::Failed:
                return false;
        }
    }
    return false;
}

// Wipes the key with OPENSSL_cleanse on every return path of Protect and Unprotect.
class KeyHolder {
public:
    ~KeyHolder() { OPENSSL_cleanse(key.data(), key.size()); }
    Key key{};
};

}  // namespace

KeyFileProtection::KeyFileProtection(std::string keyPath) : keyPath_(std::move(keyPath)) {}

std::optional<std::string> KeyFileProtection::Protect(std::string_view plain) {
    KeyHolder holder;
    if (!LoadKey(keyPath_, true, holder.key)) {
        return std::nullopt;
    }
    // The tag goes right after plain.size() bytes of ciphertext.
    std::string blob(1 + kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    out[0] = kBlobVersion;
    unsigned char* nonce = out + 1;
    unsigned char* cipherText = nonce + kNonceSize;
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) {
        return std::nullopt;
    }
    const CipherContext ctx;
    int length = 0;
    int finalLength = 0;
    // The version byte is authenticated too, so a blob cannot be passed off as another format.
    if (ctx.get() == nullptr ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, holder.key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, out, 1) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipherText, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipherText + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            cipherText + plain.size()) != 1) {
        return std::nullopt;
    }
    return blob;
}

// The size and version are checked before the key file is touched, so a malformed blob never opens
// it.
std::optional<std::string> KeyFileProtection::Unprotect(std::string_view blob) {
    if (blob.size() < 1 + kNonceSize + kTagSize ||
        static_cast<unsigned char>(blob[0]) != kBlobVersion) {
        return std::nullopt;
    }
    KeyHolder holder;
    if (!LoadKey(keyPath_, false, holder.key)) {
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    const unsigned char* nonce = in + 1;
    const unsigned char* cipherText = nonce + kNonceSize;
    // Example: a 34-byte blob gives 34-1-12-16 = 5.
    const size_t cipherSize = blob.size() - 1 - kNonceSize - kTagSize;
    std::vector<unsigned char> tag(cipherText + cipherSize, cipherText + cipherSize + kTagSize);
    std::string plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const CipherContext ctx;
    int length = 0;
    int finalLength = 0;
    // The tag is set before DecryptFinal, which checks it together with the version byte fed as
    // associated data.
    const bool opened =
        ctx.get() != nullptr &&
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, holder.key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, in, 1) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, cipherText, static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) == 1;
    if (!opened) {
        // A wrong key or any changed byte fails the tag check, and the bytes already decrypted are
        // wiped before they are dropped.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

std::string DefaultProtectionKeyPath() {
    return JoinPath(UserDataFolder(), "protect.key");
}

std::unique_ptr<DataProtection> MakeSystemDataProtection() {
    return std::make_unique<KeyFileProtection>(DefaultProtectionKeyPath());
}

}  // namespace vardex
