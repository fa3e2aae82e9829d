#include "adb/connect_commands.h"

#include <optional>

#include "adb/server.h"

namespace tarvintel_core {

std::string join_address(const std::string& host, uint16_t port) { return host + ":" + std::to_string(port); }

Result<ConnectedAddress> run_adb_connect(const std::string& adb_path, const std::string& host,
                                         const std::vector<uint16_t>& ports) {
    std::optional<CoreError> last_failure;
    for (const uint16_t port : ports) {
        std::string address = join_address(host, port);
        Result<AdbOutput> run = adb_connect(adb_path, address);
        if (!run) {
            last_failure = run.error();
            continue;
        }
        if (run->succeeded()) return ConnectedAddress{std::move(address), std::move(run.value())};
        last_failure = CoreError::command_failed(run->exit_code, run->combined_text());
    }
    if (last_failure) return *last_failure;
    return CoreError::command_failed(-1, "没有可尝试的端口: " + host);
}

PairOutcome run_adb_pair(const std::string& adb_path, const std::string& host, uint16_t port,
                         const std::string& code) {
    std::string address = join_address(host, port);
    Result<AdbOutput> run = adb_run(adb_path, {"pair", address, code});
    if (!run) return {false, run.error().fmt()};
    if (run->succeeded()) return {true, std::move(address)};
    std::string text = run->combined_text();
    return {false, text.empty() ? std::string("配对失败") : std::move(text)};
}

}  // namespace tarvintel_core
