/*
 * Checks the order in which locate looks for the scrcpy executable. A TARVINTEL_SCRCPY variable
 * that names a file comes first, then the data folder's bin, then the build-time tool folder; if
 * none has it, locate gives nothing. Each test gets a private home and working folder.
 */
#include <gtest/gtest.h>

#include "process/locations.h"
#include "scrcpy/locate.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using scrcpy::process::locate;
using tarvintel_test::PrivateHome;
using tarvintel_test::ScopedCwd;
using tarvintel_test::ScopedEnv;
using tarvintel_test::TempDir;
using tarvintel_test::write_file;

// A private data folder and current folder, and no build-time tool folder,
// so that a scrcpy installed on the machine is never found.
class LocateScrcpy : public ::testing::Test {
protected:
    // The build folder is cleared both here and in the destructor, so a folder set by one test
    // never carries into the next.
    LocateScrcpy() : cwd_(work_.path()) { tarvintel_core::set_build_tool_dir_for_testing(std::nullopt); }
    ~LocateScrcpy() override { tarvintel_core::set_build_tool_dir_for_testing(std::nullopt); }

    // Only the name and the file's presence matter to these tests; the content is a bare shell
    // line.
    fs::path put_in_data_bin() {
        const fs::path tool = home_.data_dir() / "bin" / tarvintel_core::kScrcpyExecutable;
        fs::create_directories(tool.parent_path());
        write_file(tool, "#!/bin/sh\n");
        return tool;
    }

    PrivateHome home_;
    TempDir work_;
    // Declared after work_, so the current folder changes only once the temporary folder exists,
    // and it is restored before that folder goes.
    ScopedCwd cwd_;
};

TEST_F(LocateScrcpy, UnusableVariableFallsBackToTheToolFolders) {
    const fs::path in_data_bin = put_in_data_bin();
    fs::create_directories(work_ / "a-folder");
    // Unset, empty, a folder and a missing path: none of them names a file, so each one falls back
    // to the data bin.
    const std::optional<std::string> values[] = {std::nullopt, "", (work_ / "a-folder").string(),
                                                 (work_ / "missing").string()};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value_or("<unset>"));
        ScopedEnv env("TARVINTEL_SCRCPY", value);
        EXPECT_EQ(locate(), in_data_bin);
    }
}

TEST_F(LocateScrcpy, VariableNamingAFileIsUsedUnchanged) {
    put_in_data_bin();
    write_file(work_ / "my-mirror-tool", "x");
    ScopedEnv env("TARVINTEL_SCRCPY", "./my-mirror-tool");
    // The value is returned as given, still relative, and not resolved against the current folder.
    EXPECT_EQ(locate(), fs::path("./my-mirror-tool"));
}

TEST_F(LocateScrcpy, BuildFolderIsTriedLastThenNothing) {
    ScopedEnv env("TARVINTEL_SCRCPY", std::nullopt);
    EXPECT_EQ(locate(), std::nullopt);
    TempDir fixed;
    write_file(fixed / tarvintel_core::kScrcpyExecutable, "x");
    tarvintel_core::set_build_tool_dir_for_testing(fixed.path());
    EXPECT_EQ(locate(), fixed / tarvintel_core::kScrcpyExecutable);
    // Once the data bin holds the tool, it wins over the build folder.
    const fs::path in_data_bin = put_in_data_bin();
    EXPECT_EQ(locate(), in_data_bin);
}

}  // namespace
