/*
 * Tests how an adb "devices -l" listing becomes entries. Lines count only after the header line.
 * Each line gives a serial, a state word and optional key:value pairs. is_tcp_serial decides from
 * the serial alone whether the device is a network one.
 */
#include <gtest/gtest.h>

#include "adb/device_list.h"

using namespace tarvintel_core;

// Underscores in the model value become spaces (Pixel_7 gives "Pixel 7"), other values stay as
// written, and the trailing blank line adds no entry.
TEST(ParseDeviceList, ReadsAnEmulatorLineWithItsPairs) {
    auto entries = parse_device_list(
        "List of devices attached\n"
        "emulator-5554          device product:sdk model:Pixel_7 device:generic transport_id:3\n"
        "\n");
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    EXPECT_EQ(e.serial, "emulator-5554");
    EXPECT_EQ(e.state.kind, DeviceState::Kind::Device);
    EXPECT_EQ(e.model, "Pixel 7");
    EXPECT_EQ(e.product, "sdk");
    EXPECT_EQ(e.device, "generic");
    EXPECT_EQ(e.transport_id, 3u);
    EXPECT_FALSE(e.is_tcp);
}

// Notices starting with '*' are dropped and CRLF endings are accepted. A serial with no state word
// is skipped. An unknown state word keeps its text under Kind::Other.
TEST(ParseDeviceList, SkipsDaemonNoticesAndLinesWithoutState) {
    auto entries = parse_device_list(
        "* daemon not running; starting now at tcp:5037\r\n"
        "* daemon started successfully\r\n"
        "List of devices attached\r\n"
        "192.168.1.20:5555\toffline\r\n"
        "lonely-serial\r\n"
        "box1 recovery transport_id:abc usb:1-1\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].serial, "192.168.1.20:5555");
    EXPECT_EQ(entries[0].state.kind, DeviceState::Kind::Offline);
    EXPECT_FALSE(entries[0].model || entries[0].product || entries[0].device || entries[0].transport_id);
    EXPECT_TRUE(entries[0].is_tcp);
    EXPECT_EQ(entries[1].state.kind, DeviceState::Kind::Other);
    EXPECT_EQ(entries[1].state.word, "recovery");
    // transport_id:abc is not a number, so the id stays unset and the line is still kept.
    EXPECT_FALSE(entries[1].transport_id);
}

// Without the header no line is taken, even one that parses on its own.
TEST(ParseDeviceList, NoHeaderMeansNoEntries) {
    EXPECT_TRUE(parse_device_list("emulator-5554 device\n").empty());
    EXPECT_TRUE(parse_device_list("").empty());
}

// A repeated key keeps its last value (model:A then model:B_C gives "B C"), a leading '+' still
// reads as 7, and state words match by case, so "Device" is Other.
TEST(ParseDeviceLine, LaterPairWinsAndPlusIsAccepted) {
    auto e = parse_device_line("s1 device transport_id:+7 model:A model:B_C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->transport_id, 7u);
    EXPECT_EQ(e->model, "B C");
    EXPECT_EQ(parse_device_line("s1 unauthorized")->state.kind, DeviceState::Kind::Unauthorized);
    EXPECT_EQ(parse_device_line("s1 bootloader")->state.kind, DeviceState::Kind::Bootloader);
    EXPECT_EQ(parse_device_line("s1 Device")->state.kind, DeviceState::Kind::Other);
}

// TCP means a non-empty host, a colon, and a port of 1 to 65535 in digits only: 05555 passes, +80
// and 0 fail. An IPv6 host needs brackets followed directly by a colon.
TEST(IsTcpSerial, StrictHostColonPort) {
    struct Case {
        const char* serial;
        bool want;
    } cases[] = {
        {"10.0.0.5:5555", true},
        {"host:05555", true},
        {"10.0.0.5:0", false},
        {":5555", false},
        {"10.0.0.5:", false},
        {"10.0.0.5:70000", false},
        {"fe80::1:5555", false},
        {"emulator-5554", false},
        {"h:65535", true},
        {"h:65536", false},
        {"h:+80", false},
        {"[fe80::1]:5555", true},
        {"[fe80::1%wlan0]:37000", true},
        {"[]:5555", false},
        {"[fe80::1]", false},
        {"[fe80::1]:0", false},
        {"[fe80::1]5555", false},
        {"[fe80::1:5555", false},
    };
    for (const auto& c : cases) {
        // Names the serial in the output, since all cases share one expectation.
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(is_tcp_serial(c.serial), c.want);
    }
}
