#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace tarvintel_core {

// What one finished child process produced; used inside the core.
struct CommandOutput {
    std::string out;  // raw bytes of standard output
    std::string err;  // standard error, decoded leniently as UTF-8
    int32_t exit_code = 0;
};

// One finished adb run. Both texts are lenient UTF-8, untrimmed.
struct AdbOutput {
    std::string out;
    std::string err;
    int32_t exit_code = 0;

    // Whether an adb "connect" or "pair" run succeeded.
    bool succeeded() const;
    // The trimmed output and error, joined by a line feed when both exist.
    std::string combined_text() const;
};

// Runs `program` with `args` (never through a shell), draining both pipes,
// and kills it when `limit` passes. A program path without '/' is looked up
// on PATH. A child killed by a signal reports 128 + the signal number.
Result<CommandOutput> run_with_timeout(const std::string& program, const std::vector<std::string>& args,
                                       std::chrono::milliseconds limit);

// run_with_timeout with adb as the program, standard output as text.
Result<AdbOutput> run_adb(const std::string& adb_path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit);

// adb -s SERIAL shell COMMAND, 30 s, exit code not judged.
Result<AdbOutput> adb_shell(const std::string& adb_path, const std::string& serial, const std::string& command);

// adb with exactly the caller's arguments, 30 s, exit code not judged.
Result<AdbOutput> adb_run(const std::string& adb_path, const std::vector<std::string>& args);

// Reads a file descriptor to its end (stopping quietly on a read error),
// closes it and returns the bytes.
std::string drain_pipe(int fd);

inline constexpr std::chrono::seconds kDefaultAdbLimit{30};

}  // namespace tarvintel_core
