#include "adb_emulator_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "adb/device_list.h"
#include "adb/runner.h"

// Handed to posix_spawn, so the emulator gets this process's environment.
extern char** environ;

namespace tarvintel_test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
// Python compiles the emulator afresh at every start (-B); on two loaded
// cores that alone can take many seconds. A live emulator is only slow, so
// the limit guards against one that hangs.
constexpr auto kSettleLimit = 60s;

// A port counts as reported only once the file holds text ending in a newline, so a partial write
// keeps the loop waiting. The port is returned without that newline. The loop throws if the script
// ends first, which also reaps it, or if kSettleLimit passes.
std::string wait_for_port_file(const fs::path& port_file, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = read_file(port_file);
        if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) throw std::runtime_error("adb_emulator.py ended at start");
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("adb_emulator.py did not report its port");
}

// Sends SIGTERM and polls every 20 ms for up to 3 s, then kills and waits, so the child is always
// reaped; a pid of zero or less does nothing.
void terminate(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    for (int waited_ms = 0; waited_ms < 3000; waited_ms += 20) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

}  // namespace

EmulatedDevice::~EmulatedDevice() { stop(); }

void EmulatedDevice::stop() {
    terminate(pid_);
    // Resetting to -1 makes a second stop, or the destructor after stop, do nothing.
    pid_ = -1;
}

// The device path is made relative and placed under the root, so "/sdcard/a" maps to
// root/sdcard/a.
fs::path EmulatedDevice::host_path(const std::string& device_path) const {
    return root_ / fs::path(device_path).relative_path();
}

AdbEmulatorFixture::AdbEmulatorFixture() {
    if (adb_path().empty()) throw std::runtime_error("Debian's adb is not installed");
    if (!server_.start()) throw std::runtime_error("the private adb server did not start: " + server_.error());
}

// Clearing in the destructor body ends every emulator before any member, the adb server included,
// is destroyed.
AdbEmulatorFixture::~AdbEmulatorFixture() { devices_.clear(); }

// An empty result, when adb fails or the serial is not listed, never equals a wanted state, so
// wait_for_state keeps polling; kinds not named here return adb's own word.
std::string AdbEmulatorFixture::state_word_of(const std::string& serial) const {
    auto run = tarvintel_core::run_adb(adb_path(), {"devices", "-l"}, 30s);
    if (!run.ok()) return "";
    for (const auto& entry : tarvintel_core::parse_device_list(run->out)) {
        if (entry.serial != serial) continue;
        using Kind = tarvintel_core::DeviceState::Kind;
        switch (entry.state.kind) {
        case Kind::Device: return "device";
        case Kind::Unauthorized: return "unauthorized";
        case Kind::Offline: return "offline";
        default: return entry.state.word;
        }
    }
    return "";
}

pid_t AdbEmulatorFixture::spawn_emulator(const EmulatedDeviceOptions& options, const fs::path& root,
                                         const fs::path& port_file) {
    // Any state other than Device is passed to the script as "unauthorized".
    std::vector<std::string> args = {kPython,
                                     "-B",
                                     ADB_EMULATOR_SCRIPT,
                                     "--root",
                                     root.string(),
                                     "--port-file",
                                     port_file.string(),
                                     "--model",
                                     options.model,
                                     "--product",
                                     options.product,
                                     "--device",
                                     options.device,
                                     "--state",
                                     options.state == EmulatedDeviceOptions::State::Device ? "device" : "unauthorized"};
    for (const auto& property : options.properties) {
        args.push_back("--prop");
        args.push_back(property);
    }
    // argv points into the strings of args, which must stay alive and unchanged until posix_spawn
    // returns; the list ends with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, and any nonzero value throws.
    if (::posix_spawn(&pid, kPython, nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start adb_emulator.py");
    return pid;
}

EmulatedDevice& AdbEmulatorFixture::start_device(const EmulatedDeviceOptions& options) {
    // Folders are numbered by the count of devices started so far: device0, device1 and so on.
    const fs::path folder = dir_ / ("device" + std::to_string(devices_.size()));
    const fs::path port_file = folder / "port";
    fs::create_directories(folder);
    const pid_t pid = spawn_emulator(options, folder / "root", port_file);
    std::string port;
    try {
        port = wait_for_port_file(port_file, pid);
    } catch (...) {
        terminate(pid);
        throw;
    }
    // unique_ptr keeps the returned reference valid as later devices are added. From here on, the
    // fixture's destructor ends the emulator if a later step throws.
    auto& device = *devices_.emplace_back(std::make_unique<EmulatedDevice>(pid, "127.0.0.1:" + port, folder / "root"));
    auto connected = tarvintel_core::run_adb(adb_path(), {"connect", device.serial()}, 30s);
    if (!connected.ok()) throw std::runtime_error("adb connect did not run: " + connected.error().fmt());
    wait_for_state(device.serial(), options.state == EmulatedDeviceOptions::State::Device ? "device" : "unauthorized");
    return device;
}

void AdbEmulatorFixture::take_offline(EmulatedDevice& device) {
    ::kill(device.pid_, SIGUSR1);
    wait_for_state(device.serial(), "offline");
}

// Polls every 50 ms for up to kSettleLimit; the error names the last state seen, which is empty if
// adb did not list the serial.
void AdbEmulatorFixture::wait_for_state(const std::string& serial, const std::string& state_word) {
    const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
        seen = state_word_of(serial);
        if (seen == state_word) return;
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error(serial + " stayed '" + seen + "' instead of '" + state_word + "'");
}

}  // namespace tarvintel_test
