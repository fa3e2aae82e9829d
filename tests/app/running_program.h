#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvintel_app_test {

using Variables = std::vector<std::pair<std::string, std::string>>;

// A program started by a test with this process's environment and
// `variables` set, its output in `log`, leading a process group of its own.
// Its group is killed at the end of the scope when it still runs.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const Variables& variables, std::filesystem::path log);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // The wait status once it has ended within `limit`; none while it runs.
    std::optional<int> wait_for_end(std::chrono::milliseconds limit);
    // What it printed so far.
    std::string output() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path log_;
};

// A private X server (Xvfb) on a display number it picks itself; ended with
// end() or at the end of the scope.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay() { end(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start (see failure()).
    const std::string& name() const { return name_; }
    const std::string& failure() const { return failure_; }
    // Ends the server, as a lost display does to its clients.
    void end();

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace tarvintel_app_test
