/*
 * Tests the devices page's widget-free logic. It covers how device records split into connected,
 * recent and history sections, the texts of a row and of the preview, judging a reconnect or an
 * APK install from adb's result, the battery-sampling cadence and memory percentage, and decoding
 * a screen capture. Small helpers build `Device` and `AdbOutput` values. Each test feeds them to
 * one function and compares the result, mostly through a table of cases labelled with
 * `SCOPED_TRACE` so a failure names its case.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <set>
#include <string>
#include <vector>

#include "adb/connect_commands.h"
#include "base/core_error.h"
#include "pages/devices/apk_install.h"
#include "pages/devices/device_sections.h"
#include "pages/devices/preview_text.h"
#include "pages/devices/quick_figures.h"
#include "pages/devices/reconnect.h"
#include "pages/devices/screen_image.h"

using namespace tarvintel_ui::pages::devices;
using tarvintel_core::AdbOutput;
using tarvintel_core::ConnectionKind;
using tarvintel_core::CoreError;
using tarvintel_core::Device;
using tarvintel_core::LogLevel;
using tarvintel_core::Result;

namespace {

// Builds a record with only its serial and optional last-connected time set; every other field
// keeps its default, which the row-text cases rely on.
Device record(std::string serial, std::optional<int64_t> last_connected = std::nullopt) {
    Device device;
    device.serial = std::move(serial);
    device.last_connected = last_connected;
    return device;
}

std::vector<std::string> serials(const std::vector<Device>& devices) {
    std::vector<std::string> out;
    for (const Device& d : devices) out.push_back(d.serial);
    return out;
}

// The three values are standard output, standard error and the exit code, in that order.
AdbOutput output(std::string out, std::string err, int32_t code) { return {std::move(out), std::move(err), code}; }

}  // namespace

TEST(DeviceSections, RecentKeepsTheTenNewestOfflineRecordsAndHistoryTheRest) {
    // In the state's order: an online one, twelve offline ones with times
    // (T0 oldest), and one offline record without a time that is selected.
    std::vector<Device> devices = {record("ONLINE", 500)};
    // T0 to T11 get times 100 to 111, so T11 is newest and T0 oldest.
    for (int i = 0; i < 12; ++i) devices.push_back(record("T" + std::to_string(i), 100 + i));
    devices.push_back(record("NO-TIME"));
    // Equal times keep their order.
    devices.push_back(record("SAME-A", 111));

    // Only serials in the second argument count as online, so ONLINE goes to connected however new
    // its time is and never reaches recent.
    const DeviceSections sections = split_sections(devices, {"ONLINE"});

    EXPECT_EQ(serials(sections.connected), (std::vector<std::string>{"ONLINE"}));
    // SAME-A ties with T11 at 111 and comes second because it was later in the input; the ten
    // newest therefore stop at T3, pushing T2, T1 and T0 out.
    EXPECT_EQ(serials(sections.recent),
              (std::vector<std::string>{"T11", "SAME-A", "T10", "T9", "T8", "T7", "T6", "T5", "T4", "T3"}));
    // The records left over keep their input order, and the one with no time ends up here even
    // though it is selected.
    EXPECT_EQ(serials(sections.history), (std::vector<std::string>{"T0", "T1", "T2", "NO-TIME"}));
}

TEST(DeviceSections, RowTexts) {
    struct Case {
        const char* what;
        Device device;
        bool online;
        std::string name;
        std::string subtitle;
    };
    Device named = record("R58M");
    named.name = "";
    named.model = "Pixel 7";
    Device bare = record("R58M");
    bare.name = "";
    bare.model = "";
    // A Tcp connection whose serial does not split into host and port still gets a subtitle from
    // its connection kind.
    Device tcp_record = record("fe80::1:5555");
    tcp_record.connection = ConnectionKind::Tcp;
    Device network = record("192.168.1.5:5555");
    network.name = "Phone";
    network.connection = ConnectionKind::Usb;
    const Case cases[] = {
        {"empty name falls back to the model", named, true, "Pixel 7", "USB · 已连接"},
        {"no name or model shows the serial", bare, false, "R58M", "USB · 未连接"},
        {"a Tcp record that is no host:port", tcp_record, false, "fe80::1:5555", "无线 (IP) · 未连接"},
        {"a host:port serial shows its host", network, false, "Phone", "192.168.1.5 · 未连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display_name(c.device), c.name);
        EXPECT_EQ(row_subtitle(c.device, c.online), c.subtitle);
    }
}

TEST(PreviewText, FiguresAndInformation) {
    // Temperature keeps one decimal (36.54 becomes 36.5), while memory rounds to a whole percent
    // (99.6 becomes 100, 47.4 becomes 47); a missing value in any of the three becomes a dash.
    EXPECT_EQ(temperature_text(36.54F), "36.5°C");
    EXPECT_EQ(temperature_text(0.04F), "0.0°C");
    EXPECT_EQ(memory_text(99.6F), "100%");
    EXPECT_EQ(memory_text(47.4F), "47%");
    EXPECT_EQ(battery_text(0U), "0%");
    EXPECT_EQ(temperature_text(std::nullopt), "—");
    EXPECT_EQ(memory_text(std::nullopt), "—");
    EXPECT_EQ(battery_text(std::nullopt), "—");

    // Text that is only blanks becomes a dash, but other text is returned as it came, surrounding
    // spaces included.
    EXPECT_EQ(value_or_dash("   "), "—");
    EXPECT_EQ(value_or_dash(" Snapdragon "), " Snapdragon ");
    // Each blank part of the system text is dropped, and when both are blank only the dash is
    // left.
    EXPECT_EQ(system_text("14", "34"), "Android 14 (API 34)");
    EXPECT_EQ(system_text("14", " "), "Android 14");
    EXPECT_EQ(system_text("", "34"), "API 34");
    EXPECT_EQ(system_text(" ", ""), "—");
}

TEST(Reconnect, CountsOnlyAnAcceptedConnectThatTheListingShows) {
    const std::string s = "192.168.1.5:5555";
    using Listing = tarvintel_core::DeviceListing;
    // Listings are parsed from real adb text, so the serial appears once with state device and
    // once with state offline.
    const Listing listed = tarvintel_core::parse_device_list("List of devices attached\n" + s + "\tdevice\n");
    const Listing offline = tarvintel_core::parse_device_list("List of devices attached\n" + s + "\toffline\n");
    const Listing empty = std::vector<tarvintel_core::AdbDeviceEntry>{};
    struct Case {
        const char* what;
        Result<AdbOutput> run;
        Listing listing;
        ReconnectReport expected;
    };
    // The outcome follows the connect text and the listing, not the exit code: "already connected"
    // with exit 1 succeeds, while a refusal printed with exit 0 fails. A connect that was accepted
    // but whose serial is missing from the listing also fails. Trimmed stdout and stderr are
    // joined by a newline. When adb never ran, the result is logged at Error level.
    const Case cases[] = {
        {"connected and listed",
         output("connected to " + s + "\n", "", 0),
         listed,
         {{LogLevel::Info, "重连成功 " + s + "：connected to " + s, "已重新连接 " + s}, true}},
        {"already connected to a device that lists offline",
         output("already connected to " + s + "\n", "", 1),
         offline,
         {{LogLevel::Info, "重连成功 " + s + "：already connected to " + s,
           "已重新连接 " + s + "，但设备状态为 offline"},
          true}},
        {"a refusal printed with exit 0",
         output("failed to connect to '" + s + "': No route to host\n", "", 0),
         empty,
         {{LogLevel::Warn, "重连失败 " + s + "：failed to connect to '" + s + "': No route to host",
           "重连失败：failed to connect to '" + s + "': No route to host"},
          false}},
        {"accepted but not listed",
         output("connected to " + s + "\n", "", 0),
         empty,
         {{LogLevel::Warn, "重连失败 " + s + "：设备列表中没有 " + s + "（adb：connected to " + s + "）",
           "重连失败：设备列表中没有 " + s + "（adb：connected to " + s + "）"},
          false}},
        {"a refusal shows both streams",
         output(" cannot connect", " (10061)\n", 1),
         listed,
         {{LogLevel::Warn, "重连失败 " + s + "：cannot connect\n(10061)", "重连失败：cannot connect\n(10061)"}, false}},
        {"adb did not run",
         CoreError::timeout(30),
         listed,
         {{LogLevel::Error, "重连失败 " + s + "：命令执行超时（30 秒）", "重连失败：命令执行超时（30 秒）"}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `ReconnectOutcome` carries the connect result together with the listing taken after it.
        EXPECT_EQ(judge_reconnect(s, ReconnectOutcome{c.run, c.listing}), c.expected);
    }
}

TEST(QuickFigures, BatteryOnTheFirstAndEveryFifthSample) {
    QuickFigures figures;
    std::vector<bool> reads;
    // The battery is read when the count before this sample is a multiple of five: samples 1, 6
    // and 11 out of eleven.
    for (int i = 0; i < 11; ++i) reads.push_back(figures.start_sample());
    EXPECT_EQ(reads, (std::vector<bool>{true, false, false, false, false, true, false, false, false, false, true}));
    EXPECT_EQ(figures.sample_count, 11u);
    // A new selection starts with a fresh record, so it reads the battery at once.
    figures = QuickFigures();
    EXPECT_TRUE(figures.start_sample());
}

TEST(QuickFigures, MemoryPercent) {
    struct Case {
        uint64_t total;
        uint64_t available;
        float percent;
    };
    // A zero total gives 0; more available than total is held at 0; nothing available gives 100;
    // 250 available of 1000 gives (1000-250)/1000 = 75.
    const Case cases[] = {{0, 0, 0.0F}, {1000, 2000, 0.0F}, {1000, 0, 100.0F}, {1000, 250, 75.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        tarvintel_core::processes::MemInfo info;
        info.mem_total = c.total;
        info.mem_available = c.available;
        info.mem_free = 900;  // never used in place of the available figure
        EXPECT_FLOAT_EQ(memory_percent(info), c.percent);
    }
}

TEST(QuickFigures, FailedOrEmptyReadsKeepTheOldFigures) {
    QuickFigures figures;
    figures.temperature = 30.0F;
    figures.memory_percent = 40.0F;
    figures.battery_percent = 50;
    // The three slots hold the memory result, the temperature and the battery result. An error or
    // an empty value in a slot leaves that figure as it was.
    apply_sample_result(figures, {CoreError::timeout(20), std::optional<float>(), std::optional<uint32_t>()});
    EXPECT_EQ(figures.temperature, 30.0F);
    EXPECT_EQ(figures.memory_percent, 40.0F);
    EXPECT_EQ(figures.battery_percent, 50u);

    tarvintel_core::processes::MemInfo info;
    info.mem_total = 4;
    info.mem_available = 1;
    // With 1 of 4 available, memory becomes 75% and the temperature updates, while the failed
    // battery read keeps the old 50.
    apply_sample_result(figures, {info, std::optional<float>(41.5F), CoreError::timeout(10)});
    EXPECT_EQ(figures.memory_percent, 75.0F);
    EXPECT_EQ(figures.temperature, 41.5F);
    EXPECT_EQ(figures.battery_percent, 50u);
}

TEST(ApkInstall, JudgesByTheExitCodeAlone) {
    struct Case {
        const char* what;
        Result<AdbOutput> run;
        LogLevel level;
        std::string log_line;
        std::string status;
        bool toast;
    };
    // Exit 0 means success whatever the text says, and only success carries a toast. On failure
    // the detail is trimmed stderr, or trimmed stdout when stderr is blank, and only the log line
    // names the exit code.
    const Case cases[] = {
        {"success even when the text reads like a problem", output("Failure? no: Success\n", "", 0), LogLevel::Info,
         "已安装 app.apk", "已安装 app.apk", true},
        {"the detail is the trimmed standard error", output("Performing Streamed Install\n", " boom \n", 1),
         LogLevel::Error, "安装 app.apk 失败（退出码 1）：boom", "安装 app.apk 失败：boom", false},
        {"without standard error the standard output",
         output("\nFailure [INSTALL_FAILED_VERSION_DOWNGRADE]\n", " \n", -3), LogLevel::Error,
         "安装 app.apk 失败（退出码 -3）：Failure [INSTALL_FAILED_VERSION_DOWNGRADE]",
         "安装 app.apk 失败：Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", false},
        {"adb did not run", CoreError::io("本地路径不是有效的 UTF-8"), LogLevel::Error,
         "安装 app.apk 失败：本地路径不是有效的 UTF-8", "安装 app.apk 失败：本地路径不是有效的 UTF-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InstallReport report = judge_install("app.apk", c.run);
        EXPECT_EQ(report.notice, (PageNotice{c.level, c.log_line, c.status}));
        EXPECT_EQ(report.toast.has_value(), c.toast);
        if (c.toast) {
            EXPECT_EQ(*report.toast, c.status);
        }
    }
}

TEST(ApkInstall, DisplayNameIsTheFileNameAlone) {
    EXPECT_EQ(apk_display_name("/home/me/Downloads/app-release.apk"), "app-release.apk");
    // A byte that is not valid UTF-8 comes back as the Unicode replacement character.
    EXPECT_EQ(apk_display_name(std::string("/tmp/bad\xff.apk")), "bad\xEF\xBF\xBD.apk");
    // A path with no file-name part is returned whole.
    EXPECT_EQ(apk_display_name("/"), "/");
    // The page installs with replace on and every other option off.
    const auto options = page_install_options();
    EXPECT_TRUE(options.replace);
    EXPECT_FALSE(options.allow_downgrade || options.grant_permissions || options.install_to_sd);
}

namespace {

// Encodes a solid blue image of the given size as PNG bytes in memory, standing in for screencap
// output.
std::string png_of(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

// A capture arrives decoded and already fitted to the area it was taken for,
// so that the UI thread only draws it.
TEST(ScreenPicture, ArrivesDecodedAndFittedToTheArea) {
    struct Case {
        const char* what;
        std::string bytes;
        QSize area;
        QSize full;
        QSize fitted;
    };
    // 8x16 in 40x40 is limited by height: the factor is 40/16 = 2.5, giving 20x40. 1920x1080 in
    // 480x800 is limited by width: the factor is 480/1920 = 0.25, giving 480x270. An empty area
    // leaves nothing fitted, and bytes that fail to decode leave both images null.
    const Case cases[] = {
        {"a tall picture in a square", png_of({8, 16}), {40, 40}, {8, 16}, {20, 40}},
        {"a wide picture in a tall area", png_of({1920, 1080}), {480, 800}, {1920, 1080}, {480, 270}},
        {"no area yet: nothing fitted", png_of({8, 16}), {0, 0}, {8, 16}, {0, 0}},
        {"bytes that are no picture", "not a png", {40, 40}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenPicture picture = decode_screen_picture(c.bytes, c.area);
        EXPECT_EQ(picture.full.size(), c.full);
        EXPECT_EQ(picture.fitted.size(), c.fitted);
        // Whether the picture counts as null follows the full image alone, not the fitted one.
        EXPECT_EQ(picture.is_null(), c.full.isEmpty());
    }
}
