// A device tab's session through Debian's adb client: the emulated device's
// shell on a remote terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "adb_emulator_fixture.h"
#include "terminal/session.h"

using namespace tarvintel_core;
using namespace std::chrono_literals;

namespace {

// Everything the session prints, read on its own thread.
class Output {
public:
    explicit Output(std::unique_ptr<OutputReader> reader) : thread_([this, r = std::move(reader)] { run(*r); }) {}
    ~Output() { thread_.join(); }

    bool wait_for(const std::string& needle, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return text_.find(needle) != std::string::npos; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    void run(OutputReader& reader) {
        char buffer[512];
        for (size_t n; (n = reader.read(buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            text_.append(buffer, n);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    std::thread thread_;
};

}  // namespace

TEST(DeviceTerminal, InterruptStopsTheDeviceCommandWithoutEchoOrStrayBytes) {
    tarvintel_test::AdbEmulatorFixture adb;
    auto& device = adb.start_device();
    auto session = TerminalSession::start(TabKind::Adb(device.serial()), adb.adb_path(), 120, 30);
    ASSERT_TRUE(session.ok()) << session.error().fmt();
    EXPECT_EQ(session->backend(), TerminalBackend::Piped);
    Output output(session->take_reader());
    // Text sent before the remote shell has turned its echo off is echoed;
    // the quotes keep such an echo from reading as the answer.
    ASSERT_TRUE(session->write_input("echo re''ady\r").ok());
    ASSERT_TRUE(output.wait_for("ready\r\n", 20s)) << output.text();
    const size_t ready_at = output.text().rfind("ready\r\n") + 7;

    ASSERT_TRUE(session->write_input("echo started; sleep 30; echo slept-done\r").ok());
    ASSERT_TRUE(output.wait_for("started\r\n", 20s)) << output.text();
    std::this_thread::sleep_for(500ms);  // the sleep is under way
    ASSERT_TRUE(session->interrupt().ok());
    ASSERT_TRUE(session->write_input("echo after-interrupt\r").ok());
    // Far sooner than the sleep's own 30 s.
    ASSERT_TRUE(output.wait_for("after-interrupt\r\n", 15s)) << output.text();

    const std::string text = output.text().substr(ready_at);
    EXPECT_EQ(text, "started\r\n\r\nafter-interrupt\r\n");
    EXPECT_EQ(text.find("slept-done"), std::string::npos) << text;
    EXPECT_EQ(text.find("echo "), std::string::npos) << "the device echoed a command: " << text;
    EXPECT_EQ(text.find("not found"), std::string::npos) << text;
    EXPECT_EQ(session->try_wait(), std::nullopt);
    EXPECT_TRUE(session->kill().ok());
}
