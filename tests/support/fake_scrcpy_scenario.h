#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "test_env.h"

namespace tarvintel_test {

// One call of the fake_scrcpy stand-in.
struct ScrcpyCall {
    std::vector<std::string> args;
    std::string cwd;
    int pid = 0;
};

// Drives the fake_scrcpy stand-in: sets TARVINTEL_SCRCPY to it and
// FAKE_SCRCPY_SCENARIO / FAKE_SCRCPY_LOG for its lifetime.
class FakeScrcpy {
public:
    FakeScrcpy();

    // Path of the fake_scrcpy binary.
    static std::string path();

    FakeScrcpy& on_version(nlohmann::json answer);
    FakeScrcpy& on_run(nlohmann::json answer);

    // Writes raw bytes (JSON holds only UTF-8) to a file of the scenario's
    // folder, for a `stdout_file` answer; returns its path.
    std::string bytes_file(const std::string& name, const std::string& bytes) const;

    std::vector<ScrcpyCall> calls() const;

    // The pid of the pipe holder of a `hold_pipes_secs` answer, once written.
    std::optional<int> holder_pid() const;

    const TempDir& dir() const { return dir_; }

private:
    void save() const;

    TempDir dir_;
    nlohmann::json scenario_;
    ScopedEnv scenario_env_;
    ScopedEnv log_env_;
    ScopedEnv tool_env_;
};

}  // namespace tarvintel_test
