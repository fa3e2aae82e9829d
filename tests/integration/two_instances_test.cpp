// The real program started twice on one private data folder: the second
// start says the program is running and leaves the stores alone, whatever
// stands in the folder. Where no lock can be had, the program does not run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "process/runner.h"
#include "test_env.h"

using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether some process holds the lock on the data folder.
bool lock_is_held(const fs::path& data_dir) {
    const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);  // drops the lock when this probe took it
    return held;
}

std::map<fs::path, std::string> store_files(const fs::path& data_dir) {
    std::map<fs::path, std::string> files;
    for (const char* name : {"settings.json", "devices.json", "mirror.json"})
        if (fs::exists(data_dir / name)) files[name] = read_file(data_dir / name);
    return files;
}

}  // namespace

struct FolderState {
    const char* name;
    std::function<void(const fs::path& data_dir)> before_first;
    std::function<void(const fs::path& data_dir)> while_first_runs;
};

class TwoInstances : public testing::TestWithParam<FolderState> {};

TEST_P(TwoInstances, SecondStartOnTheSameDataFolderExitsWithoutTouchingTheStores) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    tarvintel_test::ScopedEnv adb("TARVINTEL_ADB", std::string(FAKE_ADB_PATH));
    const fs::path data_dir = home.data_dir();
    write_file(data_dir / "devices.json", "[]");
    GetParam().before_first(data_dir);

    const pid_t first = ::fork();
    if (first == 0) {
        ::execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(first, 0);
    for (int i = 0; i < 600 && !lock_is_held(data_dir); ++i) std::this_thread::sleep_for(50ms);
    const bool first_locked = lock_is_held(data_dir);
    GetParam().while_first_runs(data_dir);
    const auto before = store_files(data_dir);

    std::optional<tarvintel_core::Result<tarvintel_core::CommandOutput>> second;
    if (first_locked) second.emplace(tarvintel_core::run_with_timeout(PROGRAM_PATH, {}, 60s));

    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
    fs::permissions(data_dir, fs::perms::owner_all);

    ASSERT_TRUE(first_locked) << "the first instance never took its lock";
    ASSERT_TRUE(second->ok()) << second->error().fmt();
    EXPECT_EQ((*second)->exit_code, 0) << (*second)->err;
    EXPECT_NE((*second)->err.find("已在运行"), std::string::npos) << (*second)->err;
    EXPECT_EQ(store_files(data_dir), before);
}

const auto kNothing = [](const fs::path&) {};

INSTANTIATE_TEST_SUITE_P(
    FolderStates, TwoInstances,
    testing::Values(
        FolderState{"plain", kNothing, kNothing},
        FolderState{"lock_name_is_a_folder",
                    [](const fs::path& dir) { fs::create_directories(dir / "instance.lock" / "inner"); }, kNothing},
        FolderState{"lock_name_is_a_dangling_link",
                    [](const fs::path& dir) { fs::create_symlink(dir / "gone", dir / "instance.lock"); }, kNothing},
        FolderState{"lock_file_deleted_while_the_first_runs",
                    [](const fs::path& dir) { write_file(dir / "instance.lock", ""); },
                    [](const fs::path& dir) { fs::remove(dir / "instance.lock"); }},
        FolderState{"read_only_data_folder", kNothing,
                    [](const fs::path& dir) { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoInstanceLock, StartWithoutAnyLockSaysWhyAndWhichFolderAndExitsWithOne) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    tarvintel_test::ScopedEnv adb("TARVINTEL_ADB", std::string(FAKE_ADB_PATH));
    const fs::path data_dir = home.data_dir();
    fs::create_directories(data_dir.parent_path());
    write_file(data_dir, "a file where the data folder belongs");

    auto run = tarvintel_core::run_with_timeout(PROGRAM_PATH, {}, 60s);

    ASSERT_TRUE(run.ok()) << run.error().fmt();
    EXPECT_EQ(run->exit_code, 1) << run->err;
    EXPECT_NE(run->err.find("无法锁定数据文件夹 " + data_dir.string()), std::string::npos) << run->err;
    EXPECT_EQ(read_file(data_dir), "a file where the data folder belongs");
}
