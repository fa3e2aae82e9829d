#include "pages/devices/reconnect.h"

#include "adb/server.h"
#include "base/unicode.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

ReconnectOutcome reconnect_job(const std::string& adb_path, const std::string& serial) {
    auto connect = tarvintel_core::adb_connect(adb_path, serial);
    auto listing = tarvintel_core::adb_devices(adb_path);
    return {std::move(connect), std::move(listing)};
}

PageNotice judge_reconnect(const std::string& serial,
                           const tarvintel_core::Result<tarvintel_core::AdbOutput>& connect) {
    if (!connect.ok()) {
        const std::string message = connect.error().fmt();
        return {LogLevel::Error, "重连失败 " + serial + "：" + message, "重连失败：" + message};
    }
    const std::string text = connect->out + connect->err;
    const bool connected = connect->exit_code == 0 ||
                           tarvintel_core::unicode::to_lower(text).find("already connected") != std::string::npos;
    const std::string shown(tarvintel_core::unicode::trim(text));
    if (connected) return {LogLevel::Info, "重连成功 " + serial + "：" + shown, "已重新连接 " + serial};
    return {LogLevel::Warn, "重连失败 " + serial + "：" + shown, "重连失败：" + shown};
}

std::string usb_hint_log_line(const std::string& serial) {
    return "忽略点击未连接设备 " + serial + "（序列号非网络地址，无法自动重连）";
}

}  // namespace tarvintel_ui::pages::devices
