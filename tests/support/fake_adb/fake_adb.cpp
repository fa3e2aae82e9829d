// A stand-in for adb that answers argument lists from a scenario file.
// See README.md beside this file for the format.
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// current_path is given an error code, so a vanished working directory logs an empty cwd instead
// of throwing.
void append_log(const std::string& log_path, const std::vector<std::string>& args) {
    std::error_code ec;
    stand_in::append_log_line(log_path, {{"args", args}, {"cwd", fs::current_path(ec).string()}, {"pid", ::getpid()}});
}

// Each pattern is an fnmatch glob tested against the argument at the same position, and the counts
// must agree. A "**" only in last place matches any remaining arguments, even none:
// ["shell","get*","**"] matches "shell getprop x", while ["devices"] does not match "devices -l".
bool matches(const json& patterns, const std::vector<std::string>& args) {
    size_t i = 0;
    for (size_t p = 0; p < patterns.size(); ++p) {
        const std::string pattern = patterns[p].get<std::string>();
        if (pattern == "**" && p + 1 == patterns.size()) return true;
        if (i >= args.size()) return false;
        if (::fnmatch(pattern.c_str(), args[i].c_str(), 0) != 0) return false;
        ++i;
    }
    return i == args.size();
}

// Takes the next answer of rule `index`, counting calls in a state file
// beside the scenario so that ordered answers survive across processes.
json take_answer(const std::string& scenario_path, size_t index, const json& rule) {
    // A fixed "answer" takes precedence and never touches the state file.
    if (rule.contains("answer")) return rule["answer"];
    const json& answers = rule.at("answers");
    // An empty "answers" list plays an empty object, which means exit 0 with no output.
    if (answers.empty()) return json::object();
    const std::string state_path = scenario_path + ".state";
    // The state file holds one JSON object mapping each rule index, as a string, to how many times
    // it has been answered.
    const int fd = ::open(state_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    size_t count = 0;
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        // An empty or unparsable state file counts as fresh, so every count restarts at 0.
        json state = text.empty() ? json::object() : json::parse(text, nullptr, false);
        if (!state.is_object()) state = json::object();
        const std::string key = std::to_string(index);
        count = state.value(key, 0);
        state[key] = count + 1;
        ::ftruncate(fd, 0);
        ::lseek(fd, 0, SEEK_SET);
        write_all(fd, state.dump());
        ::close(fd);
    }
    // The count is clamped to the last answer: with three answers, the fourth call has count 3 and
    // gets index 2. If the state file cannot be opened, count stays 0 and the first answer is
    // played.
    return answers[std::min(count, answers.size() - 1)];
}

// Waits until the test creates `path`: a call that ends when the test says.
void wait_for_file(const std::string& path) {
    // After 60 seconds without the file the wait ends and the answer is played anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Steps run in a fixed order: wait for the file, delay, write the argument file, stdout_file,
// stdout, stderr, then hang or exit with "exit" (default 0). A hang blocks in pause() until a
// signal ends the process.
int play(const json& answer, const std::vector<std::string>& args) {
    if (answer.contains("wait_for_file")) wait_for_file(answer["wait_for_file"].get<std::string>());
    if (answer.contains("delay_ms"))
        std::this_thread::sleep_for(std::chrono::milliseconds(answer["delay_ms"].get<int>()));
    if (answer.contains("write_arg_file")) {
        const json& w = answer["write_arg_file"];
        // "arg" indexes the arguments after the program name; an index past the end writes
        // nothing.
        const size_t arg = w.at("arg").get<size_t>();
        if (arg < args.size()) {
            std::ofstream out(args[arg], std::ios::binary | std::ios::trunc);
            out << (w.contains("content_file") ? slurp(w["content_file"].get<std::string>())
                                               : w.value("content", std::string()));
        }
    }
    if (answer.contains("stdout_file")) write_all(1, slurp(answer["stdout_file"].get<std::string>()));
    if (answer.contains("stdout")) write_all(1, answer["stdout"].get<std::string>());
    if (answer.contains("stderr")) write_all(2, answer["stderr"].get<std::string>());
    if (answer.value("hang", false)) {
        for (;;) ::pause();
    }
    return answer.value("exit", 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string scenario_path = env_or("FAKE_ADB_SCENARIO", "");
    // A call is logged once its answer is taken, so a test that sees the
    // call in the log knows which of a rule's ordered answers it got.
    const auto logged = [&args] { append_log(env_or("FAKE_ADB_LOG", ""), args); };
    if (scenario_path.empty()) {
        logged();
        std::cerr << "fake_adb: FAKE_ADB_SCENARIO is not set\n";
        return 1;
    }
    // Parsing does not throw; invalid text gives a discarded value, which is checked next.
    const json scenario = json::parse(slurp(scenario_path), nullptr, false);
    if (scenario.is_discarded()) {
        logged();
        std::cerr << "fake_adb: the scenario is not valid JSON\n";
        return 1;
    }
    // Rules are tried in scenario order, and i, the rule's position, is the key under which
    // take_answer counts its calls.
    const json& rules = scenario.contains("rules") ? scenario["rules"] : json::array();
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!matches(rules[i].at("args"), args)) continue;
        const json answer = take_answer(scenario_path, i, rules[i]);
        logged();
        return play(answer, args);
    }
    // A call that matches no rule is logged too, before the default answer plays.
    logged();
    if (scenario.contains("default")) return play(scenario["default"], args);
    std::cerr << "fake_adb: no rule for this call\n";
    return 1;
}
