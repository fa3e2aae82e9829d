#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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

// Runs `program` with `args` (never through a shell), draining both pipes,
// and kills it when `limit` passes. A program path without '/' is looked up
// on PATH. A child killed by a signal reports 128 + the signal number.
Result<CommandOutput> run_with_timeout(const std::string& program, const std::vector<std::string>& args,
                                       std::chrono::milliseconds limit);

// Tests only: runs after each child has been spawned and before its limit
// starts to count, so that a test with shortened limits can first wait until
// its stand-in has started. An empty function (the default) does nothing.
void set_spawned_hook_for_tests(std::function<void()> hook);

// Reads a file descriptor to its end (stopping quietly on a read error),
// closes it and returns the bytes.
std::string drain_pipe(int fd);

}  // namespace tarvintel_core
