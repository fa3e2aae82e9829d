/*
 * Checks that settings_args turns MirrorSettings into scrcpy options in one fixed order, and that
 * build_args puts "-s" and the serial in front of them. Each Case changes a default-constructed
 * settings object and lists what it expects. That list is compared either as the whole output or
 * as what follows the two default codec options, chosen by replaces_defaults. The cases trace
 * values through the conversion: for example, a bit rate of 8 becomes the two elements "-b" and
 * "8M", and zeros are still written out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scrcpy/args.h"

namespace {

using namespace scrcpy::process;
using tarvintel_core::AudioCodec;
using tarvintel_core::HidMode;
using tarvintel_core::MirrorSettings;
using tarvintel_core::RecordFormat;
using tarvintel_core::VideoCodec;
using Args = std::vector<std::string>;

struct Case {
    const char* name;
    std::function<void(MirrorSettings&)> change;
    Args expected;  // after the two codec options of the defaults, unless replaced
    // When true, expected is the whole output; cases that change the codec or audio options
    // themselves need this.
    bool replaces_defaults = false;
};

const Args kDefaultOptions{"--video-codec=h264", "--audio-codec=opus"};

// Prepends the two default codec options, so {"--port=27183"} becomes {"--video-codec=h264",
// "--audio-codec=opus", "--port=27183"}.
Args with_defaults(const Args& tail) {
    Args all = kDefaultOptions;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST(SettingsArgs, EachOptionGivesItsElementsInTheFixedOrder) {
    const Case cases[] = {
        {"defaults", [](MirrorSettings&) {}, {}},
        {"h265 and aac",
         [](MirrorSettings& s) {
             s.video_codec = VideoCodec::H265;
             s.audio_codec = AudioCodec::Aac;
         },
         {"--video-codec=h265", "--audio-codec=aac"},
         true},
        {"av1",
         [](MirrorSettings& s) { s.video_codec = VideoCodec::Av1; },
         {"--video-codec=av1", "--audio-codec=opus"},
         true},
        {"audio off keeps no codec",
         [](MirrorSettings& s) {
             // With audio off, "--no-audio" takes the place of the audio codec option, even though
             // Aac is set.
             s.audio_enabled = false;
             s.audio_codec = AudioCodec::Aac;
         },
         {"--video-codec=h264", "--no-audio"},
         true},
        {"size and bit rate are two elements",
         [](MirrorSettings& s) {
             // Size and bit rate each give a flag and a separate value element; the Mbps value
             // gets an "M" suffix.
             s.max_size = 1920;
             s.bit_rate_mbps = 8;
         },
         {"-m", "1920", "-b", "8M"}},
        {"zeros are written",
         [](MirrorSettings& s) {
             // All four fields at zero are still emitted, so zero is not treated as unset.
             s.max_size = 0;
             s.bit_rate_mbps = 0;
             s.max_fps = 0;
             s.port = 0;
         },
         {"-m", "0", "-b", "0M", "--max-fps=0", "--port=0"}},
        {"fps and new display",
         [](MirrorSettings& s) {
             s.max_fps = 60;
             s.new_display = "1920x1080/240";
         },
         {"--max-fps=60", "--new-display=1920x1080/240"}},
        {"empty text gives the bare option", [](MirrorSettings& s) { s.window_title = ""; }, {"--window-title="}},
        {"every switch in fixed order",
         [](MirrorSettings& s) {
             // The expected order differs from the order of assignment, so the output order comes
             // from settings_args alone.
             s.no_control = s.always_on_top = s.borderless = s.fullscreen = true;
             s.turn_screen_off = s.stay_awake = s.show_touches = true;
         },
         {"--show-touches", "--stay-awake", "--turn-screen-off", "--fullscreen", "--window-borderless",
          "--always-on-top", "--no-control"}},
        {"title with blanks stays one element",
         [](MirrorSettings& s) { s.window_title = "my  phone screen"; },
         {"--window-title=my  phone screen"}},
        {"record format without a path gives nothing",
         [](MirrorSettings& s) { s.record_format = RecordFormat::Mkv; },
         {}},
        {"record path mkv",
         [](MirrorSettings& s) {
             // A record path gives "--record=" with the path kept whole, blanks included, then
             // "--record-format=". The mp4 case sets no format and gets "mp4", with its tilde
             // passed on as written.
             s.record_path = "/tmp/a b.mkv";
             s.record_format = RecordFormat::Mkv;
         },
         {"--record=/tmp/a b.mkv", "--record-format=mkv"}},
        {"record path mp4",
         [](MirrorSettings& s) { s.record_path = "~/shots/a.mp4"; },
         {"--record=~/shots/a.mp4", "--record-format=mp4"}},
        {"port", [](MirrorSettings& s) { s.port = 27183; }, {"--port=27183"}},
        {"keyboard disabled, gamepad sdk",
         [](MirrorSettings& s) {
             // A mode left at its default gives no option here: the mouse is untouched and no
             // mouse option appears.
             s.keyboard = HidMode::Disabled;
             s.gamepad = HidMode::Sdk;
         },
         {"--keyboard=disabled", "--gamepad=sdk"}},
        {"mouse uhid, keyboard aoa, gamepad aoa",
         [](MirrorSettings& s) {
             // HID options always come out as keyboard, mouse, gamepad, whatever the order of
             // assignment.
             s.mouse = HidMode::Uhid;
             s.keyboard = HidMode::Aoa;
             s.gamepad = HidMode::Aoa;
         },
         {"--keyboard=aoa", "--mouse=uhid", "--gamepad=aoa"}},
        {"everything at once",
         [](MirrorSettings& s) {
             // An empty new_display still yields the bare "--new-display=", and "--no-audio"
             // replaces the audio codec.
             s.audio_enabled = false;
             s.max_size = 1024;
             s.bit_rate_mbps = 4;
             s.max_fps = 30;
             s.new_display = "";
             s.stay_awake = true;
             s.window_title = "T";
             s.record_path = "r.mp4";
             s.port = 5;
             s.gamepad = HidMode::Uhid;
             s.mouse = HidMode::Disabled;
         },
         {"--video-codec=h264", "--no-audio", "-m", "1024", "-b", "4M", "--max-fps=30",
          "--new-display=", "--stay-awake", "--window-title=T", "--record=r.mp4", "--record-format=mp4", "--port=5",
          "--mouse=disabled", "--gamepad=uhid"},
         true},
    };
    // Every case starts from a fresh default MirrorSettings; SCOPED_TRACE names the failing case
    // in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorSettings settings;
        c.change(settings);
        EXPECT_EQ(settings_args(settings), c.replaces_defaults ? c.expected : with_defaults(c.expected));
    }
}

// The serial is passed on unchanged, blanks included; the defaults() object and a
// default-constructed one give the same options here.
TEST(BuildArgs, PutsTheSerialFirstUnchanged) {
    EXPECT_EQ(build_args("192.168.1.5:5555", MirrorSettings::defaults()),
              (Args{"-s", "192.168.1.5:5555", "--video-codec=h264", "--audio-codec=opus"}));
    MirrorSettings settings;
    settings.fullscreen = true;
    EXPECT_EQ(build_args("emulator 5554", settings),
              (Args{"-s", "emulator 5554", "--video-codec=h264", "--audio-codec=opus", "--fullscreen"}));
}

}  // namespace
