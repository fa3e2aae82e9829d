/*
 * Runs adb's connect, pair and disconnect commands and turns each answer into a result or a text
 * to show. A connect attempt goes through run_adb_connect: join_address forms the address,
 * adb_connect runs, and confirm_connect accepts it only when the answer reads as success and a
 * following adb_devices listing holds the address. Disconnect and pair are judged from adb's words
 * as well as its exit code. The failure texts shown to the user are built here.
 */
#include "adb/connect_commands.h"

#include <algorithm>

#include "adb/op.h"
#include "adb/server.h"
#include "base/text.h"

namespace tarvintel_core {
namespace {

// Cap passed to first_shown_line for the line that disconnect is judged by and for the texts it
// shows.
constexpr size_t kShownLineChars = 200;

// Case-insensitive search over stdout and stderr joined; `words` must be lowercase to match at
// all.
bool mentions(const AdbOutput& output, std::string_view words) {
    return text::ascii_lower(output.out + output.err).find(words) != std::string::npos;
}

// adb may list an IPv6 device with or without the brackets it was given.
bool lists_address(const AdbDeviceEntry& entry, const std::string& address) {
    if (entry.serial == address) return true;
    if (address.empty() || address.front() != '[') return false;
    const size_t close = address.find(']');
    if (close == std::string::npos) return false;
    return entry.serial == address.substr(1, close - 1) + address.substr(close + 1);
}

}  // namespace

std::string join_address(const std::string& host, uint16_t port) {
    // Only a host with a colon that is not already bracketed gets brackets; an empty host yields
    // ":PORT" because find fails before front() is read.
    const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
    return (bracket ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool connect_accepted(const AdbOutput& output) { return output.succeeded() || mentions(output, "already connected"); }

Result<ConnectedAddress> confirm_connect(const std::string& address, const Result<AdbOutput>& run,
                                         const DeviceListing& listing) {
    if (!run) return run.error();
    // A refused connect carries adb's combined text; a failed listing keeps the run's exit code
    // and the listing error's message.
    if (!connect_accepted(run.value())) return CoreError::command_failed(run->exit_code, run->combined_text());
    if (!listing)
        return CoreError::command_failed(run->exit_code, "无法确认连接 " + address + "：" + listing.error().fmt());
    const auto& entries = listing.value();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const AdbDeviceEntry& e) { return lists_address(e, address); });
    // The address was not listed: the text names it and appends adb's own text in parentheses when
    // there is any.
    if (found == entries.end()) {
        std::string text = run->combined_text();
        return CoreError::command_failed(run->exit_code,
                                         "设备列表中没有 " + address + (text.empty() ? "" : "（adb：" + text + "）"));
    }
    return ConnectedAddress{address, run.value(), found->state};
}

std::string connect_failure_text(const CoreError& error) {
    return error.kind() == CoreError::Kind::CommandFailed ? error.detail() : error.fmt();
}

std::string connected_text(const ConnectedAddress& connected, const std::string& verb) {
    std::string message = verb + " " + connected.address;
    if (!connected.ready()) message += "，但设备状态为 " + connected.state.word;
    return message;
}

Result<ConnectedAddress> run_adb_connect(const std::string& adb_path, const std::string& host,
                                         const std::vector<uint16_t>& ports) {
    // Holds only the latest failure, so earlier ports' failures are dropped.
    std::optional<CoreError> last_failure;
    for (const uint16_t port : ports) {
        const std::string address = join_address(host, port);
        Result<AdbOutput> run = adb_connect(adb_path, address);
        // The listing is only worth its run when adb says it connected.
        const DeviceListing listing =
            run && connect_accepted(run.value()) ? adb_devices(adb_path) : DeviceListing(std::vector<AdbDeviceEntry>{});
        // When the run failed or was refused, the listing passed is empty; confirm_connect fails
        // on the run before it looks at the listing.
        Result<ConnectedAddress> judged = confirm_connect(address, run, listing);
        if (judged) return judged;
        last_failure = judged.error();
    }
    if (last_failure) return *last_failure;
    return CoreError::command_failed(-1, "没有可尝试的端口: " + host);
}

bool disconnect_accepted(const AdbOutput& output) {
    // Only the first shown line, lowercased, is judged: with exit code 0 it must be exactly
    // "disconnected" or start with "disconnected ".
    const std::string first = text::ascii_lower(text::first_shown_line(output.combined_text(), kShownLineChars));
    return output.exit_code == 0 && (first == "disconnected" || text::starts_with(first, "disconnected "));
}

DisconnectOutcome judge_disconnect(const Result<AdbOutput>& run) {
    // adb could not run: the text is the first line of the runner's error message.
    if (!run) return {false, text::first_shown_line(run.error().fmt(), kShownLineChars)};
    std::string first = text::first_shown_line(run->combined_text(), kShownLineChars);
    if (disconnect_accepted(run.value())) return {true, std::move(first)};
    // A refusal with no words from adb gets a note carrying the exit code.
    if (first.empty()) first = "adb 未确认断开（退出码 " + std::to_string(run->exit_code) + "）";
    return {false, std::move(first)};
}

PairOutcome run_adb_pair(const std::string& adb_path, const std::string& host, uint16_t port, const std::string& code) {
    std::string address = join_address(host, port);
    Result<AdbOutput> run = adb_run(adb_path, {"pair", address, code});
    if (!run) return {false, run.error().fmt()};
    if (run->succeeded()) return {true, std::move(address)};
    // "unknown command" anywhere in the answer, in any case, means this adb lacks pair; other
    // failures show adb's text, or "配对失败" when it is blank.
    if (mentions(run.value(), "unknown command")) return {false, kPairUnsupported};
    std::string text = run->combined_text();
    return {false, text.empty() ? std::string("配对失败") : std::move(text)};
}

}  // namespace tarvintel_core
