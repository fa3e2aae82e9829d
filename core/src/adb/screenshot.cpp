/*
 * Captures the device screen as PNG bytes, first by streaming "exec-out screencap -p" and, when
 * that run does not exit 0 with PNG bytes, by writing the capture to a uniquely named device file,
 * pulling it into a private local temporary folder and removing the device file afterwards. Both
 * paths hand their bytes to repair_png, which drops a CR before each LF only when that makes the
 * bytes start as a PNG. Saving picks a timestamped name and counts up a suffix until
 * write_new_file creates a fresh file. screenshot_dir only derives a folder from environment
 * variables and creates nothing.
 */
#include "adb/screenshot.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "adb/files.h"
#include "adb/op.h"
#include "base/clock_utc8.h"
#include "base/platform_files.h"
#include "base/text.h"

namespace tarvintel_core {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

bool has_png_signature(std::string_view bytes) { return bytes.substr(0, kPngSignature.size()) == kPngSignature; }

// Each capture gets its own device file, so captures running side by side
// (preview, dialog, automatic) never remove or read each other's picture.
std::string unique_device_shot_path() {
    // Process id plus this counter keep names apart across processes and within one: fetch_add(1)
    // + 1 makes the first name end in _1, so pid 4321's second capture is
    // tarvintel_shot_4321_2.png.
    static std::atomic<uint64_t> counter{0};
    return "/data/local/tmp/tarvintel_shot_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter.fetch_add(1) + 1) + ".png";
}

std::string local_shot_name() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before the epoch would give a negative count; the clamp to 0 keeps the name free
    // of a minus sign.
    const auto nanos = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    return "tarvintel_shot_" + std::to_string(::getpid()) + "_" + std::to_string(nanos) + ".png";
}

// Pulls the device file into a private temporary folder and reads it back.
Result<std::string> pull_device_shot(const std::string& adb_path, const std::string& serial,
                                     const std::string& device_file) {
    auto dir = platform::PrivateTempDir::create("tarvintel_shot_");
    if (!dir) return dir.error();
    const auto local = dir->path() / local_shot_name();
    // The empty file is created first; a false answer means the name already existed, which is
    // reported as EEXIST instead of pulling onto that file.
    auto created = platform::write_new_file(local, {});
    if (!created) return created.error();
    if (!*created) return CoreError::io_errno(EEXIST);

    // Any error that adb_op::judged makes of the pull returns here, before the local file is read.
    auto pulled = adb_op::judged(adb_pull(adb_path, serial, device_file, local));
    if (!pulled) return pulled.error();
    auto bytes = platform::read_file_bytes(local);
    if (!bytes) return bytes.error();
    return repair_png(std::move(bytes.value()));
}

Result<std::string> capture_through_device_file(const std::string& adb_path, const std::string& serial) {
    const std::string device_file = unique_device_shot_path();
    auto shot = adb_op::device_shell(adb_path, serial, {"screencap", "-p", device_file});
    if (!shot) return shot.error();
    // The device file is removed after the pull whether the pull worked or not, and the removal's
    // outcome is ignored; when screencap itself failed, the function returned above and nothing is
    // removed.
    auto png = pull_device_shot(adb_path, serial, device_file);
    (void)adb_remove(adb_path, serial, device_file, false);
    return png;
}

std::optional<std::filesystem::path> env_folder(const char* name) {
    const char* value = std::getenv(name);
    // An unset, empty or non-UTF-8 variable counts as absent, so screenshot_dir moves on to the
    // next name.
    if (value == nullptr || *value == '\0' || !text::is_valid_utf8(value)) return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

Result<std::string> adb_screenshot(const std::string& adb_path, const std::string& serial) {
    auto direct =
        adb_op::run_raw(adb_path, adb_op::on_device(serial, {"exec-out", "screencap", "-p"}), adb_op::kDefaultLimit);
    if (!direct) return direct.error();
    // Only exit code 0 together with the PNG signature accepts the streamed bytes; anything else,
    // including a failed exit with some output, falls back to the device-file capture.
    if (direct->exit_code == 0 && has_png_signature(direct->out)) return repair_png(std::move(direct->out));
    return capture_through_device_file(adb_path, serial);
}

std::string repair_png(std::string bytes) {
    if (bytes.empty() || has_png_signature(bytes)) return bytes;
    std::string repaired;
    repaired.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped; "A\r\nB" becomes "A\nB", while a lone CR is
        // kept.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        repaired.push_back(bytes[i]);
    }
    // The repaired bytes are used only when they now begin with the signature; otherwise the input
    // comes back untouched.
    return has_png_signature(repaired) ? repaired : bytes;
}

Result<std::filesystem::path> save_screenshot(const std::string& png, const std::filesystem::path& dir,
                                              int64_t unix_seconds) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return CoreError::io_errno(error.value());
    const std::string stem = "screenshot_" + screenshot_timestamp(unix_seconds);
    // Tries screenshot_<stamp>.png, then screenshot_<stamp>_2.png, _3 and so on; an error from
    // write_new_file ends the loop, a false answer (name taken) moves to the next counter.
    for (uint64_t counter = 1;; ++counter) {
        const std::string name = counter == 1 ? stem + ".png" : stem + "_" + std::to_string(counter) + ".png";
        const auto path = dir / name;
        auto written = platform::write_new_file(path, png);
        if (!written) return written.error();
        if (*written) return path;
    }
}

std::string screenshot_timestamp(int64_t unix_seconds) { return stamp_utc8(unix_seconds); }

std::filesystem::path screenshot_dir() {
    // USERPROFILE is tried before HOME.
    for (const char* name : {"USERPROFILE", "HOME"}) {
        if (auto folder = env_folder(name)) return *folder / "Pictures" / "Tarvintel";
    }
    return "Tarvintel_Screenshots";
}

// For example 0 or 1 becomes 2, and 5000 becomes 3600.
uint64_t clamp_screenshot_interval(uint64_t seconds) { return std::clamp<uint64_t>(seconds, 2, 3600); }

}  // namespace tarvintel_core
