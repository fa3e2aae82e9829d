/*
 * Checks that saving the device list and the settings survives a hard kill at any moment. Each
 * round spawns the store_writer child and waits until it reports both files saved. It then lets
 * the child run for a random 0 to 20 ms, kills it with SIGKILL, and requires each file on disk to
 * be exactly one whole document the fixture would produce for some generation. Generations seen
 * may never go back, and each new writer starts one past the highest seen. After all rounds the
 * devices file must load back to the last generation seen, and no file name in the folder may
 * contain "corrupt".
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "store_crash_fixture.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::read_file;
namespace fs = std::filesystem;

// Declared here so posix_spawn can pass this process's own environment to the writer unchanged.
extern char** environ;

namespace {

// Starts the writer and returns once it has saved both files once.
pid_t start_writer(const fs::path& dir, uint64_t first_generation) {
    // The writer's path comes from the STORE_WRITER_PATH macro; the three strings outlive the
    // spawn, so the argv pointers into them stay valid.
    const std::string program = STORE_WRITER_PATH;
    const std::string dir_arg = dir.string();
    const std::string generation_arg = std::to_string(first_generation);
    // posix_spawn takes non-const char pointers, and const is cast away only to match that
    // signature.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dir_arg.c_str()),
                    const_cast<char*>(generation_arg.c_str()), nullptr};
    // The pipe's write end becomes the child's standard output, so the writer's one ready line is
    // what the parent waits for. The parent closes its own write end right after spawning, so a
    // child that dies first gives end of file instead of a read that never returns.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
    // The child only writes, so its copy of the read end is closed.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    // Any positive read counts as ready; the eight bytes need not hold the whole line.
    char line[8];
    const bool started = spawned == 0 && ::read(ready[0], line, sizeof line) > 0;
    ::close(ready[0]);
    if (spawned != 0) return -1;
    // A writer that started but never reported is killed and reaped so it cannot keep writing into
    // the next round, and -1 fails the caller's ASSERT_GT.
    if (!started) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// The generation of a devices.json text, which must be one whole document.
std::optional<uint64_t> devices_generation(const std::string& text) {
    Result<std::vector<Device>> devices = parse_devices_json(text);
    // A failed parse, an empty list or a first device without last_connected means the text cannot
    // be tied to a generation.
    if (!devices || devices->empty() || !devices->front().last_connected) return std::nullopt;
    const uint64_t generation = static_cast<uint64_t>(*devices->front().last_connected);
    // The text counts only if serialising the fixture's list for that generation gives back the
    // same bytes, so a truncated or mixed file fails here even when it happens to parse.
    if (devices_to_json(store_crash::devices_for(generation)) != text) return std::nullopt;
    return generation;
}

std::optional<uint64_t> settings_generation(const std::string& text) {
    Result<Settings> settings = parse_settings_json(text);
    if (!settings) return std::nullopt;
    const uint64_t generation = settings->history_days;
    if (settings_to_json(store_crash::settings_for(generation)) != text) return std::nullopt;
    return generation;
}

}  // namespace

TEST(StoreCrash, KilledWriterLeavesTheOldOrTheNewWholeFile) {
    tarvintel_test::TempDir dir;
    // A fixed seed makes the sequence of kill delays the same on every run.
    std::mt19937 random(20251214);
    // Because start_writer already waited for the first full save, even a delay of 0 finds both
    // files whole on disk.
    std::uniform_int_distribution<int> delay_us(0, 20000);
    uint64_t devices_seen = 0;
    uint64_t settings_seen = 0;
    // Generations start at 1, so devices_seen above 0 at the end proves a devices file was read at
    // least once.
    uint64_t next_generation = 1;

    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t pid = start_writer(dir.path(), next_generation);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        // SIGKILL cannot be caught, so the writer gets no chance to finish a save it is in the
        // middle of.
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The writer loops forever, so exiting on its own means it hit one of its failure returns
        // (1 for a failed save, 3 for a failed ready line).
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

        if (fs::exists(dir / "devices.json")) {
            const std::optional<uint64_t> generation = devices_generation(read_file(dir / "devices.json"));
            ASSERT_TRUE(generation) << "devices.json is not a whole document";
            // A file's generation may never fall below one seen in an earlier round.
            ASSERT_GE(*generation, devices_seen);
            devices_seen = *generation;
        }
        if (fs::exists(dir / "settings.json")) {
            const std::optional<uint64_t> generation = settings_generation(read_file(dir / "settings.json"));
            ASSERT_TRUE(generation) << "settings.json is not a whole document";
            ASSERT_GE(*generation, settings_seen);
            settings_seen = *generation;
        }
        // Starting one past the highest generation seen keeps generations rising across writers,
        // which the checks above depend on.
        next_generation = std::max(devices_seen, settings_seen) + 1;
    }
    EXPECT_GT(devices_seen, 0u);
    // The last file must load through load_devices to the fixture's list, not just match as text.
    EXPECT_EQ(load_devices(dir.path()), store_crash::devices_for(devices_seen));
    // No entry in the data folder may have "corrupt" anywhere in its name after all the kills.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
}
