// Where the data lives: beside the program where it can write or already keeps its store, in the
// user's own folder otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TempDir.h"
#include "console/DataFolder.h"
#include "platform/FileIo.h"
#include "platform/RunDirectory.h"

namespace vardex {
namespace {

using testing::SystemPath;

// The program folder is chosen when it is writable or already holds ms.ini. A file, a link or even
// a link to nothing counts as holding it. An installation layout or the installer's marker sends
// the data to the user folder even when the folder is writable, unless ms.ini is already there.
TEST(ChooseDataFolder, BesideTheProgramWhereItCanWriteOrFindsItsStore) {
    struct Case {
        const char* name;
        bool writable;
        // "" for nothing; "file" or "link" (or "dangling") named ms.ini; "installed": the
        // folder lies in an installation's layout; "marked": it holds the installer's marker
        const char* inProgramFolder;
        bool beside;
    } const cases[] = {
        {"writable", true, "", true},
        {"read-only", false, "", false},
        {"read-only but holding ms.ini", false, "file", true},
        {"read-only, ms.ini a link to a store elsewhere", false, "link", true},
        {"read-only, ms.ini a link that leads nowhere", false, "dangling", true},
        {"writable and holding ms.ini", true, "file", true},
        {"an installation, writable as for root", true, "installed", false},
        {"an installation that the Windows installer marked", true, "marked", false},
        {"an installation holding ms.ini", false, "installed+file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string program = dir.File("program");
        // The user folder is not created by the test. The check at the end proves that
        // ChooseDataFolder creates it only when it chooses it.
        const std::string user = dir.File("home/.local/share/vardex");  // missing until chosen
        std::filesystem::create_directory(SystemPath(program));
        const std::string store = JoinPath(program, "ms.ini");
        const std::string what = c.inProgramFolder;
        // A prefix test, so that both "installed" and "installed+file" get the share/doc/vardex
        // layout beside the program folder.
        if (what.rfind("installed", 0) == 0) {
            std::filesystem::create_directories(SystemPath(dir.File("share/doc/vardex")));
        }
        if (what == "marked") {
            testing::WriteFileBytes(JoinPath(program, kInstallationMarker), "");
        }
        if (what == "file" || what == "installed+file") {
            testing::WriteFileBytes(store, "x");
        } else if (what == "link" || what == "dangling") {
            const std::string target = dir.File("synced/ms.ini");
            if (std::string(c.inProgramFolder) == "link") {
                std::filesystem::create_directory(SystemPath(dir.File("synced")));
                testing::WriteFileBytes(target, "x");
            }
            std::error_code error;
            std::filesystem::create_symlink(SystemPath(target), SystemPath(store), error);
            if (error) {
                // GTEST_SKIP returns from the whole test, so the cases after this one do not run
                // on such a system.
                GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
            }
        }
        // Root may write anywhere; whether the folder is writable comes from the case.
        FolderAccess access = SystemFolderAccess();
        // Only the writability check is replaced; the rest of the access stays as
        // SystemFolderAccess gives it. Only the program folder of a writable case reports
        // writable, so a run as root still sees the read-only cases as read-only.
        access.isWritableFolder = [&](const std::string& path) {
            return path == program && c.writable;
        };
        const std::string chosen = ChooseDataFolder(program, user, access);
        EXPECT_EQ(chosen, c.beside ? program : user);
        EXPECT_EQ(std::filesystem::is_directory(SystemPath(user)), !c.beside);
    }
}

// The program folder given is a link to a real folder. It is judged by that folder, and the path
// is returned as given, not resolved. A folder that does not exist is not writable.
TEST(ChooseDataFolder, AProgramFolderThatIsALinkCountsAsTheFolderItLeadsTo) {
    testing::TempDir dir;
    std::filesystem::create_directory(SystemPath(dir.File("real")));
    std::error_code error;
    std::filesystem::create_directory_symlink(SystemPath(dir.File("real")),
                                              SystemPath(dir.File("program")), error);
    if (error) {
        GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    }
    EXPECT_TRUE(IsWritableFolder(dir.File("program")));
    EXPECT_EQ(ChooseDataFolder(dir.File("program"), dir.File("user")), dir.File("program"));
    EXPECT_FALSE(IsWritableFolder(dir.File("missing")));
}

}  // namespace
}  // namespace vardex
