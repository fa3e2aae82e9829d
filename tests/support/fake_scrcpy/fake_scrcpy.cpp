// A stand-in for scrcpy: prints a version or output lines and exits or hangs,
// as its scenario file says. See README.md beside this file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stand_in_io.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using stand_in::env_or;
using stand_in::slurp;
using stand_in::write_all;

void append_log(const std::string& log_path, const std::vector<std::string>& args) {
    std::error_code ec;
    stand_in::append_log_line(log_path, {{"args", args}, {"cwd", fs::current_path(ec).string()}, {"pid", ::getpid()}});
}

// A grandchild that keeps both output pipes open for `seconds`, as a server
// started by the real tool may do; its pid goes to `pid_file`. In a session
// of its own it leaves the tool's process group, as a daemon does.
void start_pipe_holder(int seconds, bool own_session, const std::string& pid_file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (own_session) ::setsid();
        ::sleep(static_cast<unsigned>(seconds));
        ::_exit(0);
    }
    if (pid > 0 && !pid_file.empty()) std::ofstream(pid_file) << pid;
}

int play(const json& answer, const std::string& log_path) {
    if (answer.contains("hold_pipes_secs")) {
        start_pipe_holder(answer["hold_pipes_secs"].get<int>(), answer.value("holder_own_session", false),
                          log_path + ".holder");
    }
    if (answer.contains("stdout_file")) write_all(1, slurp(answer["stdout_file"].get<std::string>()));
    if (answer.contains("stdout")) write_all(1, answer["stdout"].get<std::string>());
    if (answer.contains("stderr")) write_all(2, answer["stderr"].get<std::string>());
    const int numbered = answer.value("numbered_lines", 0);
    for (int i = 1; i <= numbered; ++i) write_all(1, "line " + std::to_string(i) + "\n");
    if (answer.contains("delay_ms"))
        std::this_thread::sleep_for(std::chrono::milliseconds(answer["delay_ms"].get<int>()));
    if (answer.value("hang", false)) {
        for (;;) ::pause();
    }
    return answer.value("exit", 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string log_path = env_or("FAKE_SCRCPY_LOG", "");
    append_log(log_path, args);
    const std::string scenario_path = env_or("FAKE_SCRCPY_SCENARIO", "");
    if (scenario_path.empty()) {
        std::cerr << "fake_scrcpy: FAKE_SCRCPY_SCENARIO is not set\n";
        return 1;
    }
    const json scenario = json::parse(slurp(scenario_path), nullptr, false);
    if (!scenario.is_object()) {
        std::cerr << "fake_scrcpy: the scenario is not a JSON object\n";
        return 1;
    }
    const bool version_call = args.size() == 1 && args[0] == "--version";
    const char* key = version_call ? "version" : "run";
    return play(scenario.value(key, json::object()), log_path);
}
