// The group file as a run meets it: what the profile functions read is restored, a save keeps
// the file's encoding and line ends, and a file that did not read whole is told and kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "groups/GroupCatalogue.h"
#include "groups/GroupFile.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Utf16LeFile(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Gbk(std::u16string_view text) {
    return *Utf16ToGbk(text);
}

std::vector<std::string> Names(const ComboState& catalogue) {
    std::vector<std::string> names;
    for (const ComboItem& item : catalogue.items) {
        names.push_back(item.name);
    }
    return names;
}

// Files the profile functions read as Web and DB with DB picked, and what a save of Mail added
// makes of each: the same encoding and line ends, the value replaced where it stood.
TEST(GroupFile, RestoresWhatTheProfileFunctionsReadAndSavesItInPlace) {
    struct Case {
        const char* name;
        std::string before;
        TextEncoding encoding;
        std::string after;
    } const cases[] = {
        {"UTF-16LE, as Notepad saves Unicode",
         Utf16LeFile(u"[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>2<|>DB\r\n"),
         TextEncoding::Utf16Le,
         Utf16LeFile(
             u"[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>Mail<|>0<||>3<|>Mail\r\n")},
        {"lines ending in CR alone",
         Gbk(u"[组合框]\r组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>2<|>DB\r[其他]\r"),
         TextEncoding::Gbk,
         Gbk(u"[组合框]\r组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>Mail<|>0<||>3<|>Mail\r[其他]"
             u"\r")},
        {"single quotes",
         Gbk(u"[组合框]\r\n组合框1='所有分组<|>0<||>Web<|>0<||>DB<|>0<||>2<|>DB'\r\n"),
         TextEncoding::Gbk,
         Gbk(u"[组合框]\r\n组合框1=所有分组<|>0<||>Web<|>0<||>DB<|>0<||>Mail<|>0<||>3<|>Mail\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = GroupFilePath(dir.path());
        WriteFileBytes(path, c.before);
        GroupFile file(path);
        ComboState catalogue = file.RestoreGroupCatalogue();
        EXPECT_TRUE(file.Found().whole()) << file.Found().reason;
        EXPECT_EQ(file.Found().encoding, c.encoding);
        EXPECT_EQ(Names(catalogue), (std::vector<std::string>{Gbk(u"所有分组"), "Web", "DB"}));
        EXPECT_EQ(catalogue.text, "DB");
        ASSERT_EQ(AddGroup(catalogue, "Mail").outcome, GroupOutcome::Added);
        ASSERT_TRUE(file.SaveGroupCatalogue(catalogue).ok);
        EXPECT_EQ(ReadFileBytes(path), c.after);
    }
}

// What could not be read would be lost by a save: the file is kept as it was for the whole run,
// and the free save refuses too.
TEST(GroupFile, AFileThatDidNotReadWholeIsToldAndNeverSavedOver) {
    using Problem = IniValueRead::Problem;
    std::string manyGroups;
    for (int i = 0; manyGroups.size() <= kMaxIniValueBytes; ++i) {
        manyGroups += "Group" + std::to_string(i) + "<|>0<||>";
    }
    manyGroups += "1<|>Group1";
    const std::string header = Gbk(u"[组合框]\r\n组合框1=");
    struct Case {
        const char* name;
        std::string file;
        Problem problem;
        size_t groups;  // restored all the same; 0: as many as the start of the value holds
    } const cases[] = {
        {"a value past the read limit", header + manyGroups + "\r\n", Problem::TooLong, 0},
        {"a group name GBK cannot hold",
         Utf16LeFile(u"[组合框]\r\n组合框1=所有分组<|>0<||>가<|>0<||>1<|>가\r\n"), Problem::NotGbk,
         2},
        {"UTF-16 without its mark",
         Utf16LeFile(u"[组合框]\r\n组合框1=Web<|>0<||>0<|>Web\r\n").substr(2), Problem::NotText, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = GroupFilePath(dir.path());
        WriteFileBytes(path, c.file);
        GroupFile file(path);
        const ComboState catalogue = file.RestoreGroupCatalogue();
        EXPECT_EQ(file.Found().problem, c.problem);
        EXPECT_FALSE(file.Found().reason.empty());
        if (c.groups == 0) {
            EXPECT_GT(catalogue.items.size(), 100u);
        } else {
            EXPECT_EQ(catalogue.items.size(), c.groups);
        }
        const WriteResult saved = file.SaveGroupCatalogue(catalogue);
        EXPECT_FALSE(saved.ok);
        EXPECT_FALSE(saved.reason.empty());
        EXPECT_FALSE(SaveComboValue(path, kGroupComboName, catalogue).ok);
        EXPECT_TRUE(ReadFileBytes(path) == c.file);
    }
}

// Its groups never reached the catalogue: however the file is by the time of a save, the run
// does not replace it.
TEST(GroupFile, AFileThatCouldNotBeReadAtTheRestoreIsNotReplaced) {
    TempDir dir;
    const std::string path = GroupFilePath(dir.path());
    std::filesystem::create_directory(testing::SystemPath(path));
    GroupFile file(path);
    const ComboState catalogue = file.RestoreGroupCatalogue();
    EXPECT_EQ(file.Found().problem, IniValueRead::Problem::Unreadable);
    EXPECT_FALSE(file.Found().reason.empty());
    EXPECT_EQ(catalogue.items, InitialGroupCatalogue().items);
    EXPECT_FALSE(file.SaveGroupCatalogue(catalogue).ok);
    EXPECT_TRUE(std::filesystem::is_directory(testing::SystemPath(path)));
    // The user puts the file right while the program runs.
    std::filesystem::remove(testing::SystemPath(path));
    const std::string groups = Gbk(u"[组合框]\r\n组合框1=Web<|>0<||>0<|>Web\r\n");
    WriteFileBytes(path, groups);
    EXPECT_FALSE(file.SaveGroupCatalogue(catalogue).ok);
    EXPECT_EQ(ReadFileBytes(path), groups);
}

TEST(GroupFile, AMissingFileIsWholeAndMadeByTheFirstSave) {
    TempDir dir;
    const std::string path = GroupFilePath(dir.path());
    GroupFile file(path);
    const ComboState catalogue = file.RestoreGroupCatalogue();
    EXPECT_TRUE(file.Found().whole());
    EXPECT_EQ(catalogue.items, InitialGroupCatalogue().items);
    ASSERT_TRUE(file.SaveGroupCatalogue(catalogue).ok);
    EXPECT_EQ(ReadFileBytes(path), Gbk(u"[组合框]\r\n组合框1=所有分组<|>0<||>0<|>所有分组\r\n"));
}

}  // namespace
}  // namespace vardex
