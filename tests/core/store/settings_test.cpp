/*
 * Tests settings.json: save writes the record to a given folder, load_from reads one, and
 * Settings::load takes no folder yet reads the file PrivateHome places under data_dir(). Every key
 * is optional and absent keys keep their defaults, but text that fails strict parsing, or a known
 * key with a bad value, gives defaults for every field. The settings_normalize helpers clamp font
 * sizes and days and trim accent, title, address and adb path values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "store/settings.h"
#include "store/settings_normalize.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::PrivateHome;
using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;

namespace {

// Exact save of Settings::defaults(): float fields keep their .0, unset optionals are null, and
// there is no final newline.
constexpr const char* kDefaultFile =
    "{\n"
    "  \"theme\": \"System\",\n"
    "  \"skin\": \"ClassicBlue\",\n"
    "  \"accent\": null,\n"
    "  \"font_scale\": 1.0,\n"
    "  \"window_title\": null,\n"
    "  \"always_on_top\": false,\n"
    "  \"history_days\": 30,\n"
    "  \"terminal_font_size\": 13.0,\n"
    "  \"adb_path\": null,\n"
    "  \"file_sort\": \"NameAsc\",\n"
    "  \"api_url\": null\n"
    "}";

// Files in `dir` whose name starts with `prefix`.
int count_files(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) ++n;
    return n;
}

}  // namespace

TEST(SettingsFile, DefaultRecordIsWrittenByteForByte) {
    PrivateHome home;
    ASSERT_TRUE(Settings::defaults().save(home.data_dir()).ok());  // folder does not exist yet
    EXPECT_EQ(read_file(home.data_dir() / "settings.json"), kDefaultFile);
    // The temporary file is renamed into place, so none is left after a successful save.
    EXPECT_FALSE(fs::exists(home.data_dir() / "settings.json.tmp"));
}

TEST(SettingsFile, ReadingRules) {
    Settings dark;
    dark.theme = ThemePreference::Dark;
    Settings empty_accent;
    empty_accent.accent = "";
    Settings scale_one;
    scale_one.font_scale = 1.0f;
    Settings custom;
    custom.skin = Skin::Navy;
    custom.history_days = 4294967295u;
    custom.font_scale = 1.25f;
    custom.file_sort = FileSort::DateDesc;
    custom.window_title = "标题";

    // Absent keys keep their defaults, an integer is accepted for a float field (1 gives 1.0f),
    // and null accent keeps the default while an empty accent is kept as empty. A wrong type, a
    // float for an integer field, out-of-range days, wrong enum case, null for a non-optional
    // field, a duplicate key, a second value, a byte-order mark, a non-object top level or invalid
    // UTF-8 give defaults for all fields, even a valid theme in the same text. Out-of-range
    // numbers under unknown keys are harmless.
    struct Case {
        const char* name;
        std::string text;
        Settings expected;
    } cases[] = {
        {"empty object", "{}", Settings::defaults()},
        {"only theme", "{\"theme\": \"Dark\"}", dark},
        {"integer float", "{\"font_scale\": 1}", scale_one},
        {"accent null", "{\"accent\": null}", Settings::defaults()},
        {"accent empty", "{\"accent\": \"\"}", empty_accent},
        {"unknown key with object", "{\"zoom\": {\"a\": [1, 2]}, \"theme\": \"Dark\"}", dark},
        {"several fields",
         "{\"skin\": \"Navy\", \"history_days\": 4294967295, \"font_scale\": 1.25, \"file_sort\": \"DateDesc\", "
         "\"window_title\": \"标题\"}",
         custom},
        {"days as float", "{\"history_days\": 30.0, \"theme\": \"Dark\"}", Settings::defaults()},
        {"days negative", "{\"history_days\": -1}", Settings::defaults()},
        {"days too large", "{\"history_days\": 4294967296}", Settings::defaults()},
        {"theme lower case", "{\"theme\": \"dark\"}", Settings::defaults()},
        {"theme number", "{\"theme\": 1}", Settings::defaults()},
        {"theme null", "{\"theme\": null}", Settings::defaults()},
        {"float null", "{\"font_scale\": null}", Settings::defaults()},
        {"number out of range in an unknown key", "{\"zoom\": 1e400, \"theme\": \"Dark\", \"z\": [-1e999]}", dark},
        {"bool as number", "{\"always_on_top\": 1}", Settings::defaults()},
        {"duplicate key", "{\"theme\": \"Dark\", \"theme\": \"Dark\"}", Settings::defaults()},
        {"second value", "{\"theme\": \"Dark\"} {}", Settings::defaults()},
        {"byte-order mark", "\xEF\xBB\xBF{\"theme\": \"Dark\"}", Settings::defaults()},
        {"not an object", "[]", Settings::defaults()},
        {"invalid UTF-8", "{\"window_title\": \"\xFF\", \"theme\": \"Dark\"}", Settings::defaults()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateHome home;
        write_file(home.data_dir() / "settings.json", c.text);
        // Each case writes under a fresh home and loads through the default location.
        EXPECT_EQ(Settings::load(), c.expected);
    }
}

TEST(SettingsFile, MissingFileGivesDefaultsAndCreatesNothing) {
    PrivateHome home;
    EXPECT_EQ(Settings::load(), Settings::defaults());
    // Loading must not create the data folder when there is no file.
    EXPECT_FALSE(fs::exists(home.data_dir()));
}

TEST(SettingsFile, RoundTripKeepsEveryField) {
    PrivateHome home;
    Settings s;
    s.theme = ThemePreference::Light;
    s.skin = Skin::Orange;
    s.accent = "#1E62EC";
    s.font_scale = 1.1f;
    s.window_title = "a \"quoted\"\ttitle";
    s.always_on_top = true;
    // history_days 0 and an empty api_url must come back as written, not as defaults.
    s.history_days = 0;
    s.terminal_font_size = 23.5f;
    s.adb_path = "/usr/bin/adb";
    s.file_sort = FileSort::SizeDesc;
    s.api_url = "";
    ASSERT_TRUE(s.save(home.data_dir()).ok());
    EXPECT_EQ(Settings::load_from(home.data_dir()), s);
}

TEST(SettingsFile, FloatTooLargeFor32BitsKeepsItsDefault) {
    // Written back as null, such a value would make the next start lose every setting.
    PrivateHome home;
    write_file(home.data_dir() / "settings.json",
               "{\"font_scale\": 1e39, \"terminal_font_size\": -1e39, \"theme\": \"Dark\"}");
    const Settings s = Settings::load();
    EXPECT_EQ(s.theme, ThemePreference::Dark);
    // Values beyond float range fall back to the default only for their own fields while theme is
    // still kept, unlike the bad values in the table above, which reset everything.
    EXPECT_EQ(s.font_scale, 1.0f);
    EXPECT_EQ(s.terminal_font_size, 13.0f);
    ASSERT_TRUE(s.save(home.data_dir()).ok());
    EXPECT_NE(read_file(home.data_dir() / "settings.json").find("\"font_scale\": 1.0,"), std::string::npos);
    EXPECT_EQ(Settings::load(), s);
}

// A file that fails to parse is renamed to settings.json. corrupt- plus a suffix, so no
// settings.json remains and a later save of the defaults cannot overwrite the only copy.
TEST(SettingsFile, MalformedFileIsSetAsideBeforeTheDefaultsCanOverwriteIt) {
    PrivateHome home;
    const std::string broken = "{\"theme\": \"Dark\", \"skin\": ";
    write_file(home.data_dir() / "settings.json", broken);
    EXPECT_EQ(Settings::load(), Settings::defaults());
    EXPECT_FALSE(fs::exists(home.data_dir() / "settings.json"));
    ASSERT_EQ(count_files(home.data_dir(), "settings.json.corrupt-"), 1);
    for (const auto& entry : fs::directory_iterator(home.data_dir())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("settings.json.corrupt-")) continue;
        EXPECT_EQ(read_file(entry.path()), broken);
        // Only the name's length is checked against the sample, not its characters.
        EXPECT_EQ(name.size(), std::string("settings.json.corrupt-20251214_090741").size()) << name;
    }
    ASSERT_TRUE(Settings::defaults().save(home.data_dir()).ok());
    write_file(home.data_dir() / "settings.json", broken);
    (void)Settings::load();  // a second bad file in the same second keeps the first copy
    // Both set-aside copies remain, so a second name collision does not replace the first copy.
    EXPECT_EQ(count_files(home.data_dir(), "settings.json.corrupt-"), 2);
}

TEST(SettingsFile, FailedRenameKeepsTheOldTargetAndReportsIo) {
    PrivateHome home;
    // A non-empty folder in the target's place cannot be replaced by a rename.
    write_file(home.data_dir() / "settings.json" / "keep", "x");
    const Result<void> saved = Settings::defaults().save(home.data_dir());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind(), CoreError::Kind::Io);
    EXPECT_EQ(read_file(home.data_dir() / "settings.json" / "keep"), "x");
    // The complete text stays in settings.json.tmp after the rename fails.
    EXPECT_EQ(read_file(home.data_dir() / "settings.json.tmp"), kDefaultFile);
}

TEST(SettingsFile, UncreatableFolderReportsIo) {
    PrivateHome home;
    // A plain file stands where data_dir() needs a folder, so the folder cannot be created and
    // save fails with Io.
    write_file(home.root() / "appdata", "a file where the folder should be");
    const Result<void> saved = Settings::defaults().save(home.data_dir());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind(), CoreError::Kind::Io);
}

TEST(SettingsNormalize, Clamps) {
    struct Case {
        float in, scale, terminal;
    } cases[] = {
        {0.5f, 0.8f, 10.0f},      {1.2f, 1.2f, 10.0f},     {2.0f, 1.5f, 10.0f},
        {9.5f, 1.5f, 10.0f},      {13.0f, 1.5f, 13.0f},    {30.0f, 1.5f, 24.0f},
        {-INFINITY, 0.8f, 10.0f}, {INFINITY, 1.5f, 24.0f}, {std::nanf(""), 1.0f, 13.0f},
    };
    // font_scale clamps to 0.8 to 1.5 and the terminal size to 10 to 24; infinities go to the
    // nearer bound, while NaN gives each field's default (1.0 and 13.0) rather than a bound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clamp_font_scale(c.in), c.scale);
        EXPECT_EQ(clamp_terminal_font_size(c.in), c.terminal);
    }
    // history_days caps at 3650, and 0 is kept as it is.
    EXPECT_EQ(clamp_history_days(0), 0u);
    EXPECT_EQ(clamp_history_days(3650), 3650u);
    EXPECT_EQ(clamp_history_days(5000), 3650u);
}

TEST(SettingsNormalize, Accent) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"  #1e62ec\t", "#1E62EC"},      {"#1E62EC", "#1E62EC"},   {"\u3000#00ff00\u3000", "#00FF00"},
        {"1E62EC", std::nullopt},        {"#1E62E", std::nullopt}, {"#1E62EC0", std::nullopt},
        {"#GGGGGG", std::nullopt},       {"#FFF", std::nullopt},   {"", std::nullopt},
        {"#１２３４５６", std::nullopt},
    };
    // Only # followed by six ASCII hex digits is accepted, after trimming ASCII and ideographic
    // white space, and it comes back upper-cased; short forms, a missing #, extra digits and
    // full-width digits give nullopt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalize_accent(c.in), c.out);
    }
}

TEST(SettingsNormalize, TitleAddressAndAdbOverride) {
    struct Case {
        std::optional<std::string> in;
        std::optional<std::string> trimmed;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\u00A0\u3000", std::nullopt},
        {"  My box \u2003", "My box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.value_or("<none>"));
        Settings s;
        // The three fields share one rule: trim white space, including no-break and wide Unicode
        // spaces, and treat empty or all-space as unset; an unset title or URL falls back to its
        // default, and an unset adb_path gives no override.
        s.window_title = s.api_url = s.adb_path = c.in;
        EXPECT_EQ(s.window_title_or_default(), c.trimmed.value_or("OstrelinADB助手 V1.0.0"));
        EXPECT_EQ(app_window_title(s), s.window_title_or_default());
        EXPECT_EQ(s.api_url_or_default(), c.trimmed.value_or(kDefaultApiUrl));
        const auto override_path = s.adb_path_override();
        EXPECT_EQ(override_path ? std::optional<std::string>(*override_path) : std::nullopt, c.trimmed);
    }
    // The default API URL is checked only by its scheme and the end of its path.
    EXPECT_TRUE(std::string(kDefaultApiUrl).starts_with("http://"));
    EXPECT_TRUE(std::string(kDefaultApiUrl).ends_with("/index/ip"));
}
