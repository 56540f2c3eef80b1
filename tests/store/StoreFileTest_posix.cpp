// ms.ini on Linux: private to its owner, and whole after a SIGKILL at any moment of a save.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreBytes.h"
#include "TempDir.h"
#include "store/ProgramState.h"
#include "store/Rc4Crypt.h"

namespace vardex {
namespace {

using testing::Deciphered;
using testing::ReadFileBytes;
using testing::TempDir;

TEST(StoreFilePosix, TheStoreAndItsBackupAreReadableByTheOwnerOnly) {
    TempDir dir;
    testing::WriteFileBytes(dir.File("ms.ini"), "old");
    ::chmod(dir.File("ms.ini").c_str(), 0644);
    ProgramState state(dir.path());
    state.LoadStoreAtStart();
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    for (const char* name : {"ms.ini", "ms.ini.bak"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.File(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

// A store the program cannot read (owned by root after a start through sudo, say) is told at
// start and must come through a run and its saves untouched. Root reads everything, so root runs
// the program as nobody.
TEST(StoreFilePosix, AStoreThatCannotBeReadIsNeverReplaced) {
    TempDir dir;
    const std::string path = dir.File("ms.ini");
    testing::WriteFileBytes(path, "servers that must not be lost");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the folder itself is writable
    auto run = [&dir] {
        ProgramState state(dir.path());
        const LoadOutcome loaded = state.LoadStoreAtStart();
        if (loaded.problem != LoadOutcome::Problem::Unreadable || loaded.reason.empty()) {
            return 3;
        }
        const SaveOutcome outcome = state.SaveStore(WindowSettings{});
        return outcome.ok() || outcome.reason.empty() ? 1 : 0;
    };
    if (::geteuid() == 0) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? run() : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: the save went ahead, 2: could not become nobody, 3: the load told nothing";
    } else {
        EXPECT_EQ(run(), 0);
    }
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(path), "servers that must not be lost");
    EXPECT_FALSE(std::filesystem::exists(dir.File("ms.ini.bak")));
}

// ms.ini and its backup kept in a synced folder through links: both files there are replaced
// and both links stay.
TEST(StoreFilePosix, TheStoreAndItsBackupAreSavedThroughSymbolicLinks) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("synced"));
    const std::string original = Rc4Crypt("h|1||||\r\n#LoadinPass:<>\r\n", "7391");
    testing::WriteFileBytes(dir.File("synced/ms.ini"), original);
    testing::WriteFileBytes(dir.File("synced/ms.ini.bak"), Rc4Crypt("#LoadinPass:<>\r\n", "7391"));
    ASSERT_EQ(::symlink("synced/ms.ini", dir.File("ms.ini").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("synced/ms.ini.bak").c_str(), dir.File("ms.ini.bak").c_str()), 0);
    ProgramState state(dir.path());
    ASSERT_TRUE(state.LoadStoreAtStart().ok());
    ApplyStore(state.store.StoreBytes(), state.table);
    ASSERT_EQ(state.table.Count(), 1);
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    EXPECT_EQ(Deciphered(dir.File("synced/ms.ini")),
              "h|1||||\r\n#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
    EXPECT_EQ(ReadFileBytes(dir.File("synced/ms.ini.bak")), original);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("ms.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("ms.ini.bak")));
}

// The helper saves two different 20,000-server stores in turn; killed at any moment, it must
// leave one of them whole.
TEST(StoreFile, KillDuringASaveNeverLeavesAPartialStore) {
    const std::string helper = STORE_SAVE_LOOP_PATH;
    TempDir dir;
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::execl(helper.c_str(), helper.c_str(), dir.path().c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char first = 0;
        ASSERT_EQ(::read(out[0], &first, 1), 1) << "the helper saved nothing";
        ::usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(out[0]);

        const std::string text = Deciphered(dir.File("ms.ini"));
        ServerTable table;
        const StoreSettings settings = ApplyStore(text, table);
        ASSERT_EQ(table.Count(), 20000) << "round " << round;
        ASSERT_TRUE(settings.customWidth == "0" || settings.customWidth == "1");
        ASSERT_EQ(text.substr(text.size() - 16), "#LoadinPass:<>\r\n") << "round " << round;
    }
    // What the killed saves left behind goes with the next save.
    ProgramState state(dir.path());
    state.LoadStoreAtStart();
    ASSERT_TRUE(state.SaveStore(WindowSettings{}).ok());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "ms.ini" || name == "ms.ini.bak") << name;
    }
}

}  // namespace
}  // namespace vardex
