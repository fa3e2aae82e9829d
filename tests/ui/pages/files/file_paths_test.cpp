/*
 * Tests the local path helpers: the file name an upload takes from a local path, the download
 * folder read from the XDG user-dirs file or else HOME, creating that folder, and joining a name
 * onto it only when the result stays inside. Environment variables are set through scoped guards,
 * so each test leaves them as it found them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pages/files/local_paths.h"
#include "test_env.h"

using tarvintel_ui::pages::files::download_dir;
using tarvintel_ui::pages::files::download_target;
using tarvintel_ui::pages::files::ensure_download_dir;
using tarvintel_ui::pages::files::upload_file_name;

TEST(UploadFileName, TakesTheLastComponentOrNone) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    // A trailing slash or "." gives the parent's name, ".." and the root give none, and a byte
    // that is not valid UTF-8 comes back as the replacement character.
    const Case cases[] = {
        {"/tmp/a.txt", "a.txt"},
        {"a.txt", "a.txt"},
        {"/tmp/dir/", "dir"},
        {"/tmp/dir/.", "dir"},
        {"/tmp/it's a file", "it's a file"},
        {"/tmp/..", std::nullopt},
        {"..", std::nullopt},
        {"/", std::nullopt},
        {".", std::nullopt},
        {"/tmp/\xff.bin", "\xEF\xBF\xBD.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(upload_file_name(c.path), c.name);
    }
}

// XDG_CONFIG_HOME points at a temporary folder so user-dirs.dirs is read from there, and HOME is
// fixed so "$HOME" expands to /home/u.
TEST(DownloadDir, TheXdgDownloadFolderElseHomeDownloads) {
    tarvintel_test::TempDir config;
    tarvintel_test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    tarvintel_test::ScopedEnv home("HOME", "/home/u");
    struct Case {
        const char* user_dirs;  // nullptr: no user-dirs.dirs
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "/home/u/Downloads"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", "/home/u/下载"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/data/dl"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/u/Downloads"},  // the home itself: switched off
        {"XDG_DOWNLOAD_DIR=\"relative\"\n", "/home/u/Downloads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_dirs ? c.user_dirs : "none");
        // Removed before each case so one case's file never leaks into the next; removing a
        // missing file is not an error.
        std::filesystem::remove(config.path() / "user-dirs.dirs");
        if (c.user_dirs) tarvintel_test::write_file(config.path() / "user-dirs.dirs", c.user_dirs);
        EXPECT_EQ(download_dir(), std::filesystem::path(c.expected));
    }
    // With HOME unset, the current working directory is the fallback.
    tarvintel_test::ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(download_dir(), std::filesystem::current_path());
}

TEST(DownloadDir, IsCreatedWhenMissing) {
    tarvintel_test::TempDir home;
    tarvintel_test::ScopedEnv home_env("HOME", home.path().string());
    tarvintel_test::ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    auto made = ensure_download_dir();
    ASSERT_TRUE(made.ok()) << made.error().fmt();
    EXPECT_EQ(*made, home.path() / "Downloads");
    EXPECT_TRUE(std::filesystem::is_directory(*made));

    // A regular file where the folder should be makes creation fail.
    std::filesystem::remove(*made);
    tarvintel_test::write_file(*made, "a file in the way");
    EXPECT_FALSE(ensure_download_dir().ok());
}

TEST(DownloadTarget, StaysInsideTheFolder) {
    const std::filesystem::path folder = "/home/u/Downloads";
    EXPECT_EQ(download_target(folder, "a b.txt"), folder / "a b.txt");
    EXPECT_EQ(download_target(folder, "..."), folder / "...");
    // Empty, dot names, separators and absolute paths could leave the folder, so they give none.
    for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(download_target(folder, name), std::nullopt);
    }
}
