#include "fake_adb_scenario.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "adb/op.h"
#include "process/runner.h"

namespace tarvintel_test {
using nlohmann::json;

FakeAdb::FakeAdb()
    : scenario_({{"rules", json::array()}}),
      scenario_env_("FAKE_ADB_SCENARIO", (dir_.path() / "scenario.json").string()),
      log_env_("FAKE_ADB_LOG", (dir_.path() / "calls.log").string()) {
    save();
}

// An unset or empty TARVINTEL_FAKE_ADB falls back to the FAKE_ADB_PATH value fixed at build time.
std::string FakeAdb::path() const {
    const char* p = std::getenv("TARVINTEL_FAKE_ADB");
    return p != nullptr && *p != '\0' ? std::string(p) : std::string(FAKE_ADB_PATH);
}

FakeAdb& FakeAdb::on(std::vector<std::string> args, json answer) {
    scenario_["rules"].push_back({{"args", std::move(args)}, {"answer", std::move(answer)}});
    save();
    return *this;
}

FakeAdb& FakeAdb::on_sequence(std::vector<std::string> args, std::vector<json> answers) {
    scenario_["rules"].push_back({{"args", std::move(args)}, {"answers", std::move(answers)}});
    save();
    return *this;
}

FakeAdb& FakeAdb::otherwise(json answer) {
    scenario_["default"] = std::move(answer);
    save();
    return *this;
}

// A missing calls.log gives an empty list; a line that is not valid JSON makes json::parse throw.
std::vector<std::vector<std::string>> FakeAdb::calls() const {
    std::vector<std::vector<std::string>> result;
    std::ifstream in(dir_.path() / "calls.log");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        result.push_back(json::parse(line).at("args").get<std::vector<std::string>>());
    }
    return result;
}

// Lines are scanned in log order, so the first matching call wins; a logged call without a pid
// reports 0.
std::optional<int> FakeAdb::pid_of_call(const std::vector<std::string>& leading) const {
    std::ifstream in(dir_.path() / "calls.log");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const json call = json::parse(line);
        const auto args = call.at("args").get<std::vector<std::string>>();
        if (args.size() >= leading.size() && std::equal(leading.begin(), leading.end(), args.begin())) {
            return call.value("pid", 0);
        }
    }
    return std::nullopt;
}

void FakeAdb::save() const { write_file(dir_.path() / "scenario.json", scenario_.dump(2)); }

// The hook holds `fake` by reference, so the FakeAdb must outlive this object. The counter starts
// at the number of calls already logged, so earlier runs are not waited for.
ShortAdbLimits::ShortAdbLimits(const FakeAdb& fake, unsigned divisor) {
    tarvintel_core::adb_op::set_time_divisor_for_tests(divisor);
    // The n-th child spawned is the stand-in's n-th logged call; a stand-in
    // that never logs gives up after a minute and lets the run time out.
    tarvintel_core::set_spawned_hook_for_tests([&fake, spawned = std::make_shared<size_t>(fake.calls().size())] {
        // After the n-th spawn the hook blocks until calls.log has the starting count plus n
        // entries, polling every 2 ms.
        ++*spawned;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (fake.calls().size() < *spawned && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

// Removes the hook before resetting the divisor to 1, which restores the unshortened limits.
ShortAdbLimits::~ShortAdbLimits() {
    tarvintel_core::set_spawned_hook_for_tests(nullptr);
    tarvintel_core::adb_op::set_time_divisor_for_tests(1);
}

json out(const std::string& stdout_text, int exit_code) { return {{"stdout", stdout_text}, {"exit", exit_code}}; }
json fail(const std::string& stderr_text, int exit_code) { return {{"stderr", stderr_text}, {"exit", exit_code}}; }
json hang() { return {{"hang", true}}; }

// For {{"a",0},{"",1}} the text is "a\n@@tarvintel-part-end 0\n\n@@tarvintel-part-end 1\n", played
// as stdout with exit 0.
json sample_answer(const std::vector<std::pair<std::string, int>>& parts) {
    std::string text;
    for (const auto& [output, exit_code] : parts)
        text += output + "\n@@tarvintel-part-end " + std::to_string(exit_code) + "\n";
    return out(text);
}

}  // namespace tarvintel_test
