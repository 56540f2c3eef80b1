#include "StoreFile.h"

#include <string>
#include <utility>

#include "Rc4Crypt.h"
#include "StoreFormat.h"
#include "platform/FileIo.h"

namespace vardex {
namespace {

// A backup that kept a store that did not read whole is the user's only copy of it; a later run
// must not replace it with one that reads whole anyway.
bool KeepsADamagedStore(const std::string& backupPath) {
    const ReadResult backup = ReadWholeFileAtMost(backupPath, kMaxStoreBytes);
    if (backup.kind == ReadResult::Kind::TooLarge) {
        return true;
    }
    return backup.ok() && !backup.bytes.empty() && FindStoreFlaw(Rc4Crypt(backup.bytes, kStoreKey));
}

}  // namespace

StoreFile::StoreFile(std::string path) : path_(std::move(path)) {}

LoadOutcome StoreFile::LoadStoreAtStart() {
    ReadResult read = ReadWholeFileAtMost(path_, kMaxStoreBytes);
    storeBytes_ = Rc4Crypt(read.bytes, kStoreKey);
    read.bytes = std::string();
    tooLarge_ = read.kind == ReadResult::Kind::TooLarge;
    backupPending_ = tooLarge_ || !storeBytes_.empty();
    loaded_ = LoadOutcome{};
    loaded_.path = path_;
    loaded_.backupPath = path_ + ".bak";
    loaded_.reason = read.reason;
    if (read.kind == ReadResult::Kind::Unreadable) {
        loaded_.problem = LoadOutcome::Problem::Unreadable;
    } else if (tooLarge_) {
        loaded_.problem = LoadOutcome::Problem::Damaged;
    } else if (const StoreFlaw flaw = FindStoreFlaw(storeBytes_)) {
        loaded_.problem = LoadOutcome::Problem::Damaged;
        loaded_.reason = StoreFlawText(flaw);
    }
    return loaded_;
}

SaveOutcome StoreFile::Save(std::string_view plaintext) {
    if (plaintext.size() > kMaxStoreBytes) {
        // The next start would not read it.
        return {SaveOutcome::Problem::Write, path_,
                "服务器列表超过 " + std::to_string(kMaxStoreBytes >> 20) + " MB，无法保存"};
    }
    if (loaded_.problem == LoadOutcome::Problem::Unreadable) {
        // Its servers never reached memory; a save would replace them with nothing.
        return {SaveOutcome::Problem::Write, path_,
                "启动时无法读取这个文件，为免丢失其中的服务器，不覆盖它"};
    }
    if (backupPending_) {
        const std::string& backupPath = loaded_.backupPath;
        if (!loaded_.ok() || !KeepsADamagedStore(backupPath)) {
            // The file exactly as it was read (the cipher is its own inverse), or, too large to
            // hold, as it is on the disk.
            const WriteResult backup =
                tooLarge_ ? CopyWholeFileAtomic(path_, backupPath, FileAccess::OwnerOnly)
                          : WriteWholeFileAtomic(backupPath, Rc4Crypt(storeBytes_, kStoreKey),
                                                 FileAccess::OwnerOnly);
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
