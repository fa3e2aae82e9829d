// The real program started twice on one private data folder: the second
// start says the program is running and leaves the stores alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "process/runner.h"
#include "test_env.h"

using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether some process holds the lock on the folder's lock file.
bool lock_is_held(const fs::path& data_dir) {
    const int fd = ::open((data_dir / "instance.lock").c_str(), O_RDONLY | O_CLOEXEC);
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

TEST(TwoInstances, SecondStartOnTheSameDataFolderExitsWithoutTouchingTheStores) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    tarvintel_test::ScopedEnv adb("TARVINTEL_ADB", std::string(FAKE_ADB_PATH));
    const fs::path data_dir = home.data_dir();
    write_file(data_dir / "devices.json", "[]");

    const pid_t first = ::fork();
    if (first == 0) {
        ::execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(first, 0);
    for (int i = 0; i < 600 && !lock_is_held(data_dir); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(lock_is_held(data_dir)) << "the first instance never took its lock";
    const auto before = store_files(data_dir);

    auto second = tarvintel_core::run_with_timeout(PROGRAM_PATH, {}, 60s);

    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);

    ASSERT_TRUE(second.ok()) << second.error().fmt();
    EXPECT_EQ(second->exit_code, 0) << second->err;
    EXPECT_NE(second->err.find("已在运行"), std::string::npos) << second->err;
    EXPECT_EQ(store_files(data_dir), before);
}
