/*
 * Runs adb connect and the device listing for one serial, blocking, and then judges that pair into
 * a notice and a connected flag.
 */
#include "pages/devices/reconnect.h"

#include "adb/connect_commands.h"
#include "adb/server.h"

namespace tarvintel_ui::pages::devices {

using tarvintel_core::LogLevel;

ReconnectOutcome reconnect_job(const std::string& adb_path, const std::string& serial) {
    auto connect = tarvintel_core::adb_connect(adb_path, serial);
    // The listing runs even when connect failed, so judge_reconnect always has both results to
    // weigh.
    auto listing = tarvintel_core::adb_devices(adb_path);
    return {std::move(connect), std::move(listing)};
}

ReconnectReport judge_reconnect(const std::string& serial, const ReconnectOutcome& outcome) {
    auto judged = tarvintel_core::confirm_connect(serial, outcome.connect, outcome.listing);
    if (!judged) {
        const std::string message = tarvintel_core::connect_failure_text(judged.error());
        // A refusal is adb's answer; anything else means adb did not answer.
        const LogLevel level = outcome.connect.ok() ? LogLevel::Warn : LogLevel::Error;
        return {{level, "重连失败 " + serial + "：" + message, "重连失败：" + message}, false};
    }
    // On success the log line carries adb's combined output, and the text the user sees comes from
    // connected_text.
    const std::string shown = judged->output.combined_text();
    return {
        {LogLevel::Info, "重连成功 " + serial + "：" + shown, tarvintel_core::connected_text(*judged, "已重新连接")},
        true};
}

std::string usb_hint_log_line(const std::string& serial) {
    return "忽略点击未连接设备 " + serial + "（序列号非网络地址，无法自动重连）";
}

}  // namespace tarvintel_ui::pages::devices
