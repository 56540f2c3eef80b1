// ms.ini: read once at start, enciphered as a whole, replaced atomically on every save. The file
// as found at start is kept as ms.ini.bak before the first save replaces it; a backup of a store
// that could not be read is kept until a run finds another such store.
#pragma once

#include <string>
#include <string_view>

namespace vardex {

struct SaveOutcome {
    enum class Problem { None, Backup, Write };
    Problem problem = Problem::None;
    std::string path;    // the file that could not be written
    std::string reason;  // what the system said

    bool ok() const { return problem == Problem::None; }
};

class StoreFile {
public:
    explicit StoreFile(std::string path);

    // Reads and deciphers the file; a missing, unreadable or empty file is an empty store. A file
    // that is there but cannot be read is never replaced.
    void LoadStoreAtStart();

    const std::string& Path() const { return path_; }
    // The deciphered content as read at start; never refreshed.
    const std::string& StoreBytes() const { return storeBytes_; }

    // Enciphers plaintext and replaces the file. When the backup of the file as found at start
    // cannot be written, the file is left alone, so nothing is lost.
    SaveOutcome Save(std::string_view plaintext);

private:
    std::string path_;
    std::string storeBytes_;
    bool backupPending_ = false;
    bool unreadable_ = false;
};

}  // namespace vardex
