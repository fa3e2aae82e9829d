// Transfers over an existing file through Debian's adb client and the
// emulated device: a complete one replaces the file, one cut off midway
// leaves it as it was.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "adb/files.h"
#include "adb/runner.h"
#include "adb_emulator_fixture.h"
#include "test_env.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;
using tarvintel_test::AdbEmulatorFixture;
using tarvintel_test::EmulatedDevice;
using tarvintel_test::read_file;
using tarvintel_test::TempDir;
using tarvintel_test::write_file;
namespace fs = std::filesystem;

namespace {

// 48 MB keeps a transfer running long enough for cut_off to see its temporary fill and stop it
// midway.
constexpr size_t kLarge = 48 * 1000 * 1000;

std::string random_bytes(size_t count) {
    // The fixed seed gives the same bytes on every run. Each byte is the low eight bits of one
    // 32-bit output.
    std::mt19937 generator(38);
    std::string bytes(count, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// The temporary files ".NAME.*.part" in `folder`.
std::vector<fs::path> temporaries(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    // For name "keep.bin" the pattern is ".keep.bin.*.part". fnmatch with no flags lets the star
    // match any characters, dots included.
    const std::string pattern = "." + name + ".*.part";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (::fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) found.push_back(entry.path());
    }
    return found;
}

class EmulatedTransfers : public ::testing::Test {
protected:
    // Runs `transfer` and, once its temporary in `folder` holds bytes, stops
    // the device and kills the adb server under it.
    std::optional<Result<AdbOutput>> cut_off(const std::function<Result<AdbOutput>()>& transfer, const fs::path& folder,
                                             const std::string& name) {
        std::optional<Result<AdbOutput>> result;
        // The transfer runs on its own thread so this one can watch the folder and cut it off.
        // result is filled only when the transfer returns.
        std::thread running([&] { result.emplace(transfer()); });
        std::error_code ec;
        const auto arrived = [&] {
            for (const fs::path& temporary : temporaries(folder, name)) {
                // If the file vanished between listing and sizing, file_size returns a nonzero
                // error value, so ec must be checked as well.
                if (fs::file_size(temporary, ec) > 0 && !ec) return true;
            }
            return false;
        };
        // Polls every millisecond, at most 30000 times (about 30 s or more), until some temporary
        // holds at least one byte.
        for (int i = 0; i < 30000 && !arrived(); ++i) std::this_thread::sleep_for(1ms);
        ::kill(device.pid(), SIGSTOP);
        // The device is stopped before this recheck, so the transfer cannot finish in between.
        // arriving therefore says whether bytes were present at the moment of the cut.
        arriving = arrived();
        auto killed = run_adb(adb_path, {"kill-server"}, 10s);
        // Killing the server ends the transfer, which lets join return. The device is resumed only
        // after that, so it cannot complete the file first.
        running.join();
        ::kill(device.pid(), SIGCONT);
        EXPECT_TRUE(killed.ok()) << killed.error().fmt();
        return result;
    }

    AdbEmulatorFixture adb;
    EmulatedDevice& device = adb.start_device();
    const std::string adb_path = adb.adb_path();
    TempDir local;
    // Set by cut_off: true when a temporary held bytes at the moment the device was stopped.
    bool arriving = false;
};

}  // namespace

TEST_F(EmulatedTransfers, ACompleteUploadAndDownloadReplaceTheFileThere) {
    const std::string bytes = random_bytes(1000 * 1000);
    write_file(local.path() / "a.bin", bytes);
    write_file(device.host_path("/sdcard/Download/a.bin"), "KEEPME");
    auto pushed = adb_push(adb_path, device.serial(), local.path() / "a.bin", "/sdcard/Download/a.bin");
    ASSERT_TRUE(pushed.ok()) << pushed.error().fmt();
    ASSERT_EQ(pushed->exit_code, 0) << pushed->combined_text();
    EXPECT_EQ(read_file(device.host_path("/sdcard/Download/a.bin")), bytes);
    // A finished push leaves no ".a.bin.*.part" beside the file.
    EXPECT_TRUE(temporaries(device.host_path("/sdcard/Download"), "a.bin").empty());

    TempDir downloads;
    write_file(downloads.path() / "a.bin", "KEEPME");
    auto pulled = adb_pull_entry(adb_path, device.serial(), "/sdcard/Download/a.bin", downloads.path() / "a.bin");
    ASSERT_TRUE(pulled.ok()) << pulled.error().fmt();
    ASSERT_EQ(pulled->exit_code, 0) << pulled->combined_text();
    EXPECT_EQ(read_file(downloads.path() / "a.bin"), bytes);
    EXPECT_TRUE(temporaries(downloads.path(), "a.bin").empty());
}

// The server dies midway: the device keeps the user's file whole, and the
// error names the temporary that could not be removed any more.
TEST_F(EmulatedTransfers, AnUploadCutOffMidwayLeavesTheDevicesFileAsItWas) {
    write_file(local.path() / "keep.bin", random_bytes(kLarge));
    write_file(device.host_path("/sdcard/Download/keep.bin"), "KEEPME");
    auto pushed = cut_off(
        [&] { return adb_push(adb_path, device.serial(), local.path() / "keep.bin", "/sdcard/Download/keep.bin"); },
        device.host_path("/sdcard/Download"), "keep.bin");
    ASSERT_TRUE(arriving) << "the push never reached the device";
    ASSERT_TRUE(pushed.has_value());
    // A cut-off push must come back as an error, not as a result carrying an exit code.
    ASSERT_FALSE(pushed->ok()) << "the push was not cut off";
    EXPECT_NE(pushed->error().fmt().find("设备上可能留下了不完整的文件 /sdcard/Download/.keep.bin."), std::string::npos)
        << pushed->error().fmt();
    EXPECT_EQ(read_file(device.host_path("/sdcard/Download/keep.bin")), "KEEPME");
}

TEST_F(EmulatedTransfers, ADownloadCutOffMidwayLeavesTheLocalFileAsItWas) {
    write_file(device.host_path("/sdcard/Download/pulled.bin"), random_bytes(kLarge));
    TempDir downloads;
    write_file(downloads.path() / "pulled.bin", "KEEPME");
    auto pulled = cut_off(
        [&] {
            return adb_pull_entry(adb_path, device.serial(), "/sdcard/Download/pulled.bin",
                                  downloads.path() / "pulled.bin");
        },
        downloads.path(), "pulled.bin");
    ASSERT_TRUE(arriving) << "the pull never wrote a byte";
    ASSERT_TRUE(pulled.has_value());
    // A cut-off pull may come back as an error or as a result with a nonzero exit code. Only ok
    // with exit code 0 fails this check.
    EXPECT_FALSE(pulled->ok() && pulled->value().exit_code == 0) << "the pull was not cut off";
    EXPECT_EQ(read_file(downloads.path() / "pulled.bin"), "KEEPME");
    // The upload's temporary may remain on the device, but after a cut-off pull the local
    // temporary must be gone.
    EXPECT_TRUE(temporaries(downloads.path(), "pulled.bin").empty());
}
