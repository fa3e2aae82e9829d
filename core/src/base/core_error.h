#pragma once

#include <cstdint>
#include <string>

namespace tarvintel_core {

// The one error type of the core. Every page shows failures through fmt().
class CoreError {
public:
    enum class Kind {
        AdbNotFound,
        CommandFailed,
        DeviceUnavailable,
        Timeout,
        AgentUnavailable,
        Parse,
        Discovery,
        Terminal,
        Io,
    };

    static CoreError adb_not_found(std::string detail);
    static CoreError command_failed(int32_t exit_code, std::string stderr_text);
    static CoreError device_unavailable(std::string detail);
    static CoreError timeout(uint64_t seconds);
    static CoreError agent_unavailable(std::string detail);
    static CoreError parse(std::string detail);
    static CoreError discovery(std::string detail);
    static CoreError terminal(std::string detail);
    // An input/output error whose description is already complete.
    static CoreError io(std::string description);
    // An input/output error reported by the operating system (errno).
    static CoreError io_errno(int error_number);

    Kind kind() const { return kind_; }
    // The detail text (or, for CommandFailed, the trimmed standard error).
    const std::string& detail() const { return detail_; }
    int32_t exit_code() const { return exit_code_; }
    uint64_t seconds() const { return seconds_; }

    // The text shown to the user.
    std::string fmt() const;

    bool operator==(const CoreError&) const = default;

private:
    CoreError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
    int32_t exit_code_ = 0;
    uint64_t seconds_ = 0;
};

// The system's description of an OS error: its message, " (os error N)".
std::string os_error_description(int error_number);

}  // namespace tarvintel_core
