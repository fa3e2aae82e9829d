/*
 * Checks that acquiring the instance lock on a data folder gives the first caller a holder and any
 * later caller an empty optional, until that holder is reset. acquire returns a Result wrapping an
 * optional lock: it is an error only when the folder itself cannot be used, and an empty optional
 * means another holder exists. A case table puts odd entries at the lock's name or makes the
 * folder read-only, to show none of them lets a second holder in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "process/instance_lock.h"
#include "test_env.h"

using tarvintel_core::InstanceLock;

TEST(InstanceLock, OneHolderPerDataFolderUntilItIsReleased) {
    tarvintel_test::TempDir dir;
    const auto folder = dir / "data" / "Tarvintel";  // created by the first acquire
    auto first = InstanceLock::acquire(folder);
    ASSERT_TRUE(first.ok()) << first.error().fmt();
    ASSERT_TRUE(first->has_value());

    // A second acquire in the same process is refused with an empty optional inside an ok()
    // Result, not with an error.
    auto second = InstanceLock::acquire(folder);
    ASSERT_TRUE(second.ok()) << second.error().fmt();
    EXPECT_FALSE(second->has_value());

    // A different folder has its own lock, so holding one folder does not block another.
    auto elsewhere = InstanceLock::acquire(dir / "other");
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error().fmt();
    EXPECT_TRUE(elsewhere->has_value());

    // Resetting the optional destroys the holder, which must release the lock so the next acquire
    // on the same folder succeeds.
    first->reset();
    auto after = InstanceLock::acquire(folder);
    ASSERT_TRUE(after.ok()) << after.error().fmt();
    EXPECT_TRUE(after->has_value());
}

// Whatever stands at a name inside the folder, and a folder that may not be
// written, change nothing: the first holder keeps the folder to itself.
TEST(InstanceLock, HoldsWhateverStandsInTheFolder) {
    // before_first prepares the folder before the first acquire, and while_held changes it after
    // the first lock is taken but before the second acquire.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> before_first;
        std::function<void(const std::filesystem::path& folder)> while_held;
    };
    const auto nothing = [](const std::filesystem::path&) {};
    const Case cases[] = {
        {"old lock name is a folder",
         [](const auto& folder) { std::filesystem::create_directories(folder / "instance.lock" / "inner"); }, nothing},
        {"old lock name is a dangling link",
         [](const auto& folder) { std::filesystem::create_symlink(folder / "gone", folder / "instance.lock"); },
         nothing},
        {"old lock file deleted while held",
         [](const auto& folder) { tarvintel_test::write_file(folder / "instance.lock", ""); },
         [](const auto& folder) { std::filesystem::remove(folder / "instance.lock"); }},
        {"read-only folder", nothing,
         [](const auto& folder) {
             std::filesystem::permissions(folder,
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvintel_test::TempDir dir;
        const auto folder = dir / "Tarvintel";
        std::filesystem::create_directories(folder);
        c.before_first(folder);
        auto first = InstanceLock::acquire(folder);
        ASSERT_TRUE(first.ok()) << first.error().fmt();
        ASSERT_TRUE(first->has_value());
        c.while_held(folder);

        auto second = InstanceLock::acquire(folder);
        ASSERT_TRUE(second.ok()) << second.error().fmt();
        EXPECT_FALSE(second->has_value());
        // Permissions are restored at the end of each case so the TempDir of the read-only case
        // can delete what is inside it.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
}

TEST(InstanceLock, NoFolderToLockIsAnError) {
    tarvintel_test::TempDir dir;
    // A regular file stands where the folder should be, so acquire can neither create nor lock it
    // and must report an Io error rather than an empty optional.
    tarvintel_test::write_file(dir / "Tarvintel", "a file where the data folder belongs");
    auto lock = InstanceLock::acquire(dir / "Tarvintel");
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(lock.error().kind(), tarvintel_core::CoreError::Kind::Io);
}
