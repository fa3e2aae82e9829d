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

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void append_log(const std::string& log_path, const std::vector<std::string>& args) {
    if (log_path.empty()) return;
    std::error_code ec;
    const json line = {{"args", args}, {"cwd", fs::current_path(ec).string()}, {"pid", ::getpid()}};
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ::flock(fd, LOCK_EX);
    write_all(fd, line.dump() + "\n");
    ::close(fd);
}

// A grandchild that keeps both output pipes open for `seconds`, as a server
// started by the real tool may do; its pid goes to `pid_file`.
void start_pipe_holder(int seconds, const std::string& pid_file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::sleep(static_cast<unsigned>(seconds));
        ::_exit(0);
    }
    if (pid > 0 && !pid_file.empty()) std::ofstream(pid_file) << pid;
}

int play(const json& answer, const std::string& log_path) {
    if (answer.contains("hold_pipes_secs")) start_pipe_holder(answer["hold_pipes_secs"].get<int>(), log_path + ".holder");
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
