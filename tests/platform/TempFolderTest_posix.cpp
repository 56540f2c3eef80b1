// The private temporary folder on Linux and the private write of a file in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Environment_posix.h"
#include "TempDir.h"
#include "platform/TempFolder.h"

namespace vardex {
namespace {

using testing::TempDir;

// Points XDG_RUNTIME_DIR at a fresh folder for one test.
class RuntimeDirTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so runtime's folder already exists when it is
    // exported. Passing 1 overwrites any value already set.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }
    TempDir runtime;
    // This is the expected private folder, runtime/vardex; the fixture does not create it.
    std::string folder = runtime.File("vardex");

private:
    testing::SavedEnvironment saved_{"XDG_RUNTIME_DIR"};
};

TEST_F(RuntimeDirTest, FolderIsMade0700WithATrailingSeparator) {
    ::umask(0);
    // The umask is cleared just above, so the 0700 checked next can only come from the mode the
    // code sets itself.
    EXPECT_EQ(PrivateTempFolder(), folder + "/");
    EXPECT_EQ(testing::FileMode(folder), 0700u);
    EXPECT_EQ(PrivateTempFolder(), folder + "/") << "an existing private folder is taken";
}

// No runtime folder, or one the session named but that is not there (a login without one, a
// folder removed meanwhile): the user's own folder in /tmp.
TEST_F(RuntimeDirTest, WithoutUsableRuntimeDirItIsTheUsersFolderInTmp) {
    // For example, an effective uid of 1000 gives "/tmp/vardex-1000/".
    const std::string expected = "/tmp/vardex-" + std::to_string(::geteuid()) + "/";
    ::unsetenv("XDG_RUNTIME_DIR");
    const auto got = PrivateTempFolder();
    // PrivateTempFolder returns nullopt when this folder exists but fails the privacy checks.
    if (!got) {
        GTEST_SKIP() << expected << " exists here and is not private; left alone";
    }
    EXPECT_EQ(got, expected);
    const std::string missing = runtime.File("gone");
    // Both a missing absolute folder and a relative setting fall back to the same /tmp folder.
    for (const char* setting : {missing.c_str(), "relative/run"}) {
        SCOPED_TRACE(setting);
        ::setenv("XDG_RUNTIME_DIR", setting, 1);
        EXPECT_EQ(PrivateTempFolder(), expected);
    }
    // The fallback must not create the missing runtime folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(RuntimeDirTest, FolderIsRefusedWhenNotPrivate) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& made, const std::string& aside);
    };
    const Case cases[] = {
        {"a symlink to a private folder",
         [](const std::string& made, const std::string& aside) {
             ::mkdir(aside.c_str(), 0700);
             ASSERT_EQ(::symlink(aside.c_str(), made.c_str()), 0);
         }},
        {"group may read",
         [](const std::string& made, const std::string&) { ::mkdir(made.c_str(), 0750); }},
        {"others may enter",
         [](const std::string& made, const std::string&) { ::mkdir(made.c_str(), 0701); }},
        {"a file",
         [](const std::string& made, const std::string&) { testing::WriteFileBytes(made, "x"); }},
    };
    ::umask(0);
    // Each case starts from nothing, because the last case's plant is removed first. With the
    // umask at 0, every mode below is exact. Even a symlink to a 0700 folder is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(runtime.File("aside"));
        c.plant(folder, runtime.File("aside"));
        EXPECT_EQ(PrivateTempFolder(), std::nullopt);
    }
}

TEST_F(RuntimeDirTest, FolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The new owner is euid + 1. A group of -1 leaves the group unchanged.
    ASSERT_EQ(::chown(folder.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(PrivateTempFolder(), std::nullopt);
}

TEST(WritePrivateFile, Is0600AndRewritesWhole) {
    TempDir dir;
    const std::string path = dir.File("connection");
    ::umask(0);
    // The 5000-byte write followed by "short" checks that a rewrite truncates instead of leaving
    // the old tail.
    ASSERT_TRUE(WritePrivateFile(path, std::string(5000, 'a')).ok);
    EXPECT_EQ(testing::FileMode(path), 0600u);
    ASSERT_TRUE(WritePrivateFile(path, "short").ok);
    EXPECT_EQ(testing::ReadFileBytes(path), "short");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(WritePrivateFile(path, "again").ok);
    EXPECT_EQ(testing::FileMode(path), 0600u) << "a file left readable from before is closed again";
}

TEST(WritePrivateFile, PlantedSymlinkIsNotFollowed) {
    TempDir dir;
    const std::string target = dir.File("target");
    testing::WriteFileBytes(target, "precious");
    const std::string path = dir.File("connection");
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    // The write through the link must fail and leave the link's target untouched.
    EXPECT_FALSE(WritePrivateFile(path, "password 51:b:00").ok);
    EXPECT_EQ(testing::ReadFileBytes(target), "precious");

    const std::string dangling = dir.File("dangling");
    // For a dangling link, failing is not enough: the file it points to must not be created
    // either.
    ASSERT_EQ(::symlink(dir.File("made-through-link").c_str(), dangling.c_str()), 0);
    EXPECT_FALSE(WritePrivateFile(dangling, "x").ok);
    EXPECT_FALSE(std::filesystem::exists(dir.File("made-through-link")));
}

TEST(WritePrivateFile, PlantedFifoIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string path = dir.File("connection");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opened for writing with nobody reading, a FIFO would block; the write must just fail.
    EXPECT_FALSE(WritePrivateFile(path, "x").ok);
}

}  // namespace
}  // namespace vardex
