// The group file on Linux: a file that is there but cannot be read is never replaced, and one
// that is a link is saved through.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "TempDir.h"
#include "groups/GroupCatalogue.h"

namespace vardex {
namespace {

using testing::TempDir;

// A save reads the file first to keep what else it holds; when that read fails, writing only
// our value over it would lose the rest.
TEST(GroupFilePosix, AFileThatCannotBeReadIsLeftAlone) {
    TempDir dir;
    const std::string path = GroupFilePath(dir.path());
    // A link to itself exists but cannot be opened, even by root.
    ASSERT_EQ(::symlink("fz.ini", path.c_str()), 0);
    const WriteResult result = SaveComboValue(path, kGroupComboName, InitialGroupCatalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path), "fz.ini");
}

TEST(GroupFilePosix, AGroupFileThatIsALinkIsSavedThrough) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("synced"));
    const std::string target = dir.File("synced/fz.ini");
    testing::WriteFileBytes(target, "; the user's\r\n");
    const std::string path = GroupFilePath(dir.path());
    ASSERT_EQ(::symlink("synced/fz.ini", path.c_str()), 0);
    ASSERT_TRUE(SaveComboValue(path, kGroupComboName, InitialGroupCatalogue()).ok);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    const std::string saved = testing::ReadFileBytes(target);
    EXPECT_EQ(saved.substr(0, 14), "; the user's\r\n");
    EXPECT_NE(saved.find(kGroupComboName), std::string::npos);
    EXPECT_EQ(RestoreGroupCatalogue(path).items, InitialGroupCatalogue().items);
}

}  // namespace
}  // namespace vardex
