#pragma once

#include <string>
#include <vector>

#include "adb/device_list.h"
#include "pages/devices/page_notice.h"
#include "base/result.h"
#include "process/runner.h"

// Bringing a remembered network device back with "adb connect".
namespace tarvintel_ui::pages::devices {

struct ReconnectOutcome {
    tarvintel_core::Result<tarvintel_core::AdbOutput> connect;
    tarvintel_core::Result<std::vector<tarvintel_core::AdbDeviceEntry>> listing;
};

// Blocking: "connect SERIAL", then the device listing whatever the first gave.
ReconnectOutcome reconnect_job(const std::string& adb_path, const std::string& serial);

// The report of the connect run: success when adb exited with 0 or said
// "already connected" (in any case) on either stream.
PageNotice judge_reconnect(const std::string& serial,
                           const tarvintel_core::Result<tarvintel_core::AdbOutput>& connect);

// Logged (WARN) and shown when a USB device that is not listed is clicked.
std::string usb_hint_log_line(const std::string& serial);
inline constexpr const char* kUsbHint =
    "该设备未连接（序列号非网络地址，无法自动重连）；请检查 USB 连接或改用「连接」输入 IP 后重试";

}  // namespace tarvintel_ui::pages::devices
