/*
 * Converts MirrorSettings to and from the text of mirror.json, and loads or saves that file in a
 * given folder. Writing goes through json::write_object with the keys in a fixed order. Reading
 * goes through parse_strict and a Binder chain over the same keys, and each enumerator is stored
 * as its name from the tables below. load hands parse_mirror_settings_json to
 * load_reported_store_file and falls back to the defaults, while save replaces the file through
 * atomic_write. A separate helper reads a port number typed by the user.
 */
#include "store/mirror_settings.h"

#include <array>

#include "base/atomic_write.h"
#include "base/unicode.h"
#include "store/json_store.h"
#include "store/store_file.h"

namespace tarvintel_core {
namespace {

constexpr const char* kFileName = "mirror.json";

// Each table lists its names in the enum's declaration order. choice_name indexes the table by the
// enumerator's value, and Binder::choice turns the matched index back into the enumerator, so
// HidMode::Disabled, value 3, is stored as "Disabled". Reordering a table or an enum changes what
// every stored file means.
constexpr std::array<std::string_view, 3> kVideoCodecNames = {"H264", "H265", "Av1"};
constexpr std::array<std::string_view, 2> kAudioCodecNames = {"Opus", "Aac"};
constexpr std::array<std::string_view, 2> kRecordFormatNames = {"Mp4", "Mkv"};
constexpr std::array<std::string_view, 4> kHidModeNames = {"Sdk", "Uhid", "Aoa", "Disabled"};

}  // namespace

std::string mirror_settings_to_json(const MirrorSettings& m) {
    using json::choice_name;
    using json::optional_scalar;
    // Every field is written, and an empty optional becomes null. The text therefore holds each
    // key the reader marks as required, and a saved record parses back equal to itself.
    return json::write_object({
        {"video_codec", choice_name(m.video_codec, kVideoCodecNames)},
        {"audio_enabled", m.audio_enabled},
        {"audio_codec", choice_name(m.audio_codec, kAudioCodecNames)},
        {"max_size", optional_scalar(m.max_size)},
        {"bit_rate_mbps", optional_scalar(m.bit_rate_mbps)},
        {"max_fps", optional_scalar(m.max_fps)},
        {"new_display", optional_scalar(m.new_display)},
        {"show_touches", m.show_touches},
        {"stay_awake", m.stay_awake},
        {"turn_screen_off", m.turn_screen_off},
        {"fullscreen", m.fullscreen},
        {"borderless", m.borderless},
        {"always_on_top", m.always_on_top},
        {"no_control", m.no_control},
        {"window_title", optional_scalar(m.window_title)},
        {"record_path", optional_scalar(m.record_path)},
        {"record_format", choice_name(m.record_format, kRecordFormatNames)},
        {"port", optional_scalar(m.port)},
        {"keyboard", choice_name(m.keyboard, kHidModeNames)},
        {"mouse", choice_name(m.mouse, kHidModeNames)},
        {"gamepad", choice_name(m.gamepad, kHidModeNames)},
    });
}

Result<MirrorSettings> parse_mirror_settings_json(std::string_view text) {
    // One materialised level keeps the members of the top-level object, which is enough because
    // every field here is a scalar.
    Result<json::Value> root = json::parse_strict(text, 1);
    if (!root) return root.error();
    using json::Need;
    // Starts from the defaults. Fields bound as optional keep them when their key is absent; every
    // other key must be present or read_object fails.
    MirrorSettings m;
    // Keys are matched by name and unknown keys are skipped. Each unsigned binding passes its
    // field type's maximum to read_unsigned, so port is checked against 65535 and the other
    // numbers against the uint32_t maximum.
    const Result<void> read = json::Binder()
                                  .choice("video_codec", m.video_codec, kVideoCodecNames, Need::Required)
                                  .boolean("audio_enabled", m.audio_enabled, Need::Required)
                                  .choice("audio_codec", m.audio_codec, kAudioCodecNames, Need::Required)
                                  .optional_unsigned("max_size", m.max_size)
                                  .optional_unsigned("bit_rate_mbps", m.bit_rate_mbps)
                                  .optional_unsigned("max_fps", m.max_fps)
                                  .optional_text("new_display", m.new_display)
                                  .boolean("show_touches", m.show_touches, Need::Required)
                                  .boolean("stay_awake", m.stay_awake, Need::Required)
                                  .boolean("turn_screen_off", m.turn_screen_off, Need::Required)
                                  .boolean("fullscreen", m.fullscreen, Need::Required)
                                  .boolean("borderless", m.borderless, Need::Required)
                                  .boolean("always_on_top", m.always_on_top, Need::Required)
                                  .boolean("no_control", m.no_control, Need::Required)
                                  .optional_text("window_title", m.window_title)
                                  .optional_text("record_path", m.record_path)
                                  .choice("record_format", m.record_format, kRecordFormatNames, Need::Required)
                                  .optional_unsigned("port", m.port)
                                  .choice("keyboard", m.keyboard, kHidModeNames, Need::Required)
                                  .choice("mouse", m.mouse, kHidModeNames, Need::Required)
                                  .choice("gamepad", m.gamepad, kHidModeNames, Need::Required)
                                  .read_object(*root);
    // On any failure the partly filled record is dropped and only the error goes back.
    if (!read) return read.error();
    return m;
}

MirrorSettings MirrorSettings::load(const std::filesystem::path& dir, std::optional<std::string>* set_aside_notice) {
    const std::filesystem::path file = dir / kFileName;
    // The wording names this file in the log line and in the notice. An empty result, for a
    // missing file or one moved aside, becomes the defaults.
    auto loaded =
        load_reported_store_file<MirrorSettings>(file, parse_mirror_settings_json, {"投屏设置文件"}, set_aside_notice);
    return loaded.value_or(MirrorSettings::defaults());
}

Result<void> MirrorSettings::save(const std::filesystem::path& dir) const {
    // The bytes written are exactly what mirror_settings_to_json gives, so loading them reproduces
    // this record.
    return atomic_write(dir / kFileName, mirror_settings_to_json(*this));
}

std::optional<uint16_t> parse_u16_trimmed(std::string_view text) {
    // For example, "  +080 " trims to "+080" and loses the plus, giving 80. "", "+", "-1", "8 0"
    // and "65536" each give none.
    std::string_view digits = unicode::trim(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // The check runs after every digit, so value is at most 655359 before it is rejected, and
        // uint32_t cannot overflow however many digits follow.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace tarvintel_core
