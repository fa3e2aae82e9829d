#include "pages/devices/quick_mirror.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

// The mirroring launcher is not part of this build yet: no child is ever held.
struct QuickMirror::Child {};

QuickMirror::QuickMirror() = default;
QuickMirror::~QuickMirror() = default;

bool QuickMirror::running() const { return child_ != nullptr; }

PageNotice QuickMirror::stop() {
    child_.reset();
    return {LogLevel::Info, "极速投屏已停止", "极速投屏已停止"};
}

QuickMirror::StartReport QuickMirror::start(const std::string& /*serial*/, const std::filesystem::path& /*data_dir*/) {
    return {{LogLevel::Error, "极速投屏失败：此版本不含投屏启动器", "极速投屏不可用：此版本不含投屏启动器"}, false};
}

std::optional<PageNotice> QuickMirror::take_if_ended() { return std::nullopt; }

std::string QuickMirror::missing_tool_hint() { return {}; }

}  // namespace tarvintel_ui::pages::devices
