/*
 * Tests the device list store: save_devices writes devices.json under a data folder, load_devices
 * reads it back, and parse_devices_json holds the reading rules that the table tests check
 * directly. Each file test gets its own PrivateHome, so data_dir() starts empty and no other run's
 * files are read. The helpers build one device with every field set and one with only a serial,
 * and kTwoDevices fixes the exact bytes a save must produce, so any change to key order,
 * indentation or null handling fails here. The last test checks how a stored device takes fields
 * from an adb listing entry.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "store/device_store.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::PrivateHome;
using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;

namespace {

// Every field is set, with edge values: transport_id is the largest 32-bit unsigned value
// (4294967295) and last_connected is negative, so the writer must keep the full unsigned range and
// signed times.
Device full_device() {
    Device d;
    d.serial = "192.168.1.20:5555";
    d.name = "客厅电视";
    d.model = "MiBOX 4";
    d.product = "once";
    d.transport_id = 4294967295u;
    d.connection = ConnectionKind::Tcp;
    d.favorite = true;
    d.group = "lab";
    d.last_connected = -1;
    return d;
}

// Only the serial is set; every other field keeps the Device default, which kTwoDevices shows
// written as null or false, with connection Usb.
Device bare_device(const std::string& serial) {
    Device d;
    d.serial = serial;
    return d;
}

// Exact save output for {full_device(), bare_device("R58M")}: an array with two-space indent, keys
// in a fixed order, unset optionals written as null, and no newline after the closing bracket.
constexpr const char* kTwoDevices =
    "[\n"
    "  {\n"
    "    \"serial\": \"192.168.1.20:5555\",\n"
    "    \"name\": \"客厅电视\",\n"
    "    \"model\": \"MiBOX 4\",\n"
    "    \"product\": \"once\",\n"
    "    \"transport_id\": 4294967295,\n"
    "    \"connection\": \"Tcp\",\n"
    "    \"favorite\": true,\n"
    "    \"group\": \"lab\",\n"
    "    \"last_connected\": -1\n"
    "  },\n"
    "  {\n"
    "    \"serial\": \"R58M\",\n"
    "    \"name\": null,\n"
    "    \"model\": null,\n"
    "    \"product\": null,\n"
    "    \"transport_id\": null,\n"
    "    \"connection\": \"Usb\",\n"
    "    \"favorite\": false,\n"
    "    \"group\": null,\n"
    "    \"last_connected\": null\n"
    "  }\n"
    "]";

// Just the three keys a record cannot omit, without braces, so object_with can append more members
// after them.
constexpr const char* kMinimal = R"("serial": "A", "connection": "Usb", "favorite": false)";

// extra must start with a comma, e.g. object_with(R"(, "x": 1)") gives [{"serial": "A",
// "connection": "Usb", "favorite": false, "x": 1}].
std::string object_with(const std::string& extra) { return "[{" + std::string(kMinimal) + extra + "}]"; }

}  // namespace

TEST(DevicesFile, WrittenByteForByte) {
    PrivateHome home;
    ASSERT_TRUE(save_devices(home.data_dir(), {full_device(), bare_device("R58M")}).ok());
    EXPECT_EQ(read_file(home.data_dir() / "devices.json"), kTwoDevices);
    // An empty list is written as [] on one line, unlike the indented non-empty form.
    ASSERT_TRUE(save_devices(home.data_dir(), {}).ok());
    EXPECT_EQ(read_file(home.data_dir() / "devices.json"), "[]");
}

TEST(DevicesFile, RoundTripIsEqualFieldByField) {
    PrivateHome home;
    Device partial = bare_device("emulator-5554");
    // Mixes set and unset optionals in one record; transport_id 0 checks that zero stays apart
    // from null.
    partial.last_connected = 1765674461;
    partial.transport_id = 0;
    const std::vector<Device> devices = {full_device(), partial, bare_device("R58M")};
    ASSERT_TRUE(save_devices(home.data_dir(), devices).ok());
    // Relies on Device equality covering every field, so a field the writer drops or the reader
    // mistypes fails here.
    EXPECT_EQ(load_devices(home.data_dir()), devices);
}

TEST(DevicesFile, ReadingRules) {
    Device with_name = bare_device("A");
    with_name.name = "n";
    Device tcp = bare_device("A");
    tcp.connection = ConnectionKind::Tcp;
    // Same values as the array-form case below, which has null in the name slot.
    Device positional = full_device();
    positional.name = std::nullopt;

    // The cases state the reading rules: keys may come in any order, unknown keys and their values
    // are skipped, optional keys may be absent or null, and a record may also be a nine-element
    // array in field order, even mixed with objects in one list. A missing required key, a
    // duplicate key (known or unknown), wrong case in the connection name, a wrong JSON type, or
    // an integer outside its range makes the whole text unreadable.
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<Device>> expected;  // none: unreadable
    } cases[] = {
        {"empty list", "[]", std::vector<Device>{}},
        {"only required keys", object_with(""), std::vector<Device>{bare_device("A")}},
        {"keys in any order", R"([{"favorite": false, "name": "n", "connection": "Usb", "serial": "A"}])",
         std::vector<Device>{with_name}},
        {"unknown key skipped", object_with(R"(, "colour": {"r": [1, 2]})"), std::vector<Device>{bare_device("A")}},
        {"optional null", object_with(R"(, "name": null, "last_connected": null)"),
         std::vector<Device>{bare_device("A")}},
        {"array form", R"([["192.168.1.20:5555", null, "MiBOX 4", "once", 4294967295, "Tcp", true, "lab", -1]])",
         std::vector<Device>{positional}},
        {"mixed forms",
         R"([["A", null, null, null, null, "Tcp", false, null, null], {"serial": "A", "connection": "Usb", "favorite": false}])",
         std::vector<Device>{tcp, bare_device("A")}},
        {"missing favorite", R"([{"serial": "A", "connection": "Usb"}])", std::nullopt},
        {"missing serial", R"([{"favorite": false, "connection": "Usb"}])", std::nullopt},
        {"connection lower case", R"([{"serial": "A", "connection": "usb", "favorite": false}])", std::nullopt},
        {"duplicate key", object_with(R"(, "favorite": true)"), std::nullopt},
        {"duplicate unknown key", object_with(R"(, "x": 1, "x": 2)"), std::nullopt},
        {"transport id float", object_with(R"(, "transport_id": 3.0)"), std::nullopt},
        {"transport id too large", object_with(R"(, "transport_id": 4294967296)"), std::nullopt},
        {"transport id negative", object_with(R"(, "transport_id": -1)"), std::nullopt},
        {"time as float", object_with(R"(, "last_connected": 30.0)"), std::nullopt},
        {"name as number", object_with(R"(, "name": 5)"), std::nullopt},
        {"array form too short", R"([["A", null, null, null, null, "Tcp", false, null]])", std::nullopt},
        {"array form null serial", R"([[null, null, null, null, null, "Tcp", false, null, null]])", std::nullopt},
        {"top level object", "{}", std::nullopt},
        {"element not a record", "[1]", std::nullopt},
        {"trailing text", "[] []", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF[]", std::nullopt},
        {"trailing white space", "[]\r\n\t ", std::vector<Device>{}},
    };
    // The table also fixes whole-text rules: only white space may follow the list, a leading
    // byte-order mark is refused, and the top level must be an array.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::vector<Device>> parsed = parse_devices_json(c.text);
        // When the outcome and the expectation disagree, the error's fmt() text is printed to show
        // which rule fired.
        ASSERT_EQ(parsed.ok(), c.expected.has_value()) << (parsed.ok() ? "" : parsed.error().fmt());
        if (c.expected) {
            EXPECT_EQ(*parsed, *c.expected);
        }
    }
}

TEST(DevicesFile, EmptyListLoadsWithoutAMessage) {
    PrivateHome home;
    write_file(home.data_dir() / "devices.json", "[]");
    // A valid empty list must print nothing to stderr and is not moved aside, unlike the
    // unreadable files in the next tests.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_devices(home.data_dir()).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(home.data_dir() / "devices.json"));
}

TEST(DevicesFile, MissingFileIsSilentlyEmpty) {
    PrivateHome home;
    // No devices.json at all is treated like an empty list, again without a message.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_devices(home.data_dir()).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DevicesFile, BadFileIsReportedAndSetAside) {
    struct Case {
        const char* name;
        std::string text;
        // verb is the word the message must start with; text that fails to parse and bytes that
        // are not UTF-8 expect different verbs, so read errors and parse errors are told apart.
        const char* verb;
    } cases[] = {
        {"malformed", R"([{"serial": "A", "connection": "Usb"}])", "解析"},
        {"not UTF-8", "[\xFF]", "读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateHome home;
        const fs::path file = home.data_dir() / "devices.json";
        write_file(file, c.text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(load_devices(home.data_dir()).empty());
        const std::string message = testing::internal::GetCapturedStderr();
        // The message names the file's path and wraps the error detail in fixed text before and
        // after it, ending with a newline.
        EXPECT_TRUE(message.starts_with(std::string(c.verb) + " " + file.string() + " 失败（")) << message;
        EXPECT_TRUE(message.ends_with("），视为无数据\n")) << message;

        // The only copy of the history survives the next save.
        ASSERT_TRUE(save_devices(home.data_dir(), {bare_device("B")}).ok());
        // Exactly one devices.json.corrupt-* file must exist and hold the original bytes, so
        // saving B afterwards did not overwrite the set-aside data.
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(home.data_dir()))
            if (entry.path().filename().string().starts_with("devices.json.corrupt-")) {
                EXPECT_EQ(read_file(entry.path()), c.text);
                ++kept;
            }
        EXPECT_EQ(kept, 1);
    }
}

TEST(DevicesFile, UnknownKeyIsDroppedAtTheNextSave) {
    PrivateHome home;
    // Unknown keys are skipped on load and Device has nowhere to keep them, so saving the loaded
    // list writes only known keys.
    write_file(home.data_dir() / "devices.json", object_with(R"(, "colour": "red")"));
    const std::vector<Device> loaded = load_devices(home.data_dir());
    ASSERT_TRUE(save_devices(home.data_dir(), loaded).ok());
    EXPECT_EQ(read_file(home.data_dir() / "devices.json").find("colour"), std::string::npos);
}

TEST(DevicesFile, FailedRenameKeepsTheOldTargetAndTheTemporaryFile) {
    PrivateHome home;
    // A non-empty folder at devices.json makes the final rename fail, which save_devices reports
    // as an Io error.
    write_file(home.data_dir() / "devices.json" / "keep", "x");
    const Result<void> saved = save_devices(home.data_dir(), {bare_device("A")});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind(), CoreError::Kind::Io);
    EXPECT_TRUE(fs::exists(home.data_dir() / "devices.json" / "keep"));
    // The temporary file is left behind and holds a complete list that parses.
    EXPECT_TRUE(parse_devices_json(read_file(home.data_dir() / "devices.json.tmp")).ok());
}

TEST(DeviceUpdateFromEntry, TakesWhatTheListingKnows) {
    Device stored = full_device();
    AdbDeviceEntry entry;
    entry.serial = "other";
    entry.is_tcp = false;
    entry.transport_id = 7;
    // The listing overwrites product, transport_id and connection even with null, replaces model
    // only when it has one, and leaves serial, name, favorite, group and last_connected untouched,
    // even though the entry's serial differs.
    stored.update_from_entry(entry);
    EXPECT_EQ(stored.model, "MiBOX 4");  // kept: the listing has none
    EXPECT_EQ(stored.product, std::nullopt);
    EXPECT_EQ(stored.transport_id, 7u);
    // is_tcp false maps to Usb, replacing the stored Tcp.
    EXPECT_EQ(stored.connection, ConnectionKind::Usb);
    EXPECT_EQ(stored.serial, "192.168.1.20:5555");
    EXPECT_EQ(stored.name, "客厅电视");
    EXPECT_TRUE(stored.favorite);
    EXPECT_EQ(stored.group, "lab");
    EXPECT_EQ(stored.last_connected, -1);

    entry.model = "X 1";
    entry.product = "p";
    entry.transport_id = std::nullopt;
    entry.is_tcp = true;
    stored.update_from_entry(entry);
    EXPECT_EQ(stored.model, "X 1");
    EXPECT_EQ(stored.product, "p");
    // A null transport_id in the listing clears the stored one instead of keeping 7.
    EXPECT_EQ(stored.transport_id, std::nullopt);
    EXPECT_EQ(stored.connection, ConnectionKind::Tcp);
}
