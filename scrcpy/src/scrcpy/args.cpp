/*
 * Turns MirrorSettings into scrcpy's command line. settings_args writes the video codec, then an
 * audio codec or --no-audio, then picture limits, on/off switches, window title, recording, port
 * and input modes. Each of the later groups is written only when set or when it differs from its
 * default, and the word overloads supply the option values. build_args puts "-s" and the serial in
 * front of that list.
 */
#include "scrcpy/args.h"

namespace scrcpy::process {
namespace {

using tarvintel_core::AudioCodec;
using tarvintel_core::HidMode;
using tarvintel_core::MirrorSettings;
using tarvintel_core::RecordFormat;
using tarvintel_core::VideoCodec;

const char* word(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::H264: return "h264";
    case VideoCodec::H265: return "h265";
    case VideoCodec::Av1: return "av1";
    }
    // Reached only for a value outside the named cases; it falls back to "h264" so every path
    // returns a word.
    return "h264";
}

// Any value other than Aac gives "opus", and in the line below any format other than Mkv gives
// "mp4".
const char* word(AudioCodec codec) { return codec == AudioCodec::Aac ? "aac" : "opus"; }

const char* word(RecordFormat format) { return format == RecordFormat::Mkv ? "mkv" : "mp4"; }

const char* word(HidMode mode) {
    switch (mode) {
    case HidMode::Sdk: return "sdk";
    case HidMode::Uhid: return "uhid";
    case HidMode::Aoa: return "aoa";
    case HidMode::Disabled: return "disabled";
    }
    // Same fallback as for the video codec: an unnamed value is written as "sdk".
    return "sdk";
}

void append_switches(const MirrorSettings& s, std::vector<std::string>& args) {
    // The table fixes the order of the switches; each true entry adds its bare flag and each false
    // one adds nothing.
    const std::pair<bool, const char*> switches[] = {
        {s.show_touches, "--show-touches"},       {s.stay_awake, "--stay-awake"},
        {s.turn_screen_off, "--turn-screen-off"}, {s.fullscreen, "--fullscreen"},
        {s.borderless, "--window-borderless"},    {s.always_on_top, "--always-on-top"},
        {s.no_control, "--no-control"},
    };
    for (const auto& [on, option] : switches) {
        if (on) args.emplace_back(option);
    }
}

void append_picture(const MirrorSettings& s, std::vector<std::string>& args) {
    if (s.max_size) {
        args.emplace_back("-m");
        // The size goes in a separate argument after "-m", not joined with "=".
        args.push_back(std::to_string(*s.max_size));
    }
    if (s.bit_rate_mbps) {
        args.emplace_back("-b");
        // The bit rate is given in megabits with an "M" suffix, so 8 becomes the two arguments
        // "-b" and "8M".
        args.push_back(std::to_string(*s.bit_rate_mbps) + "M");
    }
    // These two options use the joined "--name=value" form in a single argument.
    if (s.max_fps) args.push_back("--max-fps=" + std::to_string(*s.max_fps));
    if (s.new_display) args.push_back("--new-display=" + *s.new_display);
}

// Keyboard and mouse leave the option out for Sdk; the gamepad for Disabled.
void append_input_modes(const MirrorSettings& s, std::vector<std::string>& args) {
    if (s.keyboard != HidMode::Sdk) args.push_back(std::string("--keyboard=") + word(s.keyboard));
    if (s.mouse != HidMode::Sdk) args.push_back(std::string("--mouse=") + word(s.mouse));
    if (s.gamepad != HidMode::Disabled) args.push_back(std::string("--gamepad=") + word(s.gamepad));
}

}  // namespace

std::vector<std::string> settings_args(const MirrorSettings& s) {
    std::vector<std::string> args;
    args.push_back(std::string("--video-codec=") + word(s.video_codec));
    args.push_back(s.audio_enabled ? std::string("--audio-codec=") + word(s.audio_codec) : std::string("--no-audio"));
    append_picture(s, args);
    append_switches(s, args);
    if (s.window_title) args.push_back("--window-title=" + *s.window_title);
    if (s.record_path) {
        args.push_back("--record=" + *s.record_path);
        // The record format is written only together with a record path; without a path both are
        // left out.
        args.push_back(std::string("--record-format=") + word(s.record_format));
    }
    if (s.port) args.push_back("--port=" + std::to_string(*s.port));
    append_input_modes(s, args);
    return args;
}

std::vector<std::string> build_args(const std::string& serial, const MirrorSettings& settings) {
    std::vector<std::string> args{"-s", serial};
    // Each option is moved out of the temporary vector rather than copied.
    for (auto& option : settings_args(settings)) args.push_back(std::move(option));
    return args;
}

}  // namespace scrcpy::process
