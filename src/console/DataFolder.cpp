#include "DataFolder.h"

#include "platform/FileIo.h"
#include "platform/RunDirectory.h"

namespace vardex {

FolderAccess SystemFolderAccess() {
    return {IsMissingFile, IsWritableFolder, MakeFolders};
}

namespace {

bool IsInstallation(const std::string& programFolder, const FolderAccess& access) {
    if (!access.isMissing(JoinPath(programFolder, kInstallationMarker))) {
        return true;
    }
    const std::string prefix = JoinPath(programFolder, "..");
    return !access.isMissing(JoinPath(JoinPath(JoinPath(prefix, "share"), "doc"), "vardex"));
}

}  // namespace

std::string ChooseDataFolder(const std::string& programFolder, const std::string& userFolder,
                             const FolderAccess& access) {
    // Anything named ms.ini, a link or a file that cannot be read included, is the user's store.
    if (!access.isMissing(JoinPath(programFolder, "ms.ini")) ||
        (access.isWritableFolder(programFolder) && !IsInstallation(programFolder, access))) {
        return programFolder;
    }
    access.makeFolders(userFolder);
    return userFolder;
}

}  // namespace vardex
