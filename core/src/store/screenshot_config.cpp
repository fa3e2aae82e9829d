/*
 * Converts AutoScreenshotConfig to and from the text of screenshot.json, and loads or saves it in
 * a folder. Saving uses write_object; reading uses parse_strict and a Binder; a load that fails
 * for any reason gives the defaults.
 */
#include "store/screenshot_config.h"

#include "base/atomic_write.h"
#include "store/json_store.h"
#include "store/store_file.h"

namespace tarvintel_core {
namespace {
constexpr const char* kFileName = "screenshot.json";
}  // namespace

std::string screenshot_config_to_json(const AutoScreenshotConfig& c) {
    return json::write_object({
        {"enabled", c.enabled},
        {"interval_secs", c.interval_secs},
        {"dir", json::optional_scalar(c.dir)},
    });
}

Result<AutoScreenshotConfig> AutoScreenshotConfig::from_slice(std::string_view text) {
    Result<json::Value> root = json::parse_strict(text, 1);
    if (!root) return root.error();
    using json::Need;
    AutoScreenshotConfig c;
    // enabled and interval_secs must be present. dir may be missing or null and then stays none.
    // interval_secs is only bounded by uint64_t here, so a stored 0 reads back as 0.
    const Result<void> read = json::Binder()
                                  .boolean("enabled", c.enabled, Need::Required)
                                  .unsigned_int("interval_secs", c.interval_secs, Need::Required)
                                  .optional_text("dir", c.dir)
                                  .read_object(*root);
    // A failed read drops the partly filled record.
    if (!read) return read.error();
    return c;
}

AutoScreenshotConfig AutoScreenshotConfig::load(const std::filesystem::path& folder,
                                                std::optional<std::string>* set_aside_notice) {
    // The wording passed here names this file in the log and in the notice. A missing or set-aside
    // file gives an empty result, which value_or turns into the defaults.
    auto loaded = load_reported_store_file<AutoScreenshotConfig>(folder / kFileName, AutoScreenshotConfig::from_slice,
                                                                 {"截图设置文件"}, set_aside_notice);
    return loaded.value_or(AutoScreenshotConfig::defaults());
}

Result<void> AutoScreenshotConfig::save(const std::filesystem::path& folder) const {
    return atomic_write(folder / kFileName, screenshot_config_to_json(*this));
}

}  // namespace tarvintel_core
