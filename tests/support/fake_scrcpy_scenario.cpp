#include "fake_scrcpy_scenario.h"

#include <fstream>

namespace tarvintel_test {
using nlohmann::json;

// The first save() leaves an empty object, so an unconfigured call plays an empty answer and exits
// 0.
FakeScrcpy::FakeScrcpy()
    : scenario_(json::object()),
      scenario_env_("FAKE_SCRCPY_SCENARIO", (dir_.path() / "scenario.json").string()),
      log_env_("FAKE_SCRCPY_LOG", (dir_.path() / "calls.log").string()),
      tool_env_("TARVINTEL_SCRCPY", path()) {
    save();
}

std::string FakeScrcpy::path() { return FAKE_SCRCPY_PATH; }

FakeScrcpy& FakeScrcpy::on_version(json answer) {
    scenario_["version"] = std::move(answer);
    save();
    return *this;
}

FakeScrcpy& FakeScrcpy::on_run(json answer) {
    scenario_["run"] = std::move(answer);
    save();
    return *this;
}

// The file goes in the scenario's temporary folder and is overwritten if the name is reused.
std::string FakeScrcpy::bytes_file(const std::string& name, const std::string& bytes) const {
    write_file(dir_.path() / name, bytes);
    return (dir_.path() / name).string();
}

std::vector<ScrcpyCall> FakeScrcpy::calls() const {
    std::vector<ScrcpyCall> result;
    std::ifstream in(dir_.path() / "calls.log");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const json call = json::parse(line);
        result.push_back(
            {call.at("args").get<std::vector<std::string>>(), call.value("cwd", std::string()), call.value("pid", 0)});
    }
    return result;
}

// Gives nullopt until the holder's pid file exists and starts with a number.
std::optional<int> FakeScrcpy::holder_pid() const {
    std::ifstream in(dir_.path() / "calls.log.holder");
    int pid = 0;
    if (in >> pid) return pid;
    return std::nullopt;
}

void FakeScrcpy::save() const { write_file(dir_.path() / "scenario.json", scenario_.dump(2)); }

}  // namespace tarvintel_test
