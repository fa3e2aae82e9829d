#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvintel_core {

enum class ThemePreference { System, Light, Dark };
enum class Skin { ClassicBlue, Green, Purple, Orange, Red, Navy };
enum class FileSort { NameAsc, NameDesc, SizeAsc, SizeDesc, DateDesc };

inline constexpr const char* kProductTitle = "OstrelinADB助手";
inline constexpr const char* kProductVersion = "1.0.0";
// The LAN device-list endpoint used when the api_url setting is empty.
inline constexpr const char* kDefaultApiUrl = "http://192.168.1.100:8080/index/ip";

// The user's preferences, stored as settings.json in the data folder. Texts
// are kept exactly as handed over; the normalisers below interpret them.
struct Settings {
    ThemePreference theme = ThemePreference::System;
    Skin skin = Skin::ClassicBlue;
    std::optional<std::string> accent;
    float font_scale = 1.0f;
    std::optional<std::string> window_title;
    bool always_on_top = false;
    uint32_t history_days = 30;
    float terminal_font_size = 13.0f;
    std::optional<std::string> adb_path;
    FileSort file_sort = FileSort::NameAsc;
    std::optional<std::string> api_url;

    static Settings defaults() { return {}; }

    // settings.json of data_dir(), or of `dir`. Never fails: a missing file
    // gives the defaults; an unreadable or malformed one is moved aside to
    // "settings.json.corrupt-<time>", logged, and gives the defaults; the
    // sentence that tells the user so goes into `set_aside_notice` when given.
    static Settings load(std::optional<std::string>* set_aside_notice = nullptr);
    static Settings load_from(const std::filesystem::path& dir, std::optional<std::string>* set_aside_notice = nullptr);

    // Writes settings.json into `dir` (created when missing).
    Result<void> save(const std::filesystem::path& dir) const;

    // The trimmed custom title, else "OstrelinADB助手 V1.0.0".
    std::string window_title_or_default() const;
    // The trimmed api_url, else kDefaultApiUrl.
    std::string api_url_or_default() const;
    // The trimmed adb_path when it is not blank.
    std::optional<std::string_view> adb_path_override() const;

    bool operator==(const Settings&) const = default;
};

// The main window's title: Settings::window_title_or_default().
std::string app_window_title(const Settings& settings);

// The exact text of settings.json for `settings`.
std::string settings_to_json(const Settings& settings);
// Reads settings.json text by the strict store rules.
Result<Settings> parse_settings_json(std::string_view text);

}  // namespace tarvintel_core
