/*
 * Tests how the data folder and the tool search folders are derived from environment variables and
 * the working directory, and how a tool file is picked from those folders. ScopedEnv and ScopedCwd
 * set or unset one variable, or change the working directory, only for their scope. Each step can
 * therefore remove a higher-priority variable and check the next fallback. find_in_dirs is checked
 * to return the first regular file, following good links, and find_tool to search only the tool
 * folders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "process/locations.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::ScopedCwd;
using tarvintel_test::ScopedEnv;
using tarvintel_test::TempDir;
namespace fs = std::filesystem;

TEST(DataDir, FollowsAppdataThenXdgThenHomeThenCwd) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    {
        ScopedEnv a("APPDATA", "/x/appdata");
        EXPECT_EQ(data_dir(), fs::path("/x/appdata/Tarvintel"));
    }
    // Unsetting APPDATA for the rest of the test lets XDG_CONFIG_HOME decide; each later unset
    // peels off one more level until only the working directory remains.
    ScopedEnv a("APPDATA", std::nullopt);
    {
        ScopedEnv x("XDG_CONFIG_HOME", "/x/config");
        EXPECT_EQ(data_dir(), fs::path("/x/config/Tarvintel"));
    }
    ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
    {
        ScopedEnv h("HOME", "/x/home");
        // With HOME alone the app folder sits under .config, while the other two variables get the
        // app folder directly.
        EXPECT_EQ(data_dir(), fs::path("/x/home/.config/Tarvintel"));
    }
    ScopedEnv h("HOME", std::nullopt);
    EXPECT_EQ(data_dir(), fs::current_path() / "Tarvintel");
}

TEST(ToolDirs, OrderIsExeBinDataBinExeCwdBin) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // APPDATA is set so the second entry is predictable; the other three come from the
    // executable's folder and the temporary working directory.
    ScopedEnv a("APPDATA", "/x/appdata");
    const auto dirs = tool_dirs();
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[0], exe_dir() / "bin");
    EXPECT_EQ(dirs[1], fs::path("/x/appdata/Tarvintel/bin"));
    EXPECT_EQ(dirs[2], exe_dir());
    EXPECT_EQ(dirs[3], fs::current_path() / "bin");
}

TEST(FindInDirs, SkipsAFolderNamedLikeTheToolAndTakesTheFirstFile) {
    TempDir dir;
    fs::create_directories(dir / "first" / "adb");
    tarvintel_test::write_file(dir / "second" / "adb", "x");
    tarvintel_test::write_file(dir / "third" / "adb", "x");
    // The missing folder is skipped without error and the folder named adb in first is passed
    // over, so the file in second wins over the one in third.
    auto found = find_in_dirs({dir / "missing", dir / "first", dir / "second", dir / "third"}, "adb");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, dir / "second" / "adb");
    EXPECT_FALSE(find_in_dirs({dir / "first"}, "adb"));
}

TEST(FindInDirs, FollowsLinksButNotDanglingOnes) {
    TempDir dir;
    tarvintel_test::write_file(dir / "real" / "adb", "x");
    fs::create_directories(dir / "linked");
    fs::create_directories(dir / "dangling");
    fs::create_symlink(dir / "real" / "adb", dir / "linked" / "adb");
    fs::create_symlink(dir / "nowhere", dir / "dangling" / "adb");
    // The dangling link is listed first yet skipped; the good link is returned as the link's own
    // path, not its target.
    EXPECT_EQ(find_in_dirs({dir / "dangling", dir / "linked"}, "adb"), dir / "linked" / "adb");
}

TEST(FindTool, NeverLooksOnThePath) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // APPDATA and the working directory both point at the empty temporary folder, so every tool
    // folder is empty.
    ScopedEnv a("APPDATA", dir.path().string());
    // "sh" is on PATH but in none of the tool folders.
    EXPECT_FALSE(find_tool("sh"));
}
