// Where the program keeps ms.ini and fz.ini, decided once at start: beside the program when that
// folder already holds ms.ini (portable copies, and the files users carry over from older
// copies) or is writable and no installation's; else the user's own data folder, so that an
// installed copy keeps what the user adds in the user's folder, also when it could write beside
// itself (root, say, in /usr/bin). An installation is a program folder with share/doc/vardex
// beside it, as `cmake --install` and the Debian package lay it out, or one holding the marker
// file that the Windows installer leaves (kInstallationMarker).
#pragma once

#include <functional>
#include <string>

namespace vardex {

inline constexpr const char* kInstallationMarker = "vardex.installation";

struct FolderAccess {
    std::function<bool(const std::string& path)> isMissing;  // nothing at all at path
    std::function<bool(const std::string& path)> isWritableFolder;
    std::function<bool(const std::string& path)> makeFolders;
};

// The system's own.
FolderAccess SystemFolderAccess();

// UTF-8 paths without a trailing separator. The user's folder is made when it is chosen.
std::string ChooseDataFolder(const std::string& programFolder, const std::string& userFolder,
                             const FolderAccess& access = SystemFolderAccess());

}  // namespace vardex
