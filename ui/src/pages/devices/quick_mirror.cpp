/*
 * Owns at most one mirroring child process for the devices page. start locates the tool, loads the
 * saved mirror settings, builds the arguments and spawns the child; the page polls take_if_ended
 * to notice its exit, and stop or the destructor ends it. Every outcome comes back as a
 * PageNotice. running() only says a child is held, so a child that has already exited still counts
 * until take_if_ended releases it.
 */
#include "pages/devices/quick_mirror.h"

#include "process/locations.h"
#include "scrcpy/args.h"
#include "scrcpy/locate.h"
#include "scrcpy/process.h"
#include "store/mirror_settings.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

struct QuickMirror::Child {
    scrcpy::process::ScrcpyProcess process;
};

namespace {

// Joins with single spaces for the log line: {"-s", "X"} gives "-s X".
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

}  // namespace

QuickMirror::QuickMirror() = default;

QuickMirror::~QuickMirror() {
    if (child_) child_->process.stop();
}

bool QuickMirror::running() const { return child_ != nullptr; }

PageNotice QuickMirror::stop() {
    if (child_) child_->process.stop();
    child_.reset();
    return {LogLevel::Info, "极速投屏已停止", "极速投屏已停止"};
}

QuickMirror::StartReport QuickMirror::start(const std::string& serial, const std::filesystem::path& data_dir) {
    const std::optional<std::filesystem::path> executable = scrcpy::process::locate();
    // With no executable, an error is returned with tool_missing set so the page shows the hint;
    // the settings are never read.
    if (!executable)
        return {{LogLevel::Error, "极速投屏失败：未找到 scrcpy 可执行文件", "未找到 scrcpy 可执行文件"},
                true,
                std::nullopt};
    std::optional<std::string> set_aside;
    // load may fill set_aside; it is passed back on both the spawn failure and the success path.
    const auto settings = tarvintel_core::MirrorSettings::load(data_dir, &set_aside);
    const std::vector<std::string> args = scrcpy::process::build_args(serial, settings);
    auto spawned = scrcpy::process::spawn(*executable, args);
    if (!spawned.ok()) {
        const std::string text = "极速投屏启动失败：" + spawned.error().fmt();
        return {{LogLevel::Error, text, text}, false, std::move(set_aside)};
    }
    child_ = std::make_unique<Child>(Child{std::move(spawned).value()});
    // The first text carries the full command line with the executable path, the second only the
    // serial.
    return {{LogLevel::Info, "极速投屏已启动：" + executable->string() + " " + joined(args) + "（设备 " + serial + "）",
             "极速投屏已启动（" + serial + "）"},
            false,
            std::move(set_aside)};
}

std::optional<PageNotice> QuickMirror::take_if_ended() {
    // Nothing to report while no child is held or it is still running.
    if (!child_ || child_->process.is_running()) return std::nullopt;
    const std::optional<int32_t> code = child_->process.exit_code();
    child_.reset();  // the handle's release reaps the child
    // A non-zero exit code is reported as a warning; a zero or unknown code reads as a normal end.
    if (code.has_value() && *code != 0) {
        const std::string number = std::to_string(*code);
        return PageNotice{LogLevel::Warn, "极速投屏进程异常退出（退出码 " + number + "）",
                          "极速投屏已结束（退出码 " + number + "）"};
    }
    return PageNotice{LogLevel::Info, "极速投屏进程已结束", "极速投屏已结束"};
}

std::string QuickMirror::missing_tool_hint(const std::filesystem::path& data_dir) {
    return std::string("未找到 scrcpy 可执行文件。请将 ") + tarvintel_core::kScrcpyExecutable + " 放到 " +
           (data_dir / "bin").string() + "/，或设置环境变量 TARVINTEL_SCRCPY 指向它。";
}

}  // namespace tarvintel_ui::pages::devices
