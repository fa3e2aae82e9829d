/*
 * Checks that the chart kit is loaded only when needed. The program is started twice, under an
 * offscreen Qt, with a fake adb that lists no devices and with the app driver preloaded. The
 * driver plays the given step string and then creates a marker file. After the first step string,
 * the process maps the widgets library but neither libQt6Charts nor the program's chart module.
 * After the second, both must show up in its memory map within the time limit. Mappings are read
 * from /proc/<pid>/maps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "fake_adb_scenario.h"
#include "running_program.h"
#include "test_env.h"

namespace {

using namespace std::chrono_literals;
using tarvintel_app_test::RunningProgram;

constexpr auto kLimit = 60s;  // a loaded machine starts the window slowly

// Polls every 50 ms until done holds. It gives false only when done is still false on a check made
// after kLimit has passed.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Whether the process has a file of that name mapped.
bool maps(pid_t pid, const std::string& file_name) {
    // Each line of the maps file ends in the mapped path. Matching "/" plus the name keeps a
    // longer file name that merely ends in it, such as "xlibQt6Widgets.so.6", from counting.
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("/" + file_name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// The chart kit (and the OpenGL libraries it needs) is not loaded with the
// program: only once the performance page first shows, through the charts
// module beside the program.
TEST(ChartModule, TheChartKitLoadsWhenThePerformancePageFirstShows) {
    tarvintel_test::PrivateHome home;
    tarvintel_test::FakeAdb adb;
    adb.on({"devices", "-l"}, tarvintel_test::out("List of devices attached\n"));
    adb.otherwise(tarvintel_test::out(""));
    const std::filesystem::path done = home.root() / "driver-done";
    // Each run removes the marker first, so the wait below can only be satisfied by the file this
    // run's driver creates.
    const auto run = [&](const char* steps) {
        std::filesystem::remove(done);
        return std::make_unique<RunningProgram>(TARVINTEL_PROGRAM_PATH,
                                                tarvintel_app_test::Variables{
                                                    {"TARVINTEL_ADB", adb.path()},
                                                    {"QT_QPA_PLATFORM", "offscreen"},
                                                    {"LD_PRELOAD", APP_DRIVER_PATH},
                                                    {"APP_DRIVER_STEPS", steps},
                                                    {"APP_DRIVER_DONE", done.string()},
                                                },
                                                home.root() / "program.log");
    };

    {
        // The inner scope destroys the first program, killing its group if it still runs, before
        // the second one starts, so the two never run at once.
        const auto program = run("?设备");
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); })) << program->output();
        EXPECT_TRUE(maps(program->pid(), "libQt6Widgets.so.6"));
        EXPECT_FALSE(maps(program->pid(), "libQt6Charts.so.6"));
        EXPECT_FALSE(maps(program->pid(), "libtarvintel_perf_charts.so"));
    }
    const auto program = run("性能");
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); })) << program->output();
    // The chart module may still be loading when the marker appears, so the mapping is polled
    // rather than read once.
    EXPECT_TRUE(eventually([&] {
        return maps(program->pid(), "libtarvintel_perf_charts.so") && maps(program->pid(), "libQt6Charts.so.6");
    })) << program->output();
}
