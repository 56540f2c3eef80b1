// Linux file modes of the atomic replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Environment_posix.h"
#include "TempDir.h"
#include "platform/FileIo.h"

namespace vardex {
namespace {

TEST(FileIoPosix, OwnerOnlyIs0600AndEveryoneIs0644) {
    testing::TempDir dir;
    ASSERT_TRUE(WriteWholeFileAtomic(dir.File("private"), "x", FileAccess::OwnerOnly).ok);
    ASSERT_TRUE(WriteWholeFileAtomic(dir.File("shared"), "x", FileAccess::Everyone).ok);
    EXPECT_EQ(testing::FileMode(dir.File("private")), 0600u);
    EXPECT_EQ(testing::FileMode(dir.File("shared")), 0644u);
}

// A temporary file that another save holds locked is that save's work in progress.
TEST(FileIoPosix, ATemporaryFileInUseIsNotTakenForAnAbandonedOne) {
    testing::TempDir dir;
    const std::string inUse = dir.File("data.tmp-Q7x9Zk");
    testing::WriteFileBytes(inUse, "being written");
    const int fd = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(WriteWholeFileAtomic(dir.File("data"), "x", FileAccess::OwnerOnly).ok);
    EXPECT_EQ(ReadWholeFile(inUse), "being written");
    ::close(fd);
    EXPECT_TRUE(WriteWholeFileAtomic(dir.File("data"), "y", FileAccess::OwnerOnly).ok);
    EXPECT_FALSE(ReadWholeFile(inUse));
}

}  // namespace
}  // namespace vardex
