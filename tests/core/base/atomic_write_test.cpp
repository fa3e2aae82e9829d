// Saving on a disk that fills up: the save fails, the old file stays whole
// and no partial temporary file is left to take what space remains. Saving
// over a temporary path that something else holds: it neither blocks, nor
// writes through a link, nor removes a folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

namespace {

enum class Outcome { Saved, Failed, Hung };

// The save in a child that an alarm ends should it block.
Outcome save_in_child(const fs::path& target, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::_exit(tarvintel_core::atomic_write(target, bytes).ok() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Outcome::Hung;
    return WEXITSTATUS(status) == 0 ? Outcome::Saved : Outcome::Failed;
}

bool stands_a_fifo(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

TEST(AtomicWrite, WhateverStandsAtTheTemporaryPathCannotBlockRedirectOrTruncateTheSave) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& temporary, const fs::path& elsewhere)> make;
        Outcome outcome;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& t, const fs::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }, Outcome::Saved},
        {"link to a file elsewhere", [](const fs::path& t, const fs::path& e) { fs::create_symlink(e, t); },
         Outcome::Saved},
        {"dangling link", [](const fs::path& t, const fs::path& e) { fs::create_symlink(e.parent_path() / "gone", t); },
         Outcome::Saved},
        {"plain stale file", [](const fs::path& t, const fs::path&) { write_file(t, "half a stale sav"); },
         Outcome::Saved},
        {"folder", [](const fs::path& t, const fs::path&) { fs::create_directories(t / "inner"); }, Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvintel_test::TempDir dir;
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "other");
        const fs::path target = dir / "data" / "settings.json";
        const fs::path temporary = dir / "data" / "settings.json.tmp";
        const fs::path elsewhere = dir / "other" / "precious.txt";
        write_file(target, "old");
        write_file(elsewhere, "precious");
        c.make(temporary, elsewhere);

        ASSERT_EQ(save_in_child(target, "new"), c.outcome);

        EXPECT_EQ(read_file(target), c.outcome == Outcome::Saved ? "new" : "old");
        EXPECT_EQ(read_file(elsewhere), "precious");
        EXPECT_FALSE(stands_a_fifo(temporary));
        if (c.outcome == Outcome::Saved) EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        else EXPECT_TRUE(fs::is_directory(temporary / "inner"));
        EXPECT_FALSE(fs::exists(dir / "other" / "gone"));
    }
}
