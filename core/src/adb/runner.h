#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The adb runner: every adb run goes through run_adb (called by adb/op.cpp
// alone; operations run adb through adb_op) and hands back its output
// unjudged; the caller judges it.
namespace tarvintel_core {

// One finished adb run. Both texts are lenient UTF-8, untrimmed.
struct AdbOutput {
    std::string out;
    std::string err;
    int32_t exit_code = 0;

    // Whether an adb "connect" or "pair" run succeeded: exit code 0 and no
    // failure word in either text (adb reports most such failures with 0).
    bool succeeded() const;
    // The trimmed output and error, joined by a line feed when both exist.
    std::string combined_text() const;
};

// Lower-cased text contains one of the failure words of adb connect/pair.
bool contains_failure_word(std::string_view text);

// run_with_timeout with adb as the program, standard output as text.
Result<AdbOutput> run_adb(const std::string& adb_path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit);

}  // namespace tarvintel_core
