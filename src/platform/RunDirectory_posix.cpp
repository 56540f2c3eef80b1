// The program's folders on Linux: the folder of /proc/self/exe, and the XDG data folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "RunDirectory.h"

namespace vardex {

// readlink neither terminates the string nor reports truncation at PATH_MAX; n is the number of
// bytes it kept. A failure gives ".". "/usr/bin/vardex" gives "/usr/bin", and "/vardex" gives "",
// as the header asks.
std::string RunDirectory() {
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) {
        return ".";
    }
    path.resize(static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '/';
    path += name;
    return path;
}

// XDG_DATA_HOME and HOME count only when they are absolute; otherwise home comes from the passwd
// entry of the effective user. If all of these fail, home stays empty and the result is
// "/.local/share/vardex".
std::string UserDataFolder() {
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
            home = env;
        } else {
            struct passwd entry {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr) {
                home = found->pw_dir;
            }
        }
        dataHome = home + "/.local/share";
    }
    return dataHome + "/vardex";
}

// X_OK is asked alongside W_OK because creating an entry in a folder also needs search rights on
// it.
bool IsWritableFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

// The search starts at 1 so the leading '/' is skipped. For "/a/b/c" it makes "/a" and "/a/b",
// then the folder itself. mkdir errors such as EEXIST are ignored, and the final stat decides.
bool MakeFolders(const std::string& path) {
    // 0700, as the XDG base directories ask.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(path.c_str(), 0700);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace vardex
