/*
 * Converts Settings to and from the text of settings.json, and loads or saves it either in
 * data_dir() or in a given folder. Unlike mirror.json and screenshot.json, every key is optional
 * on reading, so a file that lacks keys keeps the defaults for them. Values are stored as handed
 * over; clamping and trimming happen in the normalisers.
 */
#include "store/settings.h"

#include <array>

#include "base/atomic_write.h"
#include "process/locations.h"
#include "store/json_store.h"
#include "store/store_file.h"

namespace tarvintel_core {
namespace {

constexpr const char* kFileName = "settings.json";

// Names are in enum declaration order, because choice_name and Binder::choice convert through the
// enumerator's index.
constexpr std::array<std::string_view, 3> kThemeNames = {"System", "Light", "Dark"};
constexpr std::array<std::string_view, 6> kSkinNames = {"ClassicBlue", "Green", "Purple", "Orange", "Red", "Navy"};
constexpr std::array<std::string_view, 5> kFileSortNames = {"NameAsc", "NameDesc", "SizeAsc", "SizeDesc", "DateDesc"};

}  // namespace

std::string settings_to_json(const Settings& s) {
    using json::choice_name;
    using json::optional_scalar;
    // history_days is widened to uint64_t because Scalar has no 32-bit unsigned alternative. The
    // two floats are written through the shortest round-trip float form.
    return json::write_object({
        {"theme", choice_name(s.theme, kThemeNames)},
        {"skin", choice_name(s.skin, kSkinNames)},
        {"accent", optional_scalar(s.accent)},
        {"font_scale", s.font_scale},
        {"window_title", optional_scalar(s.window_title)},
        {"always_on_top", s.always_on_top},
        {"history_days", uint64_t{s.history_days}},
        {"terminal_font_size", s.terminal_font_size},
        {"adb_path", optional_scalar(s.adb_path)},
        {"file_sort", choice_name(s.file_sort, kFileSortNames)},
        {"api_url", optional_scalar(s.api_url)},
    });
}

Result<Settings> parse_settings_json(std::string_view text) {
    Result<json::Value> root = json::parse_strict(text, 1);
    if (!root) return root.error();
    using json::Need;
    Settings s;
    // Nothing is clamped here, so a stored font_scale of 9.0 reads back as 9.0 until
    // clamp_font_scale is applied. A non-finite float keeps its default. history_days larger than
    // the uint32_t maximum goes through read_unsigned with that maximum.
    const Result<void> read = json::Binder()
                                  .choice("theme", s.theme, kThemeNames, Need::Optional)
                                  .choice("skin", s.skin, kSkinNames, Need::Optional)
                                  .optional_text("accent", s.accent)
                                  .f32("font_scale", s.font_scale, Need::Optional)
                                  .optional_text("window_title", s.window_title)
                                  .boolean("always_on_top", s.always_on_top, Need::Optional)
                                  .unsigned_int("history_days", s.history_days, Need::Optional)
                                  .f32("terminal_font_size", s.terminal_font_size, Need::Optional)
                                  .optional_text("adb_path", s.adb_path)
                                  .choice("file_sort", s.file_sort, kFileSortNames, Need::Optional)
                                  .optional_text("api_url", s.api_url)
                                  .read_object(*root);
    // A failed read drops the partly filled record.
    if (!read) return read.error();
    return s;
}

Settings Settings::load(std::optional<std::string>* set_aside_notice) {
    // Same as load_from, with the program's data folder.
    return load_from(data_dir(), set_aside_notice);
}

Settings Settings::load_from(const std::filesystem::path& dir, std::optional<std::string>* set_aside_notice) {
    const std::filesystem::path file = dir / kFileName;
    // The wording names this file in the log line and the notice. An empty result, for a missing
    // or set-aside file, becomes the defaults.
    auto loaded = load_reported_store_file<Settings>(file, parse_settings_json, {"设置文件"}, set_aside_notice);
    return loaded.value_or(Settings::defaults());
}

Result<void> Settings::save(const std::filesystem::path& dir) const {
    // The folder is created when missing, as the header states for save.
    return atomic_write(dir / kFileName, settings_to_json(*this));
}

// Used for the main window's title bar.
std::string app_window_title(const Settings& settings) { return settings.window_title_or_default(); }

}  // namespace tarvintel_core
