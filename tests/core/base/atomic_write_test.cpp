// Saving on a disk that fills up: the save fails, the old file stays whole
// and no partial temporary file is left to take what space remains.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/atomic_write.h"
#include "test_env.h"

using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;

namespace {

// The save in a child whose files may not grow past 4 KiB (a full disk for
// this one process); its exit code says whether the save reported failure.
bool save_fails_when_the_disk_fills(const fs::path& target, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::_exit(tarvintel_core::atomic_write(target, bytes).ok() ? 1 : 0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(AtomicWrite, FullDiskKeepsTheOldFileAndRemovesThePartialCopy) {
    tarvintel_test::TempDir dir;
    const fs::path target = dir / "settings.json";
    write_file(target, "{\"old\": true}");

    EXPECT_TRUE(save_fails_when_the_disk_fills(target, std::string(64 * 1024, 'x')));

    EXPECT_EQ(read_file(target), "{\"old\": true}");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST(AtomicWrite, FullDiskOnAFirstSaveLeavesNothingBehind) {
    tarvintel_test::TempDir dir;
    EXPECT_TRUE(save_fails_when_the_disk_fills(dir / "devices.json", std::string(64 * 1024, 'x')));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(AtomicWrite, FailedRenameKeepsTheOldFileAndTheWholeNewCopy) {
    tarvintel_test::TempDir dir;
    const fs::path target = dir / "mirror.json";
    fs::create_directories(target / "inner");  // a folder that is not empty cannot be replaced

    EXPECT_FALSE(tarvintel_core::atomic_write(target, "new").ok());
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    EXPECT_EQ(read_file(dir / "mirror.json.tmp"), "new");
}
