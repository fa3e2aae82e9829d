// The core's adb operations end to end: Debian's adb client against the
// emulated device, whose shell is a real /bin/sh over a fake Android root.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "adb/apps.h"
#include "adb/files.h"
#include "adb/op.h"
#include "adb/overview.h"
#include "adb/perf.h"
#include "adb/sample.h"
#include "adb/screenshot.h"
#include "adb/server.h"
#include "adb_emulator_fixture.h"
#include "device/files.h"
#include "free_port.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::AdbEmulatorFixture;
using tarvintel_test::EmulatedDevice;
using tarvintel_test::EmulatedDeviceOptions;
using tarvintel_test::read_file;
using tarvintel_test::TempDir;
using tarvintel_test::write_file;
namespace fs = std::filesystem;

namespace {

// Memory and storage figures are read in kB, so the expected byte counts are kB values times this
// factor.
constexpr uint64_t KiB = 1024;

// Collected into a set so the listing's order does not matter.
std::set<std::string> names_of(const std::vector<files::FileEntry>& entries) {
    std::set<std::string> names;
    for (const auto& entry : entries) names.insert(entry.name);
    return names;
}

// The pid the emulated device lists for a process name, 0 when none.
uint32_t listed_pid(const EmulatedDevice& device, const std::string& name) {
    // Reads the emulator's process table straight from the host side. Each row is split on
    // whitespace, the pid is taken from the second field and the name from the last. For a row
    // like "u0_a55 1234 … com.example.app", asking for com.example.app gives 1234. Rows with two
    // or fewer fields are skipped.
    std::istringstream table(read_file(device.host_path("/emulator/ps.txt")));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(row), {}};
        if (fields.size() > 2 && fields.back() == name) return static_cast<uint32_t>(std::stoul(fields[1]));
    }
    return 0;
}

std::string random_bytes(size_t count) {
    // The fixed seed gives the same bytes on every run. Only the low byte of each draw is kept, so
    // every byte value can occur, which exposes any step that rewrites line endings or other
    // bytes.
    std::mt19937 generator(12345);
    std::string bytes(count, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// A one-connection TCP server on 127.0.0.1 that answers "echo:" + what it read.
class EchoServer {
public:
    // The address is zero-initialized, so its port is 0 and the kernel picks a free port on bind.
    // getsockname reads that port back. The serving thread starts only after `port_` is set.
    EchoServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve_one(); });
    }
    // Shutting down the listener makes a pending accept fail when no client ever connected, so the
    // join below cannot hang.
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve_one() {
        const int client = ::accept(listener_, nullptr, nullptr);
        // Accept fails here when the destructor shut the listener down before any connection
        // arrived.
        if (client < 0) return;
        char buffer[256];
        // Reads once, at most 256 bytes, so only what that first read returns is echoed back.
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got > 0) {
            const std::string answer = "echo:" + std::string(buffer, static_cast<size_t>(got));
            (void)::write(client, answer.data(), answer.size());
        }
        ::close(client);
    }

    // Set to -1 until the constructor opens the socket.
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Sends `text` to 127.0.0.1:port and reads until the peer closes; nullopt
// when nobody listens there.
std::optional<std::string> exchange(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A refused connection means nothing listens on the port. The forward test uses this to see
    // that a removed forward is really gone.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    (void)::write(fd, text.data(), text.size());
    std::string answer;
    char buffer[256];
    // Reads until the peer closes (read returns 0) or an error occurs. EchoServer closes after its
    // single answer.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return answer;
}

// `adb` is declared first so the device and adb path can be taken from it. `local` is a host-side
// scratch folder for pushes, pulls and packages.
class EmulatedDeviceOps : public ::testing::Test {
protected:
    AdbEmulatorFixture adb;
    EmulatedDevice& device = adb.start_device();
    const std::string adb_path = adb.adb_path();
    TempDir local;
};

}  // namespace

TEST_F(EmulatedDeviceOps, DeviceListingThroughTheCoreOperation) {
    auto entries = adb_devices(adb_path);
    ASSERT_TRUE(entries.ok()) << entries.error().fmt();
    // Only the fixture's single device is running, so the core operation must return exactly one
    // entry.
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().serial, device.serial());
    EXPECT_EQ(entries->front().model, "Pixel 7");
}

TEST_F(EmulatedDeviceOps, OverviewGathersEveryFact) {
    // Every figure comes from the emulated device's properties and files. Memory and storage
    // arrive in kB and are expected in bytes, so 2048000 kB is 2,097,152,000 bytes.
    auto overview = adb_device_overview(adb_path, device.serial());
    ASSERT_TRUE(overview.ok()) << overview.error().fmt();
    EXPECT_EQ(overview->model, "Pixel 7");
    EXPECT_EQ(overview->android_version, "13");
    EXPECT_EQ(overview->sdk, "33");
    EXPECT_EQ(overview->kernel, "5.10.110-android13");  // from uname -r
    EXPECT_EQ(overview->cpu, "rk3588 4核, arm64-v8a 2.40GHz");
    EXPECT_EQ(overview->gpu, "mali");
    EXPECT_EQ(overview->serial, "EMU0001");
    EXPECT_EQ(overview->mem_total, 2048000 * KiB);
    EXPECT_EQ(overview->mem_used, 1024000 * KiB);
    EXPECT_EQ(overview->data_total, 25000000 * KiB);
    EXPECT_EQ(overview->data_used, 5000000 * KiB);
}

TEST_F(EmulatedDeviceOps, OverviewFallsBackToHardwareNameAndAdbSerial) {
    EmulatedDeviceOptions options;
    // Blanking ro.product.board and ro.serialno forces the fallbacks the test name describes: the
    // CPU is named from the hardware name and the serial from adb's own serial. The kernel is
    // expected to match the property set here.
    options.properties = {"ro.product.board=", "ro.serialno=", "ro.kernel.version=4.19.81"};
    EmulatedDevice& box = adb.start_device(options);
    auto overview = adb_device_overview(adb_path, box.serial());
    ASSERT_TRUE(overview.ok()) << overview.error().fmt();
    EXPECT_EQ(overview->cpu, "Amlogic 4核, arm64-v8a 2.40GHz");
    EXPECT_EQ(overview->serial, box.serial());
    EXPECT_EQ(overview->kernel, "4.19.81");
}

TEST_F(EmulatedDeviceOps, AwkwardFolderIsListedWhole) {
    // The folder name itself holds a quote, a dollar expansion and an option-like word. The file
    // names add blanks, a glob, a backtick command, a semicolon and a leading dash.
    const std::string folder = "/sdcard/it's $HOME -x";
    const std::set<std::string> names = {"a b.txt", "it's.txt", "$PATH", "-rf", "semi;colon", "`id`", "star*"};
    for (const auto& name : names) write_file(device.host_path(folder) / name, "x");
    fs::create_directories(device.host_path(folder) / "sub dir");

    // The path is asked for with and without a trailing slash, and both must give the same
    // listing.
    for (const std::string& asked : {folder, folder + "/"}) {
        SCOPED_TRACE(asked);
        auto entries = adb_list_dir(adb_path, device.serial(), asked);
        ASSERT_TRUE(entries.ok()) << entries.error().fmt();
        std::set<std::string> expected = names;
        // The listing includes the . and .. entries alongside the files.
        expected.insert({".", "..", "sub dir"});
        EXPECT_EQ(names_of(*entries), expected);
        auto sub = std::find_if(entries->begin(), entries->end(), [](const auto& e) { return e.name == "sub dir"; });
        ASSERT_NE(sub, entries->end());
        EXPECT_TRUE(sub->is_dir);
    }
}

TEST_F(EmulatedDeviceOps, QuotedPathsSurviveMkdirMoveAndRemove) {
    // Each path mixes quotes, expansions, an option-like name, a separator, backticks, double
    // quotes and a backslash. Each path is created, moved and removed in turn.
    const std::string awkward[] = {"/sdcard/new 'dir' $x", "/sdcard/-n", "/sdcard/a;b `c` \"d\" \\e"};
    for (const auto& path : awkward) {
        SCOPED_TRACE(path);
        auto made = adb_mkdir(adb_path, device.serial(), path + "/inner");
        ASSERT_TRUE(made.ok()) << made.error().fmt();
        EXPECT_EQ(made->exit_code, 0) << made->err;
        EXPECT_TRUE(fs::is_directory(device.host_path(path + "/inner")));

        auto moved = adb_move(adb_path, device.serial(), path + "/inner", path + "/moved");
        ASSERT_TRUE(moved.ok()) << moved.error().fmt();
        EXPECT_EQ(moved->exit_code, 0) << moved->err;
        EXPECT_TRUE(fs::is_directory(device.host_path(path + "/moved")));

        // A recursive removal of the whole top path.
        auto removed = adb_remove(adb_path, device.serial(), path, true);
        ASSERT_TRUE(removed.ok()) << removed.error().fmt();
        EXPECT_EQ(removed->exit_code, 0) << removed->err;
        EXPECT_FALSE(fs::exists(device.host_path(path)));
    }
    // An unrelated file still being there shows the recursive removals stayed within their own
    // paths.
    EXPECT_TRUE(fs::exists(device.host_path("/sdcard/Download/readme.txt")));
}

TEST_F(EmulatedDeviceOps, ShellQuoteKeepsEveryTextOneWord) {
    const std::string texts[] = {"it's", "$HOME", "-e", "a  b", "x\\ny", "'", "", "$(id)"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The same bracket check as the printf tests, but with the core's own quoting function in
        // place of the local one.
        auto run = adb_shell(adb_path, device.serial(), "printf '[%s]' " + files::shell_quote(text));
        ASSERT_TRUE(run.ok()) << run.error().fmt();
        EXPECT_EQ(run->out, "[" + text + "]");
    }
}

TEST_F(EmulatedDeviceOps, PushAndPullRoundTripFiveMegabytes) {
    // 5,000,000 random bytes make any byte change in either direction visible, for example a
    // line-ending rewrite.
    const std::string bytes = random_bytes(5 * 1000 * 1000);
    write_file(local / "big.bin", bytes);

    auto pushed = adb_push(adb_path, device.serial(), local / "big.bin", "/sdcard/Download/big.bin");
    ASSERT_TRUE(pushed.ok()) << pushed.error().fmt();
    ASSERT_EQ(pushed->exit_code, 0) << pushed->err;
    EXPECT_EQ(read_file(device.host_path("/sdcard/Download/big.bin")), bytes);

    auto pulled = adb_pull(adb_path, device.serial(), "/sdcard/Download/big.bin", local / "back.bin");
    ASSERT_TRUE(pulled.ok()) << pulled.error().fmt();
    ASSERT_EQ(pulled->exit_code, 0) << pulled->err;
    EXPECT_EQ(read_file(local / "back.bin"), bytes);
}

// The adb server dies in the middle of a push of a new file: the device keeps
// what arrived, the removal cannot reach it any more (the new server does not
// know the network device), so the failure names the file left there.
TEST_F(EmulatedDeviceOps, PushCutOffByADeadServerNamesThePartialFileLeftOnTheDevice) {
    const std::string remote = "/sdcard/Download/cut.bin";
    // The file is large enough, 48,000,000 bytes, that the push is still running while the test
    // waits for the first bytes to land.
    write_file(local / "cut.bin", random_bytes(48 * 1000 * 1000));
    // Filled in by the pushing thread. Reading it only after the join orders that read after the
    // write.
    std::optional<Result<AdbOutput>> pushed;
    std::thread pushing([&] { pushed.emplace(adb_push(adb_path, device.serial(), local / "cut.bin", remote)); });
    const fs::path partial = device.host_path(remote);
    std::error_code ec;
    // Polls every millisecond, up to 30000 times (about 30 s), until the file exists with data.
    // The error_code overloads keep the calls from throwing while the file is not there yet.
    for (int i = 0; i < 30000 && !(fs::exists(partial, ec) && fs::file_size(partial, ec) > 0); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    // The device holds still from the first bytes on, so the push is surely
    // unfinished when its server goes.
    ::kill(device.pid(), SIGSTOP);
    // Checked after SIGSTOP, while the device is frozen, so the file cannot finish arriving
    // between this check and the server's death.
    const bool arriving = fs::exists(partial, ec) && fs::file_size(partial, ec) > 0;
    // Stopping the adb server is what cuts off the running push. The push call then returns, so
    // the join that follows can finish.
    auto killed = run_adb(adb_path, {"kill-server"}, 10s);
    pushing.join();
    ::kill(device.pid(), SIGCONT);

    // The assertions come only after SIGCONT, so a failing one never leaves the device frozen.
    ASSERT_TRUE(arriving) << "the push never reached the device";
    ASSERT_TRUE(killed.ok()) << killed.error().fmt();
    ASSERT_TRUE(pushed.has_value());
    ASSERT_FALSE(pushed->ok()) << "the push was not cut off";
    EXPECT_EQ(pushed->error().kind(), CoreError::Kind::Io);
    EXPECT_NE(pushed->error().fmt().find("设备上可能留下了不完整的文件 " + remote), std::string::npos)
        << pushed->error().fmt();
    // A size below the full 48,000,000 bytes confirms the file left on the device is the partial
    // one.
    EXPECT_LT(fs::file_size(partial), 48u * 1000 * 1000);
}

TEST_F(EmulatedDeviceOps, PullOfAMissingFileIsAnUnjudgedFailure) {
    auto pulled = adb_pull(adb_path, device.serial(), "/sdcard/none.bin", local / "none.bin");
    // The operation itself succeeds. The device's refusal comes back as output with a nonzero exit
    // code, and the core passes no judgement on it.
    ASSERT_TRUE(pulled.ok()) << pulled.error().fmt();
    EXPECT_EQ(pulled->exit_code, 1);
    // adb 29 prints this error on its standard output.
    EXPECT_NE(pulled->combined_text().find("'/sdcard/none.bin' does not exist"), std::string::npos)
        << pulled->combined_text();
    // A failed pull must not leave an empty or partial local file behind.
    EXPECT_FALSE(fs::exists(local / "none.bin"));
}

TEST_F(EmulatedDeviceOps, ProcessListFallsBackWhenColumnListIsRefused) {
    // The device refuses `ps -o`, as the shell test shows. The operation must still produce the
    // table through its fallback, here four processes with the app third.
    auto processes = adb_list_processes(adb_path, device.serial());
    ASSERT_TRUE(processes.ok()) << processes.error().fmt();
    ASSERT_EQ(processes->size(), 4u);
    const auto& app = (*processes)[2];
    EXPECT_EQ(app.pid, listed_pid(device, "com.example.app"));
    EXPECT_EQ(app.user, "u0_a55");
    EXPECT_EQ(app.name, "com.example.app");
    EXPECT_EQ(app.rss_kb, 640u);
    EXPECT_EQ(app.vsz_kb, 980000u);
}

// The device's pids are the emulator's own placeholder processes, and the
// shell's kill reaches the device's kill tool, never the host's built-in.
TEST_F(EmulatedDeviceOps, KillReachesTheDeviceToolAndNoHostProcess) {
    const pid_t app = static_cast<pid_t>(listed_pid(device, "com.example.app"));
    // Above 1 rules out 0, which listed_pid returns for an unlisted name, and pid 1.
    ASSERT_GT(app, 1);
    // Signal 0 only checks that the process exists. No signal is delivered.
    ASSERT_EQ(::kill(app, 0), 0) << "the listed pid is a live process of the emulator";

    auto killed = adb_kill_process(adb_path, device.serial(), static_cast<uint32_t>(app));
    ASSERT_TRUE(killed.ok()) << killed.error().fmt();
    EXPECT_EQ(killed->exit_code, 0) << killed->err;
    // The device's kill tool records each pid it is given, so this log proves the command reached
    // that tool.
    EXPECT_EQ(read_file(device.host_path("/emulator/kill.log")), std::to_string(app) + "\n");
    EXPECT_EQ(::kill(app, 0), 0) << "a built-in kill would have signalled it";

    // The test process's own pid is a host process the device does not list. The device tool must
    // refuse it with exit code 1 and "No such process".
    auto unknown = adb_kill_process(adb_path, device.serial(), static_cast<uint32_t>(::getpid()));
    ASSERT_TRUE(unknown.ok()) << unknown.error().fmt();
    EXPECT_EQ(unknown->exit_code, 1);
    EXPECT_NE(unknown->err.find("No such process"), std::string::npos) << unknown->err;
}

TEST_F(EmulatedDeviceOps, InstallAnswersSuccessOrTheDevicesFailure) {
    // good.apk starts with the 4-byte zip header followed by a package name. bad.apk lacks that
    // header.
    write_file(local / "good.apk", std::string("PK\x03\x04", 4) + "com.example.fresh\n");
    write_file(local / "bad.apk", "not a zip");

    auto good = adb_install(adb_path, device.serial(), local / "good.apk", {.replace = true});
    ASSERT_TRUE(good.ok()) << good.error().fmt();
    EXPECT_EQ(good->exit_code, 0) << good->err;
    EXPECT_NE(good->out.find("Success"), std::string::npos) << good->out;
    // The freshly installed package must then appear among the third-party packages.
    auto packages = adb_list_packages(adb_path, device.serial(), PackageFilter::ThirdParty);
    ASSERT_TRUE(packages.ok()) << packages.error().fmt();
    EXPECT_TRUE(std::any_of(packages->begin(), packages->end(),
                            [](const auto& p) { return p.package == "com.example.fresh"; }));

    auto bad = adb_install(adb_path, device.serial(), local / "bad.apk", {});
    ASSERT_TRUE(bad.ok()) << bad.error().fmt();
    EXPECT_EQ(bad->exit_code, 1);
    // A rejected package is still an ok result. The device's failure text comes through on
    // standard error with exit code 1.
    EXPECT_NE(bad->err.find("Failure [INSTALL_PARSE_FAILED_NOT_APK"), std::string::npos) << bad->err;
}

TEST_F(EmulatedDeviceOps, ScreenshotIsTheDevicesPng) {
    auto shot = adb_screenshot(adb_path, device.serial());
    ASSERT_TRUE(shot.ok()) << shot.error().fmt();
    EXPECT_EQ(*shot, read_file(device.host_path("/emulator/screen.png")));
    // The first 8 bytes must be the standard PNG signature, intact, with no line-ending
    // conversion.
    EXPECT_EQ(shot->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(EmulatedDeviceOps, ScreenshotDamagedByLineEndingsComesThroughTheDeviceFile) {
    EmulatedDeviceOptions options;
    // With this property the device's screencap output is damaged by line endings on the stream.
    // The operation must still return the exact file and leave no copy at its device temp path.
    options.properties = {"emulator.screencap=crlf"};
    EmulatedDevice& old_shell = adb.start_device(options);
    auto shot = adb_screenshot(adb_path, old_shell.serial());
    ASSERT_TRUE(shot.ok()) << shot.error().fmt();
    EXPECT_EQ(*shot, read_file(old_shell.host_path("/emulator/screen.png")));
    EXPECT_FALSE(fs::exists(old_shell.host_path("/data/local/tmp/tarvintel_shot.png")));
}

TEST_F(EmulatedDeviceOps, ForwardReachesAServerBehindTheDeviceUntilRemoved) {
    EchoServer server;
    // Asks the helper for a free loopback port and forwards from it to the echo server's port.
    // `substr(4)` below strips the "tcp:" prefix to recover the number.
    const std::string local_spec = "tcp:" + std::to_string(tarvintel_test::free_loopback_port());
    auto forwarded = adb_forward(adb_path, device.serial(), local_spec, "tcp:" + std::to_string(server.port()));
    ASSERT_TRUE(forwarded.ok()) << forwarded.error().fmt();
    ASSERT_EQ(forwarded->exit_code, 0) << forwarded->err;

    const int local_port = std::stoi(local_spec.substr(4));
    // Traffic sent to the forwarded local port reaches the echo server and its answer comes back.
    EXPECT_EQ(exchange(local_port, "ping"), "echo:ping");

    auto removed = adb_forward_remove(adb_path, device.serial(), local_spec);
    ASSERT_TRUE(removed.ok()) << removed.error().fmt();
    EXPECT_EQ(removed->exit_code, 0) << removed->err;
    // Once the forward is removed, nothing listens on the local port, so the connection is
    // refused.
    EXPECT_EQ(exchange(local_port, "ping"), std::nullopt);
}

TEST_F(EmulatedDeviceOps, FailuresShowTheCoreErrorTexts) {
    auto missing = adb_list_dir(adb_path, device.serial(), "/sdcard/nope");
    ASSERT_FALSE(missing.ok());
    // Failure texts share one prefix that carries the exit code, followed by the device tool's
    // message.
    EXPECT_EQ(missing.error().fmt(), "adb 命令失败 (exit=1): ls: /sdcard/nope/: No such file or directory");

    EmulatedDeviceOptions locked_options;
    locked_options.state = EmulatedDeviceOptions::State::Unauthorized;
    EmulatedDevice& locked = adb.start_device(locked_options);
    auto unauthorized = adb_meminfo(adb_path, locked.serial());
    ASSERT_FALSE(unauthorized.ok());
    EXPECT_EQ(unauthorized.error().kind(), CoreError::Kind::CommandFailed);
    // rfind at position 0 is a prefix test, so anything adb adds after this message does not
    // matter.
    EXPECT_EQ(unauthorized.error().fmt().rfind("adb 命令失败 (exit=1): error: device unauthorized.", 0), 0u)
        << unauthorized.error().fmt();

    EmulatedDevice& dropped = adb.start_device();
    adb.take_offline(dropped);
    auto offline = adb_cpu_times(adb_path, dropped.serial());
    ASSERT_FALSE(offline.ok());
    EXPECT_EQ(offline.error().fmt(), "adb 命令失败 (exit=1): error: device offline");
}

// One adb shell reads every file of a sample and gives what the separate
// reads give; the thermal file that answered is the only one read next time.
TEST_F(EmulatedDeviceOps, OneShellSampleGivesTheFiguresOfTheSeparateReads) {
    SampleRequest request;
    // Asks for all four parts at once so they all come from one shell on the device.
    request.cpu = request.memory = request.temperature = request.battery = true;
    const SampleReadings first = adb_sample(adb_path, device.serial(), request);
    ASSERT_TRUE(first.cpu && first.memory && first.temperature && first.battery);
    EXPECT_EQ(first.cpu->value(), adb_cpu_times(adb_path, device.serial()).value());
    EXPECT_EQ(first.memory->value(), adb_meminfo(adb_path, device.serial()).value());
    EXPECT_EQ(first.temperature->value(), adb_temperature(adb_path, device.serial()).value());
    EXPECT_EQ(first.temperature->value(), std::optional<float>(45.0f));
    EXPECT_EQ(first.battery->value(), adb_battery_level(adb_path, device.serial()).value());
    EXPECT_EQ(first.temperature_file, std::optional<size_t>(1));  // zone 0 is missing on this device

    // Passing back the thermal file that answered makes the next sample read only that file.
    // Battery is dropped to check that an unrequested part stays empty.
    request.temperature_file = first.temperature_file;
    request.battery = false;
    const SampleReadings next = adb_sample(adb_path, device.serial(), request);
    EXPECT_EQ(next.temperature->value(), std::optional<float>(45.0f));
    EXPECT_FALSE(next.battery.has_value());

    EmulatedDevice& dropped = adb.start_device();
    adb.take_offline(dropped);
    // On an offline device each requested part carries the same error; memory and cpu are compared
    // here.
    const SampleReadings offline = adb_sample(adb_path, dropped.serial(), request);
    ASSERT_TRUE(offline.memory && !offline.memory->ok());
    EXPECT_EQ(offline.memory->error().fmt(), "adb 命令失败 (exit=1): error: device offline");
    EXPECT_EQ(offline.cpu->error().fmt(), offline.memory->error().fmt());
}

TEST_F(EmulatedDeviceOps, DeviceThatStopsAnsweringTimesOutWithTheOperationsLimit) {
    // The divisor shortens the operation's real wait so the test ends quickly, while the reported
    // limit is the one expected below. It is set back to 1 before any assertion, so a failure
    // cannot leave it shortened for later tests.
    adb_op::set_time_divisor_for_tests(20);
    ::kill(device.pid(), SIGSTOP);
    auto listing = adb_list_dir(adb_path, device.serial(), "/sdcard");
    ::kill(device.pid(), SIGCONT);
    adb_op::set_time_divisor_for_tests(1);
    ASSERT_FALSE(listing.ok());
    EXPECT_EQ(listing.error().fmt(), "命令执行超时（20 秒）");
}

// Names the listing cannot give back as they are: a delete never reports
// success while the entry is still there, and reaches what it names.
TEST_F(EmulatedDeviceOps, DeleteOfHostileNamesIsJudgedByTheEntry) {
    const std::string folder = "/sdcard/hostile";
    const std::string newline_name = "two\nlines.txt";
    // One name contains a line feed and one has bytes that are not valid UTF-8, so the listing
    // cannot give either name back exactly.
    const std::string non_utf8_name = "bad\xff\xfe.bin";
    for (const std::string& name : {newline_name, non_utf8_name, std::string("plain.txt")}) {
        write_file(device.host_path(folder) / name, "x");
    }
    auto listed = adb_list_dir(adb_path, device.serial(), folder);
    ASSERT_TRUE(listed.ok()) << listed.error().fmt();
    for (const files::FileEntry& entry : *listed) {
        if (entry.is_dir) continue;
        SCOPED_TRACE(entry.name);
        const fs::path before = device.host_path(folder);
        // Counting the folder's entries before and after each removal judges the outcome by what
        // really happened on the device.
        const size_t files_before = static_cast<size_t>(std::distance(fs::directory_iterator(before), {}));
        auto removed = adb_remove_entry(adb_path, device.serial(), folder + "/" + entry.name, false);
        const size_t files_after = static_cast<size_t>(std::distance(fs::directory_iterator(before), {}));
        // A reported success must mean exactly one entry disappeared. Anything else must leave the
        // folder untouched.
        if (removed.ok() && removed->exit_code == 0) {
            EXPECT_EQ(files_after, files_before - 1);  // success means one entry went
        } else {
            EXPECT_EQ(files_after, files_before);  // a refusal touched nothing
        }
    }
    // The plain name and the line-feed name's first half behave as the
    // listing shows them: the plain file is gone, the two-line one is not.
    EXPECT_FALSE(fs::exists(device.host_path(folder) / "plain.txt"));
    // The listing cut the line-feed name at its break into "two", so that removal found nothing
    // and the file is still there.
    EXPECT_TRUE(fs::exists(device.host_path(folder) / newline_name));
    auto refused = adb_remove_entry(adb_path, device.serial(), folder + "/two", false);
    ASSERT_FALSE(refused.ok());
    // Removing the cut-off half fails with the core's not-found text instead of reporting success.
    EXPECT_NE(refused.error().fmt().find("找不到该条目"), std::string::npos) << refused.error().fmt();
}

// A rename or a download of the half of a name the listing cut at its line
// feed says why it cannot reach the entry; a plain name still goes through.
TEST_F(EmulatedDeviceOps, RenameAndDownloadOfANameTheListingCutSayWhy) {
    const std::string folder = "/sdcard/hostile";
    write_file(device.host_path(folder) / "two\nlines.txt", "x");
    write_file(device.host_path(folder) / "plain.txt", "x");
    auto moved = adb_move_entry(adb_path, device.serial(), folder + "/two", folder + "/renamed");
    auto pulled = adb_pull_entry(adb_path, device.serial(), folder + "/two", local / "two");
    // Both the rename and the download of the cut-off name must fail with the same not-found text.
    for (const auto* result : {&moved, &pulled}) {
        ASSERT_FALSE(result->ok());
        EXPECT_NE(result->error().fmt().find("找不到该条目"), std::string::npos) << result->error().fmt();
    }
    // A plain name in the same folder still renames normally.
    auto plain = adb_move_entry(adb_path, device.serial(), folder + "/plain.txt", folder + "/renamed.txt");
    ASSERT_TRUE(plain.ok()) << plain.error().fmt();
    EXPECT_EQ(plain->exit_code, 0) << plain->err;
    EXPECT_TRUE(fs::exists(device.host_path(folder) / "renamed.txt"));
}

namespace {

// What a call ended with: its error, none when it gave a value.
using CallError = std::optional<CoreError>;

// Turns any operation's result into just its error, so cases with different value types can share
// one check.
template <class T>
CallError error_of(const Result<T>& result) {
    if (result) return std::nullopt;
    return result.error();
}

// One operation to cut off. `tool` is the device program replaced by a stalling script, and `call`
// runs the operation and returns its error.
struct VanishingCase {
    const char* name;
    const char* tool;          // the device tool that answers this call
    const char* tool_prelude;  // what the tool does before it stalls, if anything
    std::function<CallError(const std::string& adb, const std::string& serial)> call;
};

// The memory and sample cases both stall on cat. The processes case first refuses `-o` so the core
// falls back to the plain list, and that second call is the one cut off.
std::vector<VanishingCase> vanishing_cases() {
    return {
        {"files", "ls", "", [](auto& adb, auto& serial) { return error_of(adb_list_dir(adb, serial, "/sdcard")); }},
        {"packages", "pm", "",
         [](auto& adb, auto& serial) { return error_of(adb_list_packages(adb, serial, PackageFilter::ThirdParty)); }},
        // The column list is refused at once, as an old toolbox does; the
        // plain list is the one cut off.
        {"processes", "ps", "case \"$*\" in *-o*) echo 'bad option -o' >&2; exit 1;; esac\n",
         [](auto& adb, auto& serial) { return error_of(adb_list_processes(adb, serial)); }},
        {"memory", "cat", "", [](auto& adb, auto& serial) { return error_of(adb_meminfo(adb, serial)); }},
        {"sample", "cat", "",
         [](auto& adb, auto& serial) -> CallError {
             SampleRequest request;
             request.cpu = request.memory = true;
             const SampleReadings readings = adb_sample(adb, serial, request);
             // Both requested parts must be present and carry the same outcome. A missing or
             // differing part is turned into an error so the loop flags the case.
             if (!readings.cpu || !readings.memory) return CoreError::parse("a part that was asked is missing");
             if (error_of(*readings.cpu) != error_of(*readings.memory)) return CoreError::parse("parts differ");
             return error_of(*readings.cpu);
         }},
        {"overview", "getprop", "", [](auto& adb, auto& serial) { return error_of(adb_device_overview(adb, serial)); }},
    };
}

}  // namespace

// adb exits 0 with nothing printed when the device goes away during a shell:
// every listing and sample reports the device's state instead of an empty
// answer.
TEST_F(EmulatedDeviceOps, ACallCutOffByADisconnectedDeviceIsItsError) {
    for (const VanishingCase& c : vanishing_cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh device, since the previous one was taken offline.
        EmulatedDevice& vanishing = adb.start_device();
        // The tool says it has started, then takes 8 s.
        const fs::path started = vanishing.host_path("/emulator/started");
        const fs::path tool = vanishing.host_path(std::string("/system/bin/") + c.tool);
        // Removing the old tool first means the script below replaces it rather than being written
        // into whatever was at that path.
        fs::remove(tool);
        write_file(tool,
                   std::string("#!/bin/sh\n") + c.tool_prelude + "echo > '" + started.string() + "'\nexec sleep 8\n");
        // Owner read, write and execute, so the device shell can run the script.
        fs::permissions(tool, fs::perms::owner_all);
        // What goes wrong on this thread fails the case after the join,
        // instead of ending the executable.
        std::string drop_failure;
        std::thread drop([&] {
            // Waits up to 15 s for the started marker, then takes the device offline while the
            // call is still waiting on the stalled tool.
            const auto deadline = std::chrono::steady_clock::now() + 15s;
            while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(20ms);
            try {
                adb.take_offline(vanishing);
            } catch (const std::exception& e) {
                drop_failure = e.what();
            }
        });
        // The call runs on this thread while the drop thread disconnects the device partway
        // through it.
        const CallError error = c.call(adb_path, vanishing.serial());
        drop.join();
        if (!drop_failure.empty()) {
            ADD_FAILURE() << drop_failure;
            // The call's outcome says nothing once the drop itself failed, so the case is failed
            // and skipped.
            continue;
        }
        if (!error) {
            ADD_FAILURE() << "the call gave a value";
            continue;
        }
        // The cut-off call must be a command failure with a nonzero exit code and a non-empty
        // detail, never an empty success.
        EXPECT_EQ(error->kind(), CoreError::Kind::CommandFailed) << error->fmt();
        EXPECT_NE(error->exit_code(), 0) << error->fmt();
        EXPECT_NE(error->detail(), "") << error->fmt();
    }
}
