#include "StoreFile.h"

#include <optional>
#include <utility>

#include "GbkText.h"
#include "Rc4Crypt.h"
#include "StoreFormat.h"
#include "platform/FileIo.h"

namespace vardex {
namespace {

// Every store this program writes has its password line; deciphered bytes without one were not
// written under the store's key, or were damaged.
bool IsReadableStore(std::string_view storeBytes) {
    return ContainsText(StoreText(storeBytes), kPasswordOpen);
}

// A backup that kept a store this program could not read is the user's only copy of it; a later
// run must not replace it with one that the program can read anyway.
bool KeepsAnUnreadableStore(const std::string& backupPath) {
    const std::optional<std::string> backup = ReadWholeFile(backupPath);
    return backup && !backup->empty() && !IsReadableStore(Rc4Crypt(*backup, kStoreKey));
}

}  // namespace

StoreFile::StoreFile(std::string path) : path_(std::move(path)) {}

void StoreFile::LoadStoreAtStart() {
    std::optional<std::string> fileBytes = ReadWholeFile(path_);
    unreadable_ = !fileBytes && !IsMissingFile(path_);
    storeBytes_ = Rc4Crypt(fileBytes.value_or(std::string()), kStoreKey);
    backupPending_ = fileBytes && !fileBytes->empty();
}

SaveOutcome StoreFile::Save(std::string_view plaintext) {
    if (unreadable_) {
        // Its servers never reached memory; a save would replace them with nothing.
        return {SaveOutcome::Problem::Write, path_,
                "启动时无法读取这个文件，为免丢失其中的服务器，不覆盖它"};
    }
    if (backupPending_) {
        const std::string backupPath = path_ + ".bak";
        if (!IsReadableStore(storeBytes_) || !KeepsAnUnreadableStore(backupPath)) {
            // The cipher is its own inverse: this is the file exactly as it was read.
            const WriteResult backup = WriteWholeFileAtomic(
                backupPath, Rc4Crypt(storeBytes_, kStoreKey), FileAccess::OwnerOnly);
            if (!backup.ok) {
                return {SaveOutcome::Problem::Backup, backupPath, backup.reason};
            }
        }
        backupPending_ = false;
    }
    const WriteResult written =
        WriteWholeFileAtomic(path_, Rc4Crypt(plaintext, kStoreKey), FileAccess::OwnerOnly);
    if (!written.ok) {
        return {SaveOutcome::Problem::Write, path_, written.reason};
    }
    return {};
}

}  // namespace vardex
