// The atomic replace on Windows: Chinese file names whatever the ANSI code page, a replace that
// the system refuses leaves the old file whole and no temporary file behind, and a symbolic link
// is saved through.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "TempDir.h"
#include "WinTestKit.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"

namespace vardex {
namespace {

using testing::ReadFileBytes;
using testing::SystemPath;
using testing::TempDir;
using testing::Wide;

long FilesIn(const std::string& folder) {
    return static_cast<long>(std::distance(std::filesystem::directory_iterator(SystemPath(folder)),
                                           std::filesystem::directory_iterator()));
}

TEST(FileIoWin, ReplacesAndReadsUnderAChineseName) {
    TempDir dir;
    const std::string path = dir.File(u8"服务器.ini");
    EXPECT_TRUE(IsMissingFile(path));
    ASSERT_TRUE(WriteWholeFileAtomic(path, "first", FileAccess::OwnerOnly).ok);
    ASSERT_TRUE(WriteWholeFileAtomic(path, "second", FileAccess::OwnerOnly).ok);
    EXPECT_EQ(ReadFileBytes(path), "second") << "not written under the Chinese name";
    EXPECT_EQ(ReadWholeFile(path), "second");
    EXPECT_FALSE(IsMissingFile(path));
    EXPECT_TRUE(IsMissingFile(dir.File(u8"服务.ini")));
    EXPECT_EQ(FilesIn(dir.path()), 1);
}

TEST(FileIoWin, ARefusedReplaceKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("ms.ini");
    ASSERT_TRUE(WriteWholeFileAtomic(path, "old", FileAccess::OwnerOnly).ok);
    // Open elsewhere without delete sharing, as an editor or a virus scanner might hold it.
    HANDLE other = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const WriteResult result = WriteWholeFileAtomic(path, "new", FileAccess::OwnerOnly);
    CloseHandle(other);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("rename"), std::string::npos) << result.reason;
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1);
}

// Made empty, such a path would name the current folder.
TEST(FileIoWin, APathThatIsNoUtf8IsRefused) {
    TempDir dir;
    const std::string path = dir.path() + "\\\xFF";
    const WriteResult result = WriteWholeFileAtomic(path, "x", FileAccess::OwnerOnly);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(ReadWholeFile(path), std::nullopt);
    EXPECT_FALSE(IsMissingFile(path)) << "nothing could be made there";
    EXPECT_EQ(FilesIn(dir.path()), 0);
}

// Makes link lead to target (both in folder) and returns whether it reads as expected. Windows
// makes the link; Wine only pretends to, but runs the Unix ln, whose link it follows as Linux
// does. Wine cannot wait for a Unix program, so the link is awaited instead.
bool MakeSymbolicLink(const std::string& folder, const std::string& link, const std::string& target,
                      const std::string& expected) {
    const std::string linkPath = folder + "\\" + link;
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkW(Wide(linkPath).c_str(), Wide(target).c_str(), kUnprivileged) &&
        ReadWholeFile(linkPath) == expected) {
        return true;
    }
    std::wstring command = L"ln -s " + Wide(target) + L" " + Wide(link);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Wide(folder).c_str(), &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int wait = 0; wait < 500; ++wait) {
        if (ReadWholeFile(linkPath) == expected) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

// A data file that is a link to a file elsewhere (a synced folder, say): the file it leads to is
// replaced in its own folder, and the link stays.
TEST(FileIoWin, ASaveThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    TempDir dir;
    const std::string synced = dir.File(u8"同步");
    ASSERT_TRUE(CreateDirectoryW(Wide(synced).c_str(), nullptr));
    const std::string target = dir.File(u8"同步/服务器.ini");
    ASSERT_TRUE(WriteWholeFileAtomic(target, "old", FileAccess::OwnerOnly).ok);
    if (!MakeSymbolicLink(dir.path(), "ms.ini", u8"同步/服务器.ini", "old")) {
        GTEST_SKIP() << "no symbolic links here"
                     << ReadWholeFile(dir.File("ms.ini")).value_or("none") << dir.path();
    }
    ASSERT_TRUE(WriteWholeFileAtomic(dir.File("ms.ini"), "new", FileAccess::OwnerOnly).ok);
    EXPECT_EQ(ReadFileBytes(target), "new") << "the link was replaced by a file";
    EXPECT_EQ(ReadWholeFile(dir.File("ms.ini")), "new");
    EXPECT_EQ(FilesIn(synced), 1);
    EXPECT_EQ(FilesIn(dir.path()), 2);
}

}  // namespace
}  // namespace vardex
