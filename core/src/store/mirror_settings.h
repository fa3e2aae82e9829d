#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarvintel_core {

enum class VideoCodec { H264, H265, Av1 };
enum class AudioCodec { Opus, Aac };
enum class RecordFormat { Mp4, Mkv };
enum class HidMode { Sdk, Uhid, Aoa, Disabled };

// The options of screen mirroring, stored as mirror.json in the data folder.
// An optional field that is none leaves its tool option out.
struct MirrorSettings {
    VideoCodec video_codec = VideoCodec::H264;
    bool audio_enabled = true;
    AudioCodec audio_codec = AudioCodec::Opus;
    std::optional<uint32_t> max_size;
    std::optional<uint32_t> bit_rate_mbps;
    std::optional<uint32_t> max_fps;
    std::optional<std::string> new_display;
    bool show_touches = false;
    bool stay_awake = false;
    bool turn_screen_off = false;
    bool fullscreen = false;
    bool borderless = false;
    bool always_on_top = false;
    bool no_control = false;
    std::optional<std::string> window_title;
    std::optional<std::string> record_path;
    RecordFormat record_format = RecordFormat::Mp4;
    std::optional<uint16_t> port;
    HidMode keyboard = HidMode::Sdk;
    HidMode mouse = HidMode::Sdk;
    HidMode gamepad = HidMode::Disabled;

    static MirrorSettings defaults() { return {}; }

    // mirror.json of `dir`. Never fails: a missing file gives the defaults;
    // an unreadable or malformed one is moved aside, logged, and gives the
    // defaults; the sentence that tells the user so goes into
    // `set_aside_notice` when given.
    static MirrorSettings load(const std::filesystem::path& dir,
                               std::optional<std::string>* set_aside_notice = nullptr);
    Result<void> save(const std::filesystem::path& dir) const;

    bool operator==(const MirrorSettings&) const = default;
};

std::string mirror_settings_to_json(const MirrorSettings& settings);
Result<MirrorSettings> parse_mirror_settings_json(std::string_view text);

// A port typed by the user: trimmed, one optional leading "+", then ASCII
// digits only (leading zeros allowed) up to 65535. Anything else gives none.
std::optional<uint16_t> parse_u16_trimmed(std::string_view text);

}  // namespace tarvintel_core
