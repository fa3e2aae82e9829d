#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"

// Power actions, key events and the keys of the virtual remote.
namespace tarvintel_core {

enum class PowerAction { Reboot, RebootRecovery, RebootBootloader, PowerOff, ScreenOff, WakeUp, Sleep };

inline constexpr std::array<PowerAction, 7> kPowerActions{
    PowerAction::Reboot,   PowerAction::RebootRecovery, PowerAction::RebootBootloader,
    PowerAction::PowerOff, PowerAction::ScreenOff,      PowerAction::WakeUp,
    PowerAction::Sleep,
};

// The adb arguments that follow "-s" and the serial.
std::vector<std::string> power_action_args(PowerAction action);
// The power dialog's label, e.g. "重启到 Recovery".
const char* power_action_label(PowerAction action);

enum class RemoteKey {
    Power,
    Home,
    Back,
    Menu,
    Settings,
    Up,
    Down,
    Left,
    Right,
    Center,
    Enter,
    VolumeUp,
    VolumeDown,
    Mute,
    ChannelUp,
    ChannelDown,
    PlayPause,
    Info,
    Tv,
    Guide,
    TvInput,
    Sleep,
    WakeUp,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Delete,
};

inline constexpr size_t kRemoteKeyCount = 34;

// The Android key code sent for the key.
uint32_t remote_key_code(RemoteKey key);

Result<AdbOutput> adb_power(const std::string& adb_path, const std::string& serial, PowerAction action);
// "shell input keyevent CODE", 10 s.
Result<AdbOutput> adb_keyevent(const std::string& adb_path, const std::string& serial, uint32_t key_code);
Result<AdbOutput> adb_send_remote_key(const std::string& adb_path, const std::string& serial, RemoteKey key);

}  // namespace tarvintel_core
