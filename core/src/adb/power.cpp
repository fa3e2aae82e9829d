/*
 * Maps each PowerAction to a fixed adb argument list and label, and each RemoteKey to an input
 * keyevent code. Both lookups go by the enum's position in a table. adb_power runs an action's
 * arguments directly on the device with the default limit, and remote keys go through adb_keyevent
 * with the quick limit. Neither judges the exit code.
 */
#include "adb/power.h"

#include "adb/op.h"

namespace tarvintel_core {
namespace {

struct PowerActionRow {
    std::vector<std::string> args;
    const char* label;
};

const PowerActionRow& power_row(PowerAction action) {
    // Row i serves the action whose numeric value is i, so the order here must follow PowerAction.
    // Rows that run on the device carry "shell" themselves, and the reboot rows are plain adb
    // commands.
    static const std::array<PowerActionRow, kPowerActions.size()> rows{{
        {{"reboot"}, "重启"},
        {{"reboot", "recovery"}, "重启到 Recovery"},
        {{"reboot", "bootloader"}, "重启到 Bootloader"},
        {{"shell", "reboot", "-p"}, "关机"},
        {{"shell", "input", "keyevent", "26"}, "关闭屏幕"},
        {{"shell", "input", "keyevent", "224"}, "唤醒屏幕"},
        {{"shell", "input", "keyevent", "223"}, "睡眠"},
    }};
    // at() throws std::out_of_range for a value outside the table instead of reading past it.
    return rows.at(static_cast<size_t>(action));
}

// Indexed by the key's position in RemoteKey.
constexpr std::array<uint32_t, kRemoteKeyCount> kRemoteKeyCodes{
    26,  3,   4,   82,  176, 19,  20, 21, 22, 23, 66, 24, 25, 164, 166, 167, 85,
    165, 170, 172, 178, 223, 224, 7,  8,  9,  10, 11, 12, 13, 14,  15,  16,  67,
};
// The table's size is tied to RemoteKey's last member, Delete, so adding a key without a code
// fails to compile.
static_assert(static_cast<size_t>(RemoteKey::Delete) + 1 == kRemoteKeyCount);

}  // namespace

// The arguments are returned by value, so a caller may change its list without touching the table.
std::vector<std::string> power_action_args(PowerAction action) { return power_row(action).args; }

const char* power_action_label(PowerAction action) { return power_row(action).label; }

uint32_t remote_key_code(RemoteKey key) { return kRemoteKeyCodes.at(static_cast<size_t>(key)); }

Result<AdbOutput> adb_power(const std::string& adb_path, const std::string& serial, PowerAction action) {
    return adb_op::run(adb_path, adb_op::on_device(serial, power_action_args(action)), adb_op::kDefaultLimit);
}

Result<AdbOutput> adb_keyevent(const std::string& adb_path, const std::string& serial, uint32_t key_code) {
    return adb_op::device_shell(adb_path, serial, {"input", "keyevent", std::to_string(key_code)}, adb_op::kQuickLimit);
}

Result<AdbOutput> adb_send_remote_key(const std::string& adb_path, const std::string& serial, RemoteKey key) {
    return adb_keyevent(adb_path, serial, remote_key_code(key));
}

}  // namespace tarvintel_core
