#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "private_adb_server.h"
#include "test_env.h"

namespace tarvintel_test {

// How an emulated device presents itself.
struct EmulatedDeviceOptions {
    enum class State { Device, Unauthorized };
    State state = State::Device;
    std::string model = "Pixel 7";
    std::string product = "panther";
    std::string device = "panther";
    // Extra or changed properties as KEY=VALUE; "KEY=" removes one.
    std::vector<std::string> properties;
};

// One running adb_emulator.py process, attached to the fixture's adb server.
class EmulatedDevice {
public:
    EmulatedDevice(pid_t pid, std::string serial, std::filesystem::path root)
        : pid_(pid), serial_(std::move(serial)), root_(std::move(root)) {}
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // 127.0.0.1:PORT, as adb names the device.
    const std::string& serial() const { return serial_; }
    // The folder of this computer that holds the device's "/".
    const std::filesystem::path& root() const { return root_; }
    // The emulator's process id (to stop it with SIGSTOP, for example).
    pid_t pid() const { return pid_; }
    std::filesystem::path host_path(const std::string& device_path) const;

    void stop();

private:
    friend class AdbEmulatorFixture;
    pid_t pid_;
    std::string serial_;
    std::filesystem::path root_;
};

// A private adb server (own port, HOME and TMPDIR, killed at the end) and
// emulated devices connected to it over 127.0.0.1.
class AdbEmulatorFixture {
public:
    AdbEmulatorFixture();
    ~AdbEmulatorFixture();
    AdbEmulatorFixture(const AdbEmulatorFixture&) = delete;
    AdbEmulatorFixture& operator=(const AdbEmulatorFixture&) = delete;

    // Debian's adb client.
    const std::string& adb_path() const { return server_.adb(); }

    // Starts an emulator, runs adb connect on it and waits until the server
    // lists it in the expected state.
    EmulatedDevice& start_device(const EmulatedDeviceOptions& options = {});

    // Drops the device's connection; the server keeps it listed as offline.
    void take_offline(EmulatedDevice& device);

    // Waits (up to 60 s: a loaded machine is slow) until `adb devices` lists the serial with this state word.
    void wait_for_state(const std::string& serial, const std::string& state_word);

private:
    std::string state_word_of(const std::string& serial) const;
    pid_t spawn_emulator(const EmulatedDeviceOptions& options, const std::filesystem::path& root,
                         const std::filesystem::path& port_file);

    PrivateAdbServer server_;
    TempDir dir_;
    ScopedEnv no_default_serial_{"ANDROID_SERIAL", std::nullopt};
    ScopedEnv no_vendor_keys_{"ADB_VENDOR_KEYS", std::nullopt};
    std::vector<std::unique_ptr<EmulatedDevice>> devices_;
};

}  // namespace tarvintel_test
