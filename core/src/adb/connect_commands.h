#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "adb/runner.h"
#include "base/result.h"

// adb's "connect", "pair" and "disconnect" commands for the connection dialogs
// and the reconnect of the devices page. adb reports most failures of connect
// and pair with exit code 0, so a connect counts only when adb's answer reads
// as success (AdbOutput::succeeded, or "already connected") and the device
// listing that follows lists the address.
namespace tarvintel_core {

// "HOST:PORT"; an IPv6 host (one with a colon) is bracketed, "[fe80::1%eth0]:5555",
// its scope kept.
std::string join_address(const std::string& host, uint16_t port);

// adb's answer to "connect" says the device is connected.
bool connect_accepted(const AdbOutput& output);

struct ConnectedAddress {
    std::string address;
    AdbOutput output;
    DeviceState state;  // as listed; a state other than Device is still connected

    bool ready() const { return state.is_connected(); }
};

using DeviceListing = Result<std::vector<AdbDeviceEntry>>;

// Judges one "connect ADDRESS" run by adb's answer and the listing that
// followed it. Failures are CommandFailed with adb's exit code and text, or
// the runner's own error; an accepted connect whose address is not listed
// (or whose listing failed) fails too.
Result<ConnectedAddress> confirm_connect(const std::string& address, const Result<AdbOutput>& run,
                                         const DeviceListing& listing);

// What a failed connect shows: adb's own text for a refusal, else the
// error's message.
std::string connect_failure_text(const CoreError& error);

// "已连接 ADDRESS", with the listed state when the device is not ready
// ("已连接 ADDRESS，但设备状态为 unauthorized"). `verb` replaces "已连接".
std::string connected_text(const ConnectedAddress& connected, const std::string& verb = "已连接");

// Tries "connect HOST:PORT" for each port in order, each accepted answer
// confirmed by a device listing, and returns the first that connects.
// Otherwise the failure of the last port. An empty list fails with
// CommandFailed (-1, "没有可尝试的端口: HOST") without running adb.
Result<ConnectedAddress> run_adb_connect(const std::string& adb_path, const std::string& host,
                                         const std::vector<uint16_t>& ports);

// One "pair HOST:PORT CODE" run: the paired address, or a text ready to be
// shown (the runner's error message, adb's combined text, a note that this
// adb has no "pair" command, or "配对失败").
struct PairOutcome {
    bool paired = false;
    std::string text;  // the address when paired, else the failure text

    bool operator==(const PairOutcome&) const = default;
};

PairOutcome run_adb_pair(const std::string& adb_path, const std::string& host, uint16_t port, const std::string& code);

// adb's answer to "disconnect" says the device was disconnected
// ("disconnected 1.2.3.4:5555"). adb refuses a serial it does not hold as a
// network connection ("error: no such device '…'"), with exit code 1 or 0
// depending on its version, so the exit code alone does not tell.
bool disconnect_accepted(const AdbOutput& output);

// What one "disconnect SERIAL" run came to: disconnected, or the first line of
// adb's own words (the runner's error message when adb could not run).
struct DisconnectOutcome {
    bool disconnected = false;
    std::string text;  // adb's first line

    bool operator==(const DisconnectOutcome&) const = default;
};

DisconnectOutcome judge_disconnect(const Result<AdbOutput>& run);

inline constexpr const char* kPairUnsupported = "当前 adb 版本过旧，不支持无线配对（需要 adb 30 或更高版本）";

}  // namespace tarvintel_core
