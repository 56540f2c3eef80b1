// ms.ini on disk: enciphered, private, backed up before the first save, never left half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "StoreBytes.h"
#include "TempDir.h"
#include "store/ProgramState.h"
#include "store/Rc4Crypt.h"

namespace vardex {
namespace {

using testing::Deciphered;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(StoreFile, FirstStartInAnEmptyFolderSavesTheDefaultStore) {
    TempDir dir;
    ProgramState state(dir.path());
    state.LoadStoreAtStart();
    EXPECT_EQ(state.table.Count(), 0);
    EXPECT_EQ(state.startupPassword, "");
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_EQ(Deciphered(dir.File("ms.ini")), "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("ms.ini.bak")));  // nothing was there to keep
}

TEST(StoreFile, ReadsTheStartupPasswordAndKeepsTheFileAsFoundAtStart) {
    TempDir dir;
    const std::string original = Rc4Crypt("h|1||||\r\n#LoadinPass:<pw>\r\n", "7391");
    WriteFileBytes(dir.File("ms.ini"), original);
    ProgramState state(dir.path());
    EXPECT_TRUE(state.LoadStoreAtStart().ok());
    EXPECT_EQ(state.startupPassword, "pw");
    ApplyStore(state.store.StoreBytes(), state.table);
    ASSERT_EQ(state.table.Count(), 1);
    state.table.RemoveAt(1);
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_EQ(ReadFileBytes(dir.File("ms.ini.bak")), original);
    // Later saves leave the backup alone.
    state.startupPassword = "";
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_EQ(ReadFileBytes(dir.File("ms.ini.bak")), original);
    EXPECT_EQ(Deciphered(dir.File("ms.ini")), "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
}

// A store that does not read whole is told at start; its whole records are the servers, never a
// broken one, and the first save keeps the file as it was found in ms.ini.bak.
TEST(StoreFile, AStoreThatDoesNotReadWholeIsToldAndKeptByTheFirstSave) {
    const std::string kStore =
        "127.0.0.4|3389|admin||first|Web\r\n"
        "127.0.0.5|3390|root|pw|second|\r\n"
        "127.0.0.6|3394|user|secret|third|Web\r\n"
        "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n";
    const size_t halfway = kStore.find("user") + 3;
    std::string random(4096, '\0');
    std::mt19937 generator(7);
    for (char& byte : random) {
        byte = static_cast<char>(generator());
    }
    using Problem = LoadOutcome::Problem;
    struct Case {
        const char* name;
        std::optional<std::string> file;  // as it is on the disk; nullopt: none
        Problem problem;
        std::vector<std::string> servers;
    } const cases[] = {
        {"no file", std::nullopt, Problem::None, {}},
        {"an empty file", "", Problem::None, {}},
        {"whole", Rc4Crypt(kStore, "7391"), Problem::None, {"127.0.0.4", "127.0.0.5", "127.0.0.6"}},
        {"cut in half",
         Rc4Crypt(kStore.substr(0, halfway), "7391"),
         Problem::Damaged,
         {"127.0.0.4", "127.0.0.5"}},
        {"zero bytes", std::string(200, '\0'), Problem::Damaged, {}},
        {"deciphering into zero bytes",
         Rc4Crypt(std::string(200, '\0'), "7391"),
         Problem::Damaged,
         {}},
        {"random bytes", random, Problem::Damaged, {}},
        {"under another key", Rc4Crypt(kStore, "1234"), Problem::Damaged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) {
            WriteFileBytes(dir.File("ms.ini"), *c.file);
        }
        ProgramState state(dir.path());
        const LoadOutcome outcome = state.LoadStoreAtStart();
        EXPECT_EQ(outcome.problem, c.problem);
        EXPECT_EQ(outcome.reason.empty(), c.problem == Problem::None) << outcome.reason;
        EXPECT_EQ(outcome.path, dir.File("ms.ini"));
        EXPECT_EQ(outcome.backupPath, dir.File("ms.ini.bak"));
        ApplyStore(state.store.StoreBytes(), state.table);
        std::vector<std::string> servers;
        state.table.ForEach(
            [&servers](int, const ServerRecord& r) { servers.push_back(r.address); });
        EXPECT_EQ(servers, c.servers);
        ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
        if (c.file && !c.file->empty()) {
            EXPECT_TRUE(ReadFileBytes(dir.File("ms.ini.bak")) == *c.file);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.File("ms.ini.bak")));
        }
    }
}

TEST(StoreFile, AFolderInThePlaceOfTheStoreIsUnreadableAndStays) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("ms.ini"));
    ProgramState state(dir.path());
    const LoadOutcome outcome = state.LoadStoreAtStart();
    EXPECT_EQ(outcome.problem, LoadOutcome::Problem::Unreadable);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(state.store.Loaded().problem, LoadOutcome::Problem::Unreadable);
    EXPECT_FALSE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("ms.ini")));
}

// Reading a huge file would cost the memory and time of a store that size; it is not read, and
// the first save keeps it whole all the same.
TEST(StoreFile, AFileTooLargeForAStoreIsNotReadButKept) {
    TempDir dir;
    const std::string path = dir.File("ms.ini");
    WriteFileBytes(path, "the start of something large");
    std::filesystem::resize_file(testing::SystemPath(path), kMaxStoreBytes + 1);
    ProgramState state(dir.path());
    const LoadOutcome outcome = state.LoadStoreAtStart();
    EXPECT_EQ(outcome.problem, LoadOutcome::Problem::Damaged);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(state.store.StoreBytes().empty());
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    const std::string backup = ReadFileBytes(dir.File("ms.ini.bak"));
    EXPECT_EQ(backup.size(), kMaxStoreBytes + 1);
    EXPECT_EQ(backup.substr(0, 28), "the start of something large");
    EXPECT_EQ(Deciphered(path), "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
}

// A store that deciphered into nothing is saved over by its first run; the backup of it must
// outlive the runs that follow, which find a store they can read.
TEST(StoreFile, TheBackupOfAnUnreadableStoreOutlivesLaterRuns) {
    TempDir dir;
    const std::string unreadable = "written under another key, servers and all";
    WriteFileBytes(dir.File("ms.ini"), unreadable);
    for (int run = 1; run <= 3; ++run) {
        ProgramState state(dir.path());
        state.LoadStoreAtStart();
        ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok()) << "run " << run;
        EXPECT_EQ(ReadFileBytes(dir.File("ms.ini.bak")), unreadable) << "run " << run;
    }
    // Another unreadable store found at start is the newer one to keep.
    const std::string newer = "another foreign file";
    WriteFileBytes(dir.File("ms.ini"), newer);
    ProgramState state(dir.path());
    state.LoadStoreAtStart();
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_EQ(ReadFileBytes(dir.File("ms.ini.bak")), newer);
}

// The whole way through ms.ini: a run saves 100,000 servers, the next run reads them and saves
// them back to the same bytes.
TEST(StoreFile, HundredThousandServersComeBackFromTheFileByteIdentical) {
    TempDir dir;
    WindowSettings settings;
    settings.resolutionChoice = 4;
    settings.customWidth = "1280";
    {
        ProgramState first(dir.path());
        first.LoadStoreAtStart();
        for (int i = 0; i < 100000; ++i) {
            ServerRecord r;
            r.address = "10.0." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
            r.port = std::to_string(3389 + i % 7);
            r.password = "pw" + std::to_string(i * 7919);
            r.remark = "\xB7\xFE\xCE\xF1\xC6\xF7" + std::to_string(i);  // 服务器 + number
            r.group = i % 3 ? "Web" : "";
            first.table.Append(r);
        }
        first.startupPassword = "pass";
        ASSERT_TRUE(first.SaveStore(settings).ok());
    }
    const std::string written = ReadFileBytes(dir.File("ms.ini"));
    ProgramState second(dir.path());
    second.LoadStoreAtStart();
    EXPECT_EQ(second.startupPassword, "pass");
    WindowSettings readBack;
    readBack.Apply(ApplyStore(second.store.StoreBytes(), second.table));
    ASSERT_EQ(second.table.Count(), 100000);
    ASSERT_TRUE(second.SaveStore(readBack).ok());
    EXPECT_TRUE(ReadFileBytes(dir.File("ms.ini")) == written);
}

TEST(StoreFile, AFailedBackupLeavesTheStoreUntouchedAndSaysWhy) {
    TempDir dir;
    const std::string original = Rc4Crypt("junk that deciphered into nothing", "7391");
    WriteFileBytes(dir.File("ms.ini"), original);
    std::filesystem::create_directory(dir.File("ms.ini.bak"));  // cannot be replaced by a file
    ProgramState state(dir.path());
    state.LoadStoreAtStart();
    const SaveOutcome outcome = state.SaveStore(WindowSettings{});
    EXPECT_EQ(outcome.problem, SaveOutcome::Problem::Backup);
    EXPECT_EQ(outcome.path, dir.File("ms.ini.bak"));
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(ReadFileBytes(dir.File("ms.ini")), original);
}

// Every store the program writes reads whole at the next start: one too large to read is not
// written.
TEST(StoreFile, AStoreTooLargeToReadIsNotWritten) {
    TempDir dir;
    StoreFile store(dir.File("ms.ini"));
    store.LoadStoreAtStart();
    const SaveOutcome outcome = store.Save(std::string(kMaxStoreBytes + 1, 'x'));
    EXPECT_EQ(outcome.problem, SaveOutcome::Problem::Write);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("ms.ini")));
    EXPECT_TRUE(store.Save(std::string(kMaxStoreBytes, 'x')).ok());
}

TEST(StoreFile, AFailedWriteIsReportedAndTheNextSaveTriesAgain) {
    TempDir dir;
    ProgramState state(dir.File("later"));
    state.LoadStoreAtStart();
    const SaveOutcome outcome = state.SaveStore(WindowSettings{});
    EXPECT_EQ(outcome.problem, SaveOutcome::Problem::Write);
    EXPECT_EQ(outcome.path, dir.File("later/ms.ini"));
    std::filesystem::create_directory(dir.File("later"));
    EXPECT_TRUE(state.SaveStore(WindowSettings{}).ok());
}

}  // namespace
}  // namespace vardex
