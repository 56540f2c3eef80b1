// Whole-file read and the atomic whole-file replace. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vardex {

// Who may read a file that is written; Windows files inherit their folder's rights.
enum class FileAccess { OwnerOnly, Everyone };

struct WriteResult {
    bool ok = true;
    std::string reason;  // UTF-8, for the user: why, when ok is false
};

struct ReadResult {
    enum class Kind {
        Read,        // bytes holds the whole file
        Missing,     // nothing is there
        Unreadable,  // something is there that cannot be read as a file: see reason
        TooLarge,    // the file holds more than was asked for; nothing was read
    };
    Kind kind = Kind::Read;
    std::string bytes;
    std::string reason;  // UTF-8, for the user, when Unreadable or TooLarge

    bool ok() const { return kind == Kind::Read; }
};

// Reads the whole file at path, following symbolic links, unless it holds more than maxBytes.
// A folder, a device, a link whose target is missing and a file without read rights are
// Unreadable; only a path where nothing at all exists is Missing.
ReadResult ReadWholeFileAtMost(const std::string& path, size_t maxBytes);

// nullopt when the file is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// True when nothing exists at path; false for a file that is there, readable or not. Tells a
// file that may be created from one that must not be replaced unread.
bool IsMissingFile(const std::string& path);

// Writes a temporary file beside path, flushes it to the disk and renames it over path, so that
// a crash or a full disk leaves either the old file or the new one, never a part of either.
// Where path is a symbolic link, the file it leads to is replaced so, in that file's folder, and
// the link stays.
WriteResult WriteWholeFileAtomic(const std::string& path, std::string_view bytes,
                                 FileAccess access);

// The same replace of path, with the bytes of the file at source copied as they are read; for a
// file too large to hold in memory.
WriteResult CopyWholeFileAtomic(const std::string& source, const std::string& path,
                                FileAccess access);

}  // namespace vardex
