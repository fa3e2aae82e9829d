#pragma once

#include <string>
#include <vector>

#include "adb/device_list.h"
#include "adb/runner.h"
#include "base/result.h"
#include "pages/devices/page_notice.h"

// Bringing a remembered network device back with "adb connect".
namespace tarvintel_ui::pages::devices {

struct ReconnectOutcome {
    tarvintel_core::Result<tarvintel_core::AdbOutput> connect;
    tarvintel_core::Result<std::vector<tarvintel_core::AdbDeviceEntry>> listing;
};

// Blocking: "connect SERIAL", then the device listing whatever the first gave.
ReconnectOutcome reconnect_job(const std::string& adb_path, const std::string& serial);

// The report of a reconnect: connected only when adb accepted the connect
// and the listing that followed lists the serial (in any state).
struct ReconnectReport {
    PageNotice notice;
    bool connected = false;

    bool operator==(const ReconnectReport&) const = default;
};
ReconnectReport judge_reconnect(const std::string& serial, const ReconnectOutcome& outcome);

// Logged (WARN) and shown when a USB device that is not listed is clicked.
std::string usb_hint_log_line(const std::string& serial);
inline constexpr const char* kUsbHint =
    "该设备未连接（序列号非网络地址，无法自动重连）；请检查 USB 连接或改用「连接」输入 IP 后重试";

}  // namespace tarvintel_ui::pages::devices
