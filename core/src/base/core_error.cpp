/*
 * Builds CoreError values through one factory per kind and renders them as user-facing messages,
 * with an errno helper for I/O failures.
 */
#include "base/core_error.h"

#include <cstring>

#include "base/text.h"

namespace tarvintel_core {

CoreError CoreError::adb_not_found(std::string detail) { return {Kind::AdbNotFound, std::move(detail)}; }

CoreError CoreError::command_failed(int32_t exit_code, std::string stderr_text) {
    // stderr is trimmed of ASCII whitespace before it is stored, so trailing newlines never reach
    // the message.
    CoreError e{Kind::CommandFailed, std::string(text::trim_ascii(stderr_text))};
    e.exit_code_ = exit_code;
    return e;
}

CoreError CoreError::device_unavailable(std::string detail) { return {Kind::DeviceUnavailable, std::move(detail)}; }

CoreError CoreError::timeout(uint64_t seconds) {
    // A timeout carries no detail text; fmt builds its message from the seconds alone.
    CoreError e{Kind::Timeout, {}};
    e.seconds_ = seconds;
    return e;
}

CoreError CoreError::agent_unavailable(std::string detail) { return {Kind::AgentUnavailable, std::move(detail)}; }
CoreError CoreError::parse(std::string detail) { return {Kind::Parse, std::move(detail)}; }
CoreError CoreError::discovery(std::string detail) { return {Kind::Discovery, std::move(detail)}; }
CoreError CoreError::terminal(std::string detail) { return {Kind::Terminal, std::move(detail)}; }
CoreError CoreError::io(std::string description) { return {Kind::Io, std::move(description)}; }
// For errno 2 on glibc the detail reads like "No such file or directory (os error 2)".
CoreError CoreError::io_errno(int error_number) { return io(os_error_description(error_number)); }

std::string CoreError::fmt() const {
    switch (kind_) {
    case Kind::AdbNotFound: return "找不到 adb 可执行文件: " + detail_;
    case Kind::CommandFailed: return "adb 命令失败 (exit=" + std::to_string(exit_code_) + "): " + detail_;
    case Kind::DeviceUnavailable: return "设备未连接或不可用: " + detail_;
    case Kind::Timeout: return "命令执行超时（" + std::to_string(seconds_) + " 秒）";
    case Kind::AgentUnavailable: return "设备侧助手不可用: " + detail_;
    case Kind::Parse: return "解析失败: " + detail_;
    case Kind::Discovery: return "服务发现失败: " + detail_;
    case Kind::Terminal: return "终端错误: " + detail_;
    // Io messages are shown as stored, without a prefix.
    case Kind::Io: return detail_;
    }
    // Reached only for a kind value outside the enumerators.
    return detail_;
}

std::string os_error_description(int error_number) {
    char buffer[256];
    // The returned pointer is used rather than the buffer, since this char*-returning form of
    // strerror_r may hand back its own static text and leave the buffer unused.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace tarvintel_core
