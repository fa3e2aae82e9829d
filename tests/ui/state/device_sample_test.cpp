/*
 * Tests read_device_sample against a FakeAdb that gives one canned reply to every call. Both tests
 * ask for memory and battery only. The first checks that those parts carry parsed values while cpu
 * and temperature come back as successful empty optionals. The second makes adb fail and checks
 * that only the asked parts fail. Each test holds a PrivateHome for its whole span.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_adb_scenario.h"
#include "state/device_sample.h"
#include "test_env.h"

using tarvintel_core::SampleRequest;
using tarvintel_ui::DeviceSample;
using tarvintel_ui::read_device_sample;

namespace {

// Sets memory and battery and leaves cpu and temperature at SampleRequest's defaults, which these
// tests expect to come back as not asked.
SampleRequest memory_and_battery() {
    SampleRequest request;
    request.memory = true;
    request.battery = true;
    return request;
}

}  // namespace

// What was not asked for reads as nothing, never as a failure, whatever adb does.
TEST(DeviceSample, PartsNotAskedForAreEmptySuccesses) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    const std::pair<std::string, int> memory{"MemTotal: 4000 kB\nMemAvailable: 1000 kB\n", 0};
    // The reply gives memory's text and then the battery level line, each with exit code 0, and is
    // given to whatever call the fake receives.
    adb.otherwise(tarvintel_test::sample_answer({memory, {"level: 57\n", 0}}));

    const DeviceSample sample = read_device_sample(adb.path(), "dev1", memory_and_battery());
    ASSERT_TRUE(sample.memory.ok());
    ASSERT_TRUE(sample.memory->has_value());
    // 4000 is taken straight from the MemTotal line, in its kB units.
    EXPECT_EQ((*sample.memory)->mem_total, 4000u);
    ASSERT_TRUE(sample.battery.ok());
    EXPECT_EQ(*sample.battery, std::optional<uint32_t>(57));
    ASSERT_TRUE(sample.cpu.ok());
    EXPECT_FALSE(sample.cpu->has_value());
    ASSERT_TRUE(sample.temperature.ok());
    EXPECT_FALSE(sample.temperature->has_value());
}

TEST(DeviceSample, AFailedAdbFailsOnlyTheAskedParts) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    // Every adb call now fails with the device offline message.
    adb.otherwise(tarvintel_test::fail("error: device offline"));

    const DeviceSample sample = read_device_sample(adb.path(), "dev1", memory_and_battery());
    EXPECT_FALSE(sample.memory.ok());
    EXPECT_FALSE(sample.battery.ok());
    // cpu and temperature stay ok because nothing was asked of them, even though adb failed.
    EXPECT_TRUE(sample.cpu.ok());
    EXPECT_TRUE(sample.temperature.ok());
}
