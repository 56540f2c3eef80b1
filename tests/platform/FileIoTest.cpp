// Whole-file read and the atomic replace.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/FileIo.h"
#include "platform/RunDirectory.h"

namespace vardex {
namespace {

using testing::TempDir;

TEST(FileIo, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("data");
    // A file that does not exist reads as an empty optional, not as an empty string.
    EXPECT_FALSE(ReadWholeFile(path));
    // 3 * 65536 + 17 = 196625 bytes, which is not a whole number of 64 KiB blocks, so a short
    // final block must still come back intact.
    const std::string big(3 * 65536 + 17, '\xA5');
    ASSERT_TRUE(WriteWholeFileAtomic(path, big, FileAccess::OwnerOnly).ok);
    EXPECT_EQ(ReadWholeFile(path), big);
    // An embedded zero byte must survive the round trip, and the empty write after it must replace
    // the whole file.
    ASSERT_TRUE(WriteWholeFileAtomic(path, std::string("a\0b", 3), FileAccess::Everyone).ok);
    EXPECT_EQ(ReadWholeFile(path), std::string("a\0b", 3));
    ASSERT_TRUE(WriteWholeFileAtomic(path, "", FileAccess::Everyone).ok);
    EXPECT_EQ(ReadWholeFile(path), std::string());
    // After three replacements, only "data" may remain in the folder; no temporary file is left
    // behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// A save that was killed before its rename left its temporary file; the next save of the same
// file removes it and nothing else.
TEST(FileIo, TheNextSaveRemovesAbandonedTemporaryFiles) {
    TempDir dir;
    // Only a name made of "data.tmp-" plus a suffix counts as a leftover of "data". The other
    // file's leftover and the bare "data.tmp" must both stay.
    testing::WriteFileBytes(dir.File("data.tmp-a1B2c3"), "a whole copy of the data");
    testing::WriteFileBytes(dir.File("other.tmp-a1B2c3"), "another file's");
    testing::WriteFileBytes(dir.File("data.tmp"), "not ours");
    ASSERT_TRUE(WriteWholeFileAtomic(dir.File("data"), "new", FileAccess::OwnerOnly).ok);
    EXPECT_FALSE(ReadWholeFile(dir.File("data.tmp-a1B2c3")));
    EXPECT_EQ(ReadWholeFile(dir.File("other.tmp-a1B2c3")), "another file's");
    EXPECT_EQ(ReadWholeFile(dir.File("data.tmp")), "not ours");
    EXPECT_EQ(ReadWholeFile(dir.File("data")), "new");
}

TEST(FileIo, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    TempDir dir;
    // Writing into a folder that does not exist fails, and the result gives a reason.
    const WriteResult missingFolder =
        WriteWholeFileAtomic(dir.File("none/data"), "x", FileAccess::OwnerOnly);
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_FALSE(missingFolder.reason.empty());

    std::filesystem::create_directory(dir.File("folder"));
    // When the target is a directory the write fails, and the directory stays in place.
    EXPECT_FALSE(WriteWholeFileAtomic(dir.File("folder"), "x", FileAccess::OwnerOnly).ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
}

TEST(FileIo, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.File("data");
    testing::WriteFileBytes(path, "kept");
    namespace fs = std::filesystem;
    // Only the file loses its write permission; the folder stays writable. The expected failure
    // therefore comes from the file's own permissions.
    fs::permissions(testing::SystemPath(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const WriteResult result = WriteWholeFileAtomic(path, "new", FileAccess::OwnerOnly);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(ReadWholeFile(path), "kept");
    // Owner write is restored so the file can be removed afterwards.
    fs::permissions(testing::SystemPath(path), fs::perms::owner_write, fs::perm_options::add);
}

// A limit of 10 reads the ten-byte file, while 9 gives TooLarge with no bytes, so the limit is
// inclusive. An empty file at limit 0 is still Read.
TEST(FileIo, ReadsAWholeFileUpToALimitAndTellsWhyNot) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("ten"), "0123456789");
    testing::WriteFileBytes(dir.File("empty"), "");
    std::filesystem::create_directory(dir.File("folder"));
    using Kind = ReadResult::Kind;
    struct Case {
        const char* name;
        size_t limit;
        Kind kind;
        std::string bytes;
    } const cases[] = {
        {"ten", 10, Kind::Read, "0123456789"}, {"ten", 9, Kind::TooLarge, ""},
        {"empty", 0, Kind::Read, ""},          {"none", 10, Kind::Missing, ""},
        {"folder", 10, Kind::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at most " + std::to_string(c.limit));
        const ReadResult read = ReadWholeFileAtMost(dir.File(c.name), c.limit);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.bytes, c.bytes);
        // A reason is expected only for failures other than Missing.
        EXPECT_EQ(read.reason.empty(), c.kind == Kind::Read || c.kind == Kind::Missing)
            << read.reason;
    }
}

TEST(FileIo, ACopyReplacesTheFileWithTheSourceAsItIs) {
    TempDir dir;
    // The pattern i * 7 % 251 keeps blocks distinct, so a misplaced block would show. For example,
    // byte 0 is 0, and byte 65536 is 25 * 7 = 175, because 65536 % 251 is 25.
    std::string big(5 * 65536 + 3, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7 % 251);
    }
    testing::WriteFileBytes(dir.File("source"), big);
    testing::WriteFileBytes(dir.File("copy"), "old");
    ASSERT_TRUE(
        CopyWholeFileAtomic(dir.File("source"), dir.File("copy"), FileAccess::OwnerOnly).ok);
    EXPECT_EQ(ReadWholeFile(dir.File("copy")), big);
    // A missing source fails with a reason and leaves the earlier copy untouched.
    const WriteResult missing =
        CopyWholeFileAtomic(dir.File("none"), dir.File("copy"), FileAccess::OwnerOnly);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_EQ(ReadWholeFile(dir.File("copy")), big);
}

// The run directory must be non-empty, end without a slash, and exist. JoinPath("a", "b") having
// size 3 means exactly one separator goes between the parts.
TEST(RunDirectory, IsTheFolderOfThisProgram) {
    const std::string dir = RunDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir)));
    EXPECT_EQ(JoinPath("a", "b").size(), 3u);
}

}  // namespace
}  // namespace vardex
