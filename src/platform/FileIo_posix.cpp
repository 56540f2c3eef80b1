// POSIX files: read(2), and mkstemp + fsync + rename + fsync of the folder for the replace.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "FileIo.h"

namespace vardex {
namespace {

std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads what is left of fd into bytes, up to maxBytes; nullopt when it holds more (read ends
// there), else the errno of a failed read (0 for none).
std::optional<int> ReadToEnd(int fd, std::string& bytes, size_t maxBytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return 0;
        }
        if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TooLargeReason(uintmax_t size, size_t maxBytes) {
    return "文件太大（" + std::to_string(size) + " 字节，上限 " + std::to_string(maxBytes) +
           " 字节）";
}

// The file a replace of path must replace: path itself, or where its chain of symbolic links
// ends, which need not exist yet. nullopt, with errno set, when the chain cannot be followed.
std::optional<std::string> FinalTarget(std::string path) {
    constexpr int kMostLinks = 40;  // as the kernel allows in one path
    for (int link = 0; link <= kMostLinks; ++link) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;  // a file of its own, or nothing yet: either is replaced here
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return std::nullopt;
        }
        if (static_cast<size_t>(n) == target.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        target.resize(static_cast<size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

constexpr std::string_view kTempMarker = ".tmp-";
constexpr size_t kTempSuffixSize = 6;  // mkostemp's XXXXXX

// A save killed before its rename leaves its temporary file behind, a whole copy of the data.
// A save in progress holds a lock on its own, so only abandoned ones are removed.
void RemoveAbandonedTemporaryFiles(const std::string& path) {
    const std::string folder = FolderOf(path);
    const auto slash = path.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(kTempMarker);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + kTempSuffixSize ||
            name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        const std::string abandoned = folder + "/" + std::string(name);
        const int fd = ::open(abandoned.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(abandoned.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// The replace itself; fill(fd) writes the new content and returns what failed, or nullptr.
template <typename Fill>
WriteResult ReplaceAtomically(const std::string& path, FileAccess access, Fill fill) {
    const std::optional<std::string> found = FinalTarget(path);
    if (!found) {
        return {false, Reason("readlink")};
    }
    const std::string& target = *found;
    // A rename would replace a file that its owner made read-only; Windows refuses to, and so do
    // we, also for root.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ((info.st_mode & 0222) == 0 ||
         ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
        return {false, "文件是只读的"};
    }
    RemoveAbandonedTemporaryFiles(target);
    std::string temp = target + std::string(kTempMarker) + std::string(kTempSuffixSize, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) {
        return {false, Reason("create")};
    }
    // Held until the rename, so that no other save takes this file for an abandoned one.
    ::flock(fd, LOCK_EX);
    auto fail = [&](const char* what) {
        WriteResult result{false, Reason(what)};
        ::close(fd);
        ::unlink(temp.c_str());
        return result;
    };
    if (access == FileAccess::Everyone && ::fchmod(fd, 0644) != 0) {
        return fail("chmod");
    }
    if (const char* failed = fill(fd)) {
        return fail(failed);
    }
    if (::fsync(fd) != 0) {
        return fail("fsync");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail("rename");
    }
    ::close(fd);  // the data reached the disk with the fsync above
    // The rename itself must reach the disk too.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

ReadResult ReadWholeFileAtMost(const std::string& path, size_t maxBytes) {
    ReadResult result;
    result.kind = ReadResult::Kind::Unreadable;
    // Without O_NONBLOCK a FIFO of that name would hold the open until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) != 0) {
            result.kind = ReadResult::Kind::Missing;
        } else {
            result.reason =
                error == ENOENT ? std::string("符号链接指向的文件不存在") : Reason("open");
        }
        errno = error;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.reason = Reason("fstat");
    } else if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        result.reason = Reason("open");
    } else if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        result.reason = "不是普通文件";
    } else if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        result.kind = ReadResult::Kind::TooLarge;
        result.reason = TooLargeReason(static_cast<uintmax_t>(info.st_size), maxBytes);
    } else {
        result.bytes.reserve(static_cast<size_t>(info.st_size));
        const std::optional<int> error = ReadToEnd(fd, result.bytes, maxBytes);
        if (!error) {
            // It grew while it was read.
            result.kind = ReadResult::Kind::TooLarge;
            result.reason = TooLargeReason(maxBytes + 1, maxBytes);
        } else if (*error != 0) {
            errno = *error;
            result.reason = Reason("read");
        } else {
            result.kind = ReadResult::Kind::Read;
        }
    }
    const int error = errno;
    ::close(fd);
    if (!result.ok()) {
        result.bytes = std::string();
        errno = error;
    }
    return result;
}

bool IsMissingFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

WriteResult WriteWholeFileAtomic(const std::string& path, std::string_view bytes,
                                 FileAccess access) {
    return ReplaceAtomically(path, access, [bytes](int fd) -> const char* {
        return WriteAll(fd, bytes) ? nullptr : "write";
    });
}

WriteResult CopyWholeFileAtomic(const std::string& source, const std::string& path,
                                FileAccess access) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        return {false, Reason("open")};
    }
    const WriteResult result = ReplaceAtomically(path, access, [in](int fd) -> const char* {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return "read";
            }
            if (n == 0) {
                return nullptr;
            }
            if (!WriteAll(fd, std::string_view(buffer, static_cast<size_t>(n)))) {
                return "write";
            }
        }
    });
    ::close(in);
    return result;
}

}  // namespace vardex
