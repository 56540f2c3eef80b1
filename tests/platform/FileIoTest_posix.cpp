// Linux file modes of the atomic replace, and the replace through symbolic links.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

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

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A data file that is a link to a file elsewhere (a synced folder, say): the save replaces the
// file the links lead to, in that file's own folder, and every link stays as it was.
TEST(FileIoPosix, ASaveThroughSymbolicLinksReplacesTheFileTheyLeadTo) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name in the folder, target
        std::string target;  // under "synced"; "" when it is not there before the save
    } const cases[] = {
        {"absolute", {{"data", "@/synced/data"}}, "data"},
        {"relative", {{"data", "synced/data"}}, "data"},
        {"relative, through a linked folder", {{"data", "via/data"}, {"via", "synced"}}, "data"},
        {"a chain", {{"data", "hop"}, {"hop", "synced/other"}}, "other"},
        {"to a file not there yet", {{"data", "synced/new"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string synced = dir.File("synced");
        std::filesystem::create_directory(synced);
        std::string target = synced + "/" + (c.target.empty() ? "new" : c.target);
        if (!c.target.empty()) {
            testing::WriteFileBytes(target, "old");
        }
        for (const auto& [name, to] : c.links) {
            const std::string text = to[0] == '@' ? dir.path() + to.substr(1) : to;
            ASSERT_EQ(::symlink(text.c_str(), dir.File(name).c_str()), 0);
        }
        ASSERT_TRUE(WriteWholeFileAtomic(dir.File("data"), "new", FileAccess::OwnerOnly).ok);
        EXPECT_EQ(testing::ReadFileBytes(target), "new");
        EXPECT_EQ(testing::FileMode(target), 0600u);
        EXPECT_EQ(ReadWholeFile(dir.File("data")), "new");
        for (const auto& [name, to] : c.links) {
            ASSERT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
            EXPECT_EQ(std::filesystem::read_symlink(dir.File(name)).string(),
                      to[0] == '@' ? dir.path() + to.substr(1) : to);
        }
        EXPECT_EQ(Names(synced), std::set<std::string>{target.substr(synced.size() + 1)});
    }
}

TEST(FileIoPosix, WhatCannotBeReadAsAFileIsUnreadableNotMissing) {
    testing::TempDir dir;
    ASSERT_EQ(::symlink("gone", dir.File("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", dir.File("loop").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const char* name : {"dangling", "loop", "fifo"}) {
        SCOPED_TRACE(name);
        const ReadResult read = ReadWholeFileAtMost(dir.File(name), 100);
        EXPECT_EQ(read.kind, ReadResult::Kind::Unreadable);
        EXPECT_FALSE(read.reason.empty());
    }
    // A loop of links leads to no file that a save could replace.
    const WriteResult loop = WriteWholeFileAtomic(dir.File("loop"), "x", FileAccess::OwnerOnly);
    EXPECT_FALSE(loop.ok);
    EXPECT_FALSE(loop.reason.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("loop")));
}

}  // namespace
}  // namespace vardex
