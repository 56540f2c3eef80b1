// Where the program keeps ms.ini and fz.ini, decided once at start: beside the program when that
// folder is writable or already holds ms.ini (portable copies, and the files users carry over
// from older copies), else the user's own data folder, so that an installed copy that cannot
// write beside itself keeps what the user adds.
#pragma once

#include <functional>
#include <string>

namespace vardex {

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
