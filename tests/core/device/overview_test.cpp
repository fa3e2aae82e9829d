/*
 * Checks the parsers that turn raw device command output into typed values: getprop listings,
 * /proc/meminfo, df and /proc/cpuinfo. Each parser gets either a stored fixture through
 * device_fixture or an inline string. Expected structs are compared whole, so a field that is
 * missing or unreadable shows up as its zero or empty default. The compact byte-size formatter
 * used to display these values is checked at the end.
 */
#include <gtest/gtest.h>

#include "device/overview.h"
#include "device_fixtures.h"

using namespace tarvintel_core;

TEST(ParseGetprop, ReadsBracketedLines) {
    const PropertyMap props = parse_getprop(device_fixture("getprop_rk3588.txt"));
    EXPECT_EQ(getprop_value(props, "ro.product.model"), "Box 4K");
    // The map keeps the bracketed value exactly, including its trailing blank, while getprop_value
    // trims it.
    EXPECT_EQ(props.at("ro.product.model"), "Box 4K ");
    // The value runs to the line's last closing bracket, so a "]: [" inside it survives.
    EXPECT_EQ(props.at("ro.x"), "a]: [b");
    EXPECT_EQ(props.count("ro.vendor.empty"), 1u);
    // An empty value is still stored as a key, but getprop_value reports it as absent.
    EXPECT_FALSE(getprop_value(props, "ro.vendor.empty"));
    EXPECT_FALSE(getprop_value(props, "ro.unclosed"));
    EXPECT_FALSE(getprop_value(props, "ro.missing"));
    EXPECT_EQ(props.size(), 14u);  // the nameless and unclosed lines are skipped

    // A later duplicate overwrites an earlier one and CRLF endings are accepted; blanks outside
    // the brackets are stripped but blanks inside are kept.
    const PropertyMap later = parse_getprop("[a]: [1]\r\n[a]: [2]\r\n[b]: []: []\n  [ c ]: [ 3 ]  \n[d]: [");
    EXPECT_EQ(later.at("a"), "2");
    EXPECT_EQ(later.at("b"), "]: [");
    EXPECT_EQ(later.at("c"), " 3 ");
    EXPECT_EQ(later.count("d"), 0u);
}

TEST(ParseMeminfoKb, TotalAndAvailableInBytes) {
    EXPECT_EQ(parse_meminfo_kb(device_fixture("meminfo_modern.txt")), (MemoryBytes{2097152000, 1048576000}));
    // Without MemAvailable, the available figure is MemFree alone: 38260 kB times 1024 gives
    // 39178240.
    EXPECT_EQ(parse_meminfo_kb(device_fixture("meminfo_no_available.txt")), (MemoryBytes{850829312, 39178240}));
    // Scaling by 1024 saturates at UINT64_MAX instead of wrapping.
    EXPECT_EQ(parse_meminfo_kb("MemTotal: 18446744073709551615 kB\n"), (MemoryBytes{UINT64_MAX, 0}));
    EXPECT_EQ(parse_meminfo_kb(""), (MemoryBytes{}));
}

TEST(ParseDf, PicksTheDataLine) {
    EXPECT_EQ(parse_df(device_fixture("df_data.txt")), (DiskUsage{5120000000, 25600000000}));
    EXPECT_EQ(parse_df(device_fixture("df_human.txt")), (DiskUsage{}));
    // Sizes are in 1K blocks, so 100 total and 40 used become 102400 and 40960 bytes, with used
    // listed first.
    EXPECT_EQ(parse_df("Filesystem 1K-blocks Used Available Use% Mounted on\n/dev/root 100 40 60 40% /\n"),
              (DiskUsage{40 * 1024, 100 * 1024}));
    // The /data line is chosen over the other mounts, even when it comes last.
    EXPECT_EQ(parse_df("/dev/root 100 40 60 40% /\n/dev/a 300 10 290 4% /cache\n/dev/dm 200 50 150 25% /data\n"),
              (DiskUsage{50 * 1024, 200 * 1024}));
    EXPECT_EQ(parse_df("tmpfs 1 2\n"), (DiskUsage{}));
}

TEST(ParseCpuinfo, HardwareAndProcessorCount) {
    // With no Hardware line the name stays empty, yet all eight processors are still counted.
    EXPECT_EQ(parse_cpuinfo(device_fixture("cpuinfo_arm64.txt")), (CpuInfo{"", 8}));
    EXPECT_EQ(parse_cpuinfo(device_fixture("cpuinfo_amlogic_box.txt")), (CpuInfo{"Amlogic", 4}));
}

// 1536 shows as 1.5K with one decimal and a ".0" cut. 1048575 stays in K and rounds to "1024K". G
// is the largest unit, so 2^40 bytes is "1024G".
TEST(FormatSizeCompact, UnitsAndTrailingZeroCut) {
    struct Case {
        uint64_t n;
        const char* text;
    } cases[] = {{0, "0B"},
                 {512, "512B"},
                 {1023, "1023B"},
                 {1024, "1K"},
                 {1536, "1.5K"},
                 {2048, "2K"},
                 {1048575, "1024K"},
                 {1048576, "1M"},
                 {3355443, "3.2M"},
                 {1073741824, "1G"},
                 {1099511627776ull, "1024G"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(format_size_compact(c.n), c.text);
    }
    EXPECT_EQ(format_used_total(0, 1073741824), "0B / 1G");
}
