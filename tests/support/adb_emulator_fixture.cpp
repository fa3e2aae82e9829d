#include "adb_emulator_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "device_list.h"
#include "runner.h"

extern char** environ;

namespace tarvintel_test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kSettleLimit = 15s;

std::string adb_or_throw(const std::vector<std::string>& args) {
    auto run = tarvintel_core::run_adb(AdbEmulatorFixture::adb_path(), args, 30s);
    if (!run.ok()) throw std::runtime_error("adb failed to run: " + run.error().fmt());
    return run->out + run->err;
}

std::string state_word_of(const std::string& serial) {
    auto run = tarvintel_core::run_adb(AdbEmulatorFixture::adb_path(), {"devices", "-l"}, 30s);
    if (!run.ok()) return "";
    for (const auto& entry : tarvintel_core::parse_device_list(run->out)) {
        if (entry.serial != serial) continue;
        return entry.state.kind == tarvintel_core::DeviceState::Kind::Device         ? "device"
               : entry.state.kind == tarvintel_core::DeviceState::Kind::Unauthorized ? "unauthorized"
               : entry.state.kind == tarvintel_core::DeviceState::Kind::Offline      ? "offline"
                                                                                      : entry.state.word;
    }
    return "";
}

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

void terminate(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
}

}  // namespace

int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

EmulatedDevice::~EmulatedDevice() { stop(); }

void EmulatedDevice::stop() {
    terminate(pid_);
    pid_ = -1;
}

fs::path EmulatedDevice::host_path(const std::string& device_path) const {
    return root_ / fs::path(device_path).relative_path();
}

AdbEmulatorFixture::AdbEmulatorFixture() : home_(dir_ / "home") {
    fs::create_directories(home_);
    fs::create_directories(dir_ / "tmp");
    home_env_.emplace("HOME", home_.string());
    tmpdir_env_.emplace("TMPDIR", (dir_ / "tmp").string());
    start_server();
}

AdbEmulatorFixture::~AdbEmulatorFixture() {
    (void)tarvintel_core::run_adb(adb_path(), {"kill-server"}, 30s);
    devices_.clear();
}

std::string AdbEmulatorFixture::adb_path() { return fs::exists("/usr/bin/adb") ? "/usr/bin/adb" : "adb"; }

void AdbEmulatorFixture::start_server() {
    // A port can be taken between probing and binding; try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_env_.reset();
        port_env_.emplace("ANDROID_ADB_SERVER_PORT", std::to_string(free_loopback_port()));
        auto run = tarvintel_core::run_adb(adb_path(), {"start-server"}, 30s);
        if (run.ok() && run->exit_code == 0) return;
    }
    throw std::runtime_error("the private adb server did not start");
}

pid_t AdbEmulatorFixture::spawn_emulator(const EmulatedDeviceOptions& options, const fs::path& root,
                                         const fs::path& port_file) {
    std::vector<std::string> args = {kPython, "-B",     ADB_EMULATOR_SCRIPT, "--root",    root.string(),
                                     "--port-file",     port_file.string(),  "--model",   options.model,
                                     "--product",       options.product,     "--device",  options.device,
                                     "--state",
                                     options.state == EmulatedDeviceOptions::State::Device ? "device" : "unauthorized"};
    for (const auto& property : options.properties) {
        args.push_back("--prop");
        args.push_back(property);
    }
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, kPython, nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start adb_emulator.py");
    return pid;
}

EmulatedDevice& AdbEmulatorFixture::start_device(const EmulatedDeviceOptions& options) {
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
    auto& device = *devices_.emplace_back(std::make_unique<EmulatedDevice>(pid, "127.0.0.1:" + port, folder / "root"));
    adb_or_throw({"connect", device.serial()});
    wait_for_state(device.serial(),
                   options.state == EmulatedDeviceOptions::State::Device ? "device" : "unauthorized");
    return device;
}

void AdbEmulatorFixture::take_offline(EmulatedDevice& device) {
    ::kill(device.pid_, SIGUSR1);
    wait_for_state(device.serial(), "offline");
}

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
