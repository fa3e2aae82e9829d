/*
 * Tests the mirror settings file (mirror.json), the screenshot config file (screenshot.json) and
 * parse_u16_trimmed. Both files load from a data folder and fall back to defaults when the file is
 * absent or breaks a rule; for the mirror file that fallback replaces the whole record, not single
 * fields. required_keys and object_text build input text, and required_record is the
 * MirrorSettings that this text should load as.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "store/mirror_settings.h"
#include "store/screenshot_config.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::PrivateHome;
using tarvintel_test::read_file;
using tarvintel_test::write_file;

namespace {

// Exact save of MirrorSettings::defaults(): twenty-one keys in a fixed order, the seven unset
// optionals as null, and no final newline.
constexpr const char* kDefaultMirrorFile =
    "{\n"
    "  \"video_codec\": \"H264\",\n"
    "  \"audio_enabled\": true,\n"
    "  \"audio_codec\": \"Opus\",\n"
    "  \"max_size\": null,\n"
    "  \"bit_rate_mbps\": null,\n"
    "  \"max_fps\": null,\n"
    "  \"new_display\": null,\n"
    "  \"show_touches\": false,\n"
    "  \"stay_awake\": false,\n"
    "  \"turn_screen_off\": false,\n"
    "  \"fullscreen\": false,\n"
    "  \"borderless\": false,\n"
    "  \"always_on_top\": false,\n"
    "  \"no_control\": false,\n"
    "  \"window_title\": null,\n"
    "  \"record_path\": null,\n"
    "  \"record_format\": \"Mp4\",\n"
    "  \"port\": null,\n"
    "  \"keyboard\": \"Sdk\",\n"
    "  \"mouse\": \"Sdk\",\n"
    "  \"gamepad\": \"Disabled\"\n"
    "}";

// The fourteen required keys with values that differ from the defaults where they can.
std::map<std::string, std::string> required_keys() {
    // Values are raw JSON text, so strings carry their own quotes; being a map, the keys come out
    // sorted rather than in file order, which the loader must accept.
    return {
        {"video_codec", "\"Av1\""}, {"audio_enabled", "false"},  {"audio_codec", "\"Aac\""},   {"show_touches", "true"},
        {"stay_awake", "true"},     {"turn_screen_off", "true"}, {"fullscreen", "true"},       {"borderless", "true"},
        {"always_on_top", "true"},  {"no_control", "true"},      {"record_format", "\"Mkv\""}, {"keyboard", "\"Uhid\""},
        {"mouse", "\"Aoa\""},       {"gamepad", "\"Sdk\""},
    };
}

// out.size() > 1 tells the first member from the rest, e.g. {{"a","1"},{"b","2"}} gives {"a": 1,
// "b": 2}.
std::string object_text(const std::map<std::string, std::string>& members) {
    std::string out = "{";
    for (const auto& [key, value] : members) out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    return out + "}";
}

// Matches required_keys() value for value, with every optional left unset.
MirrorSettings required_record() {
    MirrorSettings m;
    m.video_codec = VideoCodec::Av1;
    m.audio_enabled = false;
    m.audio_codec = AudioCodec::Aac;
    m.show_touches = m.stay_awake = m.turn_screen_off = m.fullscreen = m.borderless = m.always_on_top = m.no_control =
        true;
    m.record_format = RecordFormat::Mkv;
    m.keyboard = HidMode::Uhid;
    m.mouse = HidMode::Aoa;
    m.gamepad = HidMode::Sdk;
    return m;
}

}  // namespace

TEST(MirrorFile, DefaultRecordByteForByteAndBack) {
    PrivateHome home;
    // With no file, load gives the defaults; after saving them, load gives them again.
    EXPECT_EQ(MirrorSettings::load(home.data_dir()), MirrorSettings::defaults());
    ASSERT_TRUE(MirrorSettings::defaults().save(home.data_dir()).ok());
    EXPECT_EQ(read_file(home.data_dir() / "mirror.json"), kDefaultMirrorFile);
    EXPECT_EQ(MirrorSettings::load(home.data_dir()), MirrorSettings::defaults());
}

TEST(MirrorFile, RoundTripOfEveryField) {
    PrivateHome home;
    MirrorSettings m = required_record();
    m.max_size = 1920;
    // Edge values: the largest 32-bit unsigned bit rate, max_fps 0 kept apart from null, and port
    // at the largest 16-bit value.
    m.bit_rate_mbps = 4294967295u;
    m.max_fps = 0;
    m.new_display = "1920x1080/240";
    m.window_title = "镜像";
    m.record_path = "~/shots/a.mp4";
    m.port = 65535;
    ASSERT_TRUE(m.save(home.data_dir()).ok());
    EXPECT_EQ(MirrorSettings::load(home.data_dir()), m);
}

TEST(MirrorFile, ReadingRules) {
    auto with = [](std::map<std::string, std::string> members, const std::string& key, const std::string& value) {
        members[key] = value;
        return members;
    };
    auto without = [](std::map<std::string, std::string> members, const std::string& key) {
        members.erase(key);
        return members;
    };
    MirrorSettings sized = required_record();
    sized.max_size = 1920;
    sized.port = 0;

    // Any broken rule yields MirrorSettings::defaults() for the whole record rather than keeping
    // the valid fields: a required key left out, a float where an integer is due, a port outside 0
    // to 65535, enum names in the wrong case, null for a required bool, or text after the object.
    struct Case {
        const char* name;
        std::string text;
        MirrorSettings expected;
    } cases[] = {
        {"only required keys", object_text(required_keys()), required_record()},
        {"optional null", object_text(with(required_keys(), "max_size", "null")), required_record()},
        {"optional numbers", object_text(with(with(required_keys(), "max_size", "1920"), "port", "0")), sized},
        {"unknown key", object_text(with(required_keys(), "extra", "[1, {\"a\": 2}]")), required_record()},
        {"missing gamepad", object_text(without(required_keys(), "gamepad")), MirrorSettings::defaults()},
        {"max size as float", object_text(with(required_keys(), "max_size", "1920.0")), MirrorSettings::defaults()},
        {"port too large", object_text(with(required_keys(), "port", "70000")), MirrorSettings::defaults()},
        {"port negative", object_text(with(required_keys(), "port", "-1")), MirrorSettings::defaults()},
        {"codec lower case", object_text(with(required_keys(), "video_codec", "\"h264\"")), MirrorSettings::defaults()},
        {"codec upper case", object_text(with(required_keys(), "video_codec", "\"AV1\"")), MirrorSettings::defaults()},
        {"required bool null", object_text(with(required_keys(), "fullscreen", "null")), MirrorSettings::defaults()},
        {"trailing text", object_text(required_keys()) + "x", MirrorSettings::defaults()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home per case, so no file from an earlier case is read.
        PrivateHome home;
        write_file(home.data_dir() / "mirror.json", c.text);
        EXPECT_EQ(MirrorSettings::load(home.data_dir()), c.expected);
    }
}

TEST(ParseU16Trimmed, Cases) {
    struct Case {
        const char* in;
        std::optional<uint16_t> out;
    } cases[] = {
        {" 27183\t", 27183},
        {"+80", 80},
        {"0", 0},
        {"00080", 80},
        {"65535", 65535},
        {"\u300027183\u3000", 27183},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"80a", std::nullopt},
        {"1 000", std::nullopt},
        {"８０", std::nullopt},
        {"++80", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // Surrounding white space is trimmed, including the ideographic space U+3000, and one leading
    // + and leading zeros are allowed. A minus sign, inner spaces, full-width digits, a doubled
    // sign or a value above 65535 give nullopt, even one too large for 64 bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(parse_u16_trimmed(c.in), c.out);
    }
}

TEST(ScreenshotFile, DefaultsBytesAndRoundTrip) {
    PrivateHome home;
    EXPECT_EQ(AutoScreenshotConfig::load(home.data_dir()), AutoScreenshotConfig::defaults());
    AutoScreenshotConfig c;
    c.enabled = true;
    // The largest uint64 interval must be written as a plain integer, not in float form.
    c.interval_secs = 18446744073709551615u;
    c.dir = "/home/me/Pictures/Tarvintel";
    ASSERT_TRUE(c.save(home.data_dir()).ok());
    EXPECT_EQ(read_file(home.data_dir() / "screenshot.json"),
              "{\n  \"enabled\": true,\n  \"interval_secs\": 18446744073709551615,\n"
              "  \"dir\": \"/home/me/Pictures/Tarvintel\"\n}");
    EXPECT_EQ(AutoScreenshotConfig::load(home.data_dir()), c);
    // The default record has interval 10 and writes dir as null.
    ASSERT_TRUE(AutoScreenshotConfig::defaults().save(home.data_dir()).ok());
    EXPECT_EQ(read_file(home.data_dir() / "screenshot.json"),
              "{\n  \"enabled\": false,\n  \"interval_secs\": 10,\n  \"dir\": null\n}");
}

TEST(ScreenshotFile, ReadingRules) {
    AutoScreenshotConfig one;
    one.interval_secs = 1;
    AutoScreenshotConfig large;
    large.interval_secs = 100000;
    AutoScreenshotConfig empty_dir;
    empty_dir.dir = "";

    struct Case {
        const char* name;
        std::string text;
        std::optional<AutoScreenshotConfig> expected;  // none: unreadable
    } cases[] = {
        {"not clamped low", R"({"enabled": false, "interval_secs": 1})", one},
        {"not clamped high", R"({"enabled": false, "interval_secs": 100000, "dir": null})", large},
        {"empty dir", R"({"enabled": false, "interval_secs": 10, "dir": ""})", empty_dir},
        {"only enabled", R"({"enabled": true})", std::nullopt},
        {"negative interval", R"({"enabled": true, "interval_secs": -5})", std::nullopt},
        {"fraction", R"({"enabled": true, "interval_secs": 2.5})", std::nullopt},
        {"30.0", R"({"enabled": true, "interval_secs": 30.0})", std::nullopt},
        {"trailing text", R"({"enabled": true, "interval_secs": 3} 1)", std::nullopt},
    };
    // from_slice reports an error for bad text, and load turns that error into defaults. Intervals
    // are kept as written, not clamped; an empty dir stays empty rather than becoming null;
    // interval_secs is required while dir may be left out; and whole-number floats such as 30.0
    // are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<AutoScreenshotConfig> parsed = AutoScreenshotConfig::from_slice(c.text);
        ASSERT_EQ(parsed.ok(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*parsed, *c.expected);
        }
        PrivateHome home;
        write_file(home.data_dir() / "screenshot.json", c.text);
        EXPECT_EQ(AutoScreenshotConfig::load(home.data_dir()), c.expected.value_or(AutoScreenshotConfig::defaults()));
    }
}
