#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvintel_core {

// Automatic screenshot options, stored as screenshot.json in the data folder.
struct AutoScreenshotConfig {
    bool enabled = false;
    uint64_t interval_secs = 10;  // as stored; the capture loop clamps it
    std::optional<std::string> dir;

    static AutoScreenshotConfig defaults() { return {}; }

    // screenshot.json of `folder`. Never fails: a missing file gives the
    // defaults; an unreadable or malformed one is moved aside, logged, and
    // gives the defaults; the sentence that tells the user so goes into
    // `set_aside_notice` when given.
    static AutoScreenshotConfig load(const std::filesystem::path& folder,
                                     std::optional<std::string>* set_aside_notice = nullptr);
    static Result<AutoScreenshotConfig> from_slice(std::string_view text);
    Result<void> save(const std::filesystem::path& folder) const;

    bool operator==(const AutoScreenshotConfig&) const = default;
};

std::string screenshot_config_to_json(const AutoScreenshotConfig& config);

}  // namespace tarvintel_core
