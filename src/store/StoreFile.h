// ms.ini: read once at start, enciphered as a whole, replaced atomically on every save. The file
// as found at start is kept as ms.ini.bak before the first save replaces it; a backup of a store
// that did not read whole is kept until a run finds another such store.
#pragma once

#include <cstddef>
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

// The largest store read or written: some 500,000 servers as people fill them in (100,000 take
// 6.5 MB), and at most 1.4 million short ones, which take some 300 MB of memory. A larger file is
// no store this program wrote, and reading it would cost the memory and time of one.
inline constexpr size_t kMaxStoreBytes = size_t{32} << 20;

// How the store read at start.
struct LoadOutcome {
    enum class Problem {
        None,        // read whole, or no file (or an empty one): an empty store
        Damaged,     // read, but not whole (see FindStoreFlaw), or larger than kMaxStoreBytes:
                     // its whole records are the servers; the first save keeps the file as
                     // found in backupPath before it replaces it
        Unreadable,  // there, but it cannot be read: no servers, and no save replaces it
    };
    Problem problem = Problem::None;
    std::string path;        // the store, UTF-8
    std::string backupPath;  // where the first save keeps the file as found
    std::string reason;      // UTF-8, for the user: what is wrong, or what the system said

    bool ok() const { return problem == Problem::None; }
};

class StoreFile {
public:
    explicit StoreFile(std::string path);

    // Reads and deciphers the file and says how that went; a missing or empty file is an empty
    // store. A file that is there but cannot be read is never replaced.
    LoadOutcome LoadStoreAtStart();
    // What the last LoadStoreAtStart returned.
    const LoadOutcome& Loaded() const { return loaded_; }

    const std::string& Path() const { return path_; }
    // The deciphered content as read at start; never refreshed.
    const std::string& StoreBytes() const { return storeBytes_; }

    // Enciphers plaintext and replaces the file. When the backup of the file as found at start
    // cannot be written, the file is left alone, so nothing is lost. A plaintext larger than
    // kMaxStoreBytes, which no start would read, is not written.
    SaveOutcome Save(std::string_view plaintext);

private:
    std::string path_;
    std::string storeBytes_;
    LoadOutcome loaded_;
    bool backupPending_ = false;
    bool tooLarge_ = false;  // the file as found was not read: the backup copies it from disk
};

}  // namespace vardex
