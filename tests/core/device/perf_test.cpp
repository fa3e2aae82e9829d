/*
 * Checks the performance helpers. parse_cpu_times reads the aggregate cpu line of /proc/stat into
 * a total and an idle count, and cpu_usage_percent compares two such readings. parse_battery_level
 * turns dumpsys battery text into a level from 0 to 100. PerfHistory keeps a bounded run of
 * numbered samples, each deriving its memory percentage from a processes::MemInfo. Sequence
 * numbers come from a counter that keeps rising through trimming and clear.
 */
#include <gtest/gtest.h>

#include "device/perf.h"
#include "device_fixtures.h"

using namespace tarvintel_core;

TEST(ParseCpuTimes, ReadsTheAggregateLine) {
    EXPECT_EQ(parse_cpu_times(device_fixture("proc_stat.txt")), (CpuTimes{1000, 850}));
    // Only a line labelled exactly "cpu" counts, and the first such line decides. Every field is
    // summed into the total, with unreadable or negative fields counting as zero. Idle is the
    // fourth field plus the fifth, so "10 x 5 20 -3 1" gives a total of 36 and idle of 20. Sums
    // saturate at UINT64_MAX.
    struct Case {
        const char* text;
        CpuTimes expected;
    } cases[] = {
        {"cpu0 1 2 3 4\ncpu1 5 6 7 8\n", {0, 0}},
        {"intr 5\n  cpu\t10 x 5 20 -3 1\n", {36, 20}},
        {"cpu x y\ncpu 1 1 1 1\n", {0, 0}},  // the first aggregate line decides
        {"cpu\n", {0, 0}},
        {"cpus 1 2 3\n", {0, 0}},
        {"cpu\u00A01 2 3 4 5\n", {15, 9}},
        {"cpu 18446744073709551615 1\n", {UINT64_MAX, 0}},
        {"", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_cpu_times(c.text), c.expected);
    }
}

TEST(CpuUsagePercent, FromTwoReadings) {
    // Usage is the busy share of the total's growth: the total grows by 200 and idle by 50, so 150
    // / 200 gives 75 percent.
    EXPECT_FLOAT_EQ(cpu_usage_percent({1000, 850}, {1200, 900}), 75.0f);
    // When the total does not grow, the result is zero rather than a division by zero.
    EXPECT_FLOAT_EQ(cpu_usage_percent({1000, 850}, {1000, 900}), 0.0f);
    EXPECT_FLOAT_EQ(cpu_usage_percent({1000, 850}, {900, 800}), 0.0f);
    // Idle going backwards counts as no idle growth, which gives full usage.
    EXPECT_FLOAT_EQ(cpu_usage_percent({1000, 850}, {1200, 800}), 100.0f);
    // Idle growing more than the total clamps the result to zero.
    EXPECT_FLOAT_EQ(cpu_usage_percent({1000, 0}, {1100, 500}), 0.0f);
}

TEST(ParseBatteryLevel, ReadsLevelAndScale) {
    EXPECT_EQ(parse_battery_level(device_fixture("dumpsys_battery.txt")), 57u);
    // The level is level * 100 / scale, rounded half away from zero and clamped to 0..100. So 2 of
    // 3 gives 67, 150 gives 100 and -4 gives 0. The scale defaults to 100. A zero scale gives
    // nullopt, as does a missing or unreadable last level line. Keys are case-sensitive.
    struct Case {
        const char* text;
        std::optional<uint32_t> level;
    } cases[] = {
        {"Current Battery Service state:\n  AC powered: false\n  level: 57\n  scale: 100\n  voltage: 4012\n", 57},
        {"  level: 5\n  scale: 10\n", 50},
        {"  level: 5\n  scale: 0\n", std::nullopt},
        {"  scale: 100\n", std::nullopt},
        {"  level: 150\n", 100},
        {"  level: 57\n  level: full\n", std::nullopt},
        {"  level: x\n  level: 40\n", 40},
        {"  scale: 50\n  scale: ?\n  level: 30\n", 30},  // unreadable last scale counts as 100
        {"  level: 2\n  scale: 3\n", 67},
        {"  level: 1\n  scale: 8\n", 13},  // 12.5 rounds away from zero
        {"  Level: 57\n", std::nullopt},
        {"  level: -4\n", 0},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_battery_level(c.text), c.level);
    }
}

TEST(PerfHistory, KeepsTheNewestSamplesAndCountsOn) {
    PerfHistory history(3);
    const processes::MemInfo mem{1000, 0, 250, 0, 0, 0, 0};
    // Five pushes into three slots drop the two oldest, leaving sequence numbers 2, 3 and 4.
    for (int i = 0; i < 5; ++i) history.push(10.0f, mem, 40.0f);
    std::vector<uint64_t> seqs;
    for (const auto& s : history.samples()) seqs.push_back(s.seq);
    EXPECT_EQ(seqs, (std::vector<uint64_t>{2, 3, 4}));
    // mem_percent is (total - available) / total: (1000 - 250) / 1000 gives 75.
    EXPECT_FLOAT_EQ(history.samples().back().mem_percent, 75.0f);
    EXPECT_EQ(history.samples().back().mem_total_kb, 1000u);
    EXPECT_EQ(history.samples().back().temperature, 40.0f);
    // clear empties the samples but keeps the counter, so the next push is numbered 5.
    history.clear();
    const PerfSample sample = history.push(1.0f, mem, std::nullopt);
    EXPECT_EQ(sample.seq, 5u);
    ASSERT_EQ(history.samples().size(), 1u);
    EXPECT_EQ(history.samples()[0], sample);
}

TEST(PerfHistory, CapacityZeroStoresNothingButCounts) {
    // With capacity zero, nothing is kept but every push still takes a number.
    PerfHistory history(0);
    EXPECT_EQ(history.push(1.0f, {}, std::nullopt).seq, 0u);
    EXPECT_EQ(history.push(1.0f, {}, std::nullopt).seq, 1u);
    EXPECT_TRUE(history.samples().empty());
    EXPECT_EQ(history.next_seq(), 2u);
}

TEST(PerfHistory, MemoryPercentEdgeCases) {
    // A zero total gives 0. Available above total gives 0 rather than a negative value. With
    // MemAvailable at zero, free + buffers + cached (100 + 50 + 350) count as available, giving 50
    // percent.
    struct Case {
        const char* label;
        processes::MemInfo mem;
        float percent;
    } cases[] = {
        {"no total", {0, 0, 500, 0, 0, 0, 0}, 0.0f},
        {"available above total", {1000, 0, 2000, 0, 0, 0, 0}, 0.0f},
        // Older kernels print no MemAvailable: free + buffers + cached count as available.
        {"no MemAvailable", {1000, 100, 0, 50, 350, 0, 0}, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PerfHistory history;
        EXPECT_FLOAT_EQ(history.push(0.0f, c.mem, std::nullopt).mem_percent, c.percent);
    }
    PerfHistory history;
    const auto old_kernel = processes::parse_meminfo(device_fixture("meminfo_no_available.txt"));
    const float percent = history.push(0.0f, old_kernel, std::nullopt).mem_percent;
    EXPECT_NEAR(percent, 48.6f, 0.1f);  // (830888 - 38260 - 25072 - 364416) / 830888
    // A default-constructed history holds 120 samples.
    EXPECT_EQ(history.capacity(), 120u);
}
