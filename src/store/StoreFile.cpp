#include "StoreFile.h"

#include <optional>
#include <utility>

#include "Rc4Crypt.h"
#include "StoreFormat.h"
#include "platform/FileIo.h"

namespace vardex {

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
                "the file could not be read at start, so it is left as it is"};
    }
    if (backupPending_) {
        const std::string backupPath = path_ + ".bak";
        // The cipher is its own inverse: this is the file exactly as it was read.
        const WriteResult backup = WriteWholeFileAtomic(
            backupPath, Rc4Crypt(storeBytes_, kStoreKey), FileAccess::OwnerOnly);
        if (!backup.ok) {
            return {SaveOutcome::Problem::Backup, backupPath, backup.reason};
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
