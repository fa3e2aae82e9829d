#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pages/files/local_paths.h"
#include "test_env.h"

using tarvintel_ui::pages::files::download_dir;
using tarvintel_ui::pages::files::upload_file_name;

TEST(UploadFileName, TakesTheLastComponentOrNone) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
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

TEST(DownloadDir, PrefersUserProfileThenHome) {
    tarvintel_test::ScopedEnv profile("USERPROFILE", "/profile");
    tarvintel_test::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(download_dir(), std::filesystem::path("/profile/Downloads"));
    tarvintel_test::ScopedEnv no_profile("USERPROFILE", std::nullopt);
    EXPECT_EQ(download_dir(), std::filesystem::path("/home/u/Downloads"));
    tarvintel_test::ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(download_dir(), std::filesystem::current_path());
}
