// POSIX files: read(2), and mkstemp + fsync + rename + fsync of the folder for the replace.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool IsMissingFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

WriteResult WriteWholeFileAtomic(const std::string& path, std::string_view bytes,
                                 FileAccess access) {
    // A rename would replace a file that its owner made read-only; Windows refuses to, and so do
    // we, also for root.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        ((target.st_mode & 0222) == 0 ||
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
        return {false, "文件是只读的"};
    }
    RemoveAbandonedTemporaryFiles(path);
    std::string temp = path + std::string(kTempMarker) + std::string(kTempSuffixSize, 'X');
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
    if (!WriteAll(fd, bytes)) {
        return fail("write");
    }
    if (::fsync(fd) != 0) {
        return fail("fsync");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail("rename");
    }
    ::close(fd);  // the data reached the disk with the fsync above
    // The rename itself must reach the disk too.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace vardex
