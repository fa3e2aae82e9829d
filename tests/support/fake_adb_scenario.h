#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_env.h"

namespace tarvintel_test {

// Drives the fake_adb stand-in: build rules, then point the code under test
// at path(). Sets FAKE_ADB_SCENARIO and FAKE_ADB_LOG for its lifetime.
class FakeAdb {
public:
    FakeAdb();

    // Path of the fake_adb binary (from TARVINTEL_FAKE_ADB).
    std::string path() const;

    // Adds a rule answered the same way on every call.
    FakeAdb& on(std::vector<std::string> args, nlohmann::json answer);
    // Adds a rule whose answers are taken in order (the last repeats).
    FakeAdb& on_sequence(std::vector<std::string> args, std::vector<nlohmann::json> answers);
    // What is played when no rule matches.
    FakeAdb& otherwise(nlohmann::json answer);

    // Every call so far, as argument lists, in order.
    std::vector<std::vector<std::string>> calls() const;
    // The pid of the first call so far whose arguments begin with `leading`.
    std::optional<int> pid_of_call(const std::vector<std::string>& leading) const;

    const TempDir& dir() const { return dir_; }

private:
    void save() const;

    TempDir dir_;
    nlohmann::json scenario_;
    ScopedEnv scenario_env_;
    ScopedEnv log_env_;
};

// While it lives, adb operations wait their limit / `divisor`, and each run's
// wait starts only once the stand-in has logged the call: a machine short of
// processes may take longer than a shortened limit just to start a child.
// Only for runs of `fake`'s stand-in, one at a time.
class ShortAdbLimits {
public:
    explicit ShortAdbLimits(const FakeAdb& fake, unsigned divisor = 100);
    ~ShortAdbLimits();
    ShortAdbLimits(const ShortAdbLimits&) = delete;
    ShortAdbLimits& operator=(const ShortAdbLimits&) = delete;
};

// Shorthands for answers.
nlohmann::json out(const std::string& stdout_text, int exit_code = 0);
nlohmann::json fail(const std::string& stderr_text, int exit_code = 1);
nlohmann::json hang();
// What a device prints for a one-shell sample: each part's output followed by
// a line with its exit code, in the order the sample asks for them.
nlohmann::json sample_answer(const std::vector<std::pair<std::string, int>>& parts);

}  // namespace tarvintel_test
