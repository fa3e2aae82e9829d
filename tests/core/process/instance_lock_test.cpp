#include <gtest/gtest.h>

#include "process/instance_lock.h"
#include "test_env.h"

using tarvintel_core::InstanceLock;

TEST(InstanceLock, OneHolderPerDataFolderUntilItIsReleased) {
    tarvintel_test::TempDir dir;
    const auto folder = dir / "data" / "Tarvintel";  // created by the first acquire
    auto first = InstanceLock::acquire(folder);
    ASSERT_TRUE(first.ok()) << first.error().fmt();
    ASSERT_TRUE(first->has_value());

    auto second = InstanceLock::acquire(folder);
    ASSERT_TRUE(second.ok()) << second.error().fmt();
    EXPECT_FALSE(second->has_value());

    auto elsewhere = InstanceLock::acquire(dir / "other");
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error().fmt();
    EXPECT_TRUE(elsewhere->has_value());

    first->reset();
    auto after = InstanceLock::acquire(folder);
    ASSERT_TRUE(after.ok()) << after.error().fmt();
    EXPECT_TRUE(after->has_value());
}
