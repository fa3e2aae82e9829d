#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "adb/runner.h"
#include "base/result.h"
#include "process/runner.h"

// The pieces every adb operation shares: naming the device, running with the
// operation's own limit, judging the exit code and passing local paths.
namespace tarvintel_core::adb_op {

inline constexpr std::chrono::seconds kQuickLimit{10};
inline constexpr std::chrono::seconds kListingLimit{20};
inline constexpr std::chrono::seconds kDefaultLimit{30};
inline constexpr std::chrono::seconds kInstallLimit{180};

// "-s", SERIAL, then the arguments.
std::vector<std::string> on_device(const std::string& serial, std::vector<std::string> args);

// "-s", SERIAL, "shell", then the words (each one argument), run with `limit`.
Result<AdbOutput> device_shell(const std::string& adb_path, const std::string& serial, std::vector<std::string> words,
                               std::chrono::seconds limit = kDefaultLimit);

// run_adb with `limit`; the output is handed back whatever the exit code.
Result<AdbOutput> run(const std::string& adb_path, const std::vector<std::string>& args, std::chrono::seconds limit);

// run_with_timeout with `limit`, standard output kept as raw bytes.
Result<CommandOutput> run_raw(const std::string& adb_path, const std::vector<std::string>& args,
                              std::chrono::seconds limit);

// What a failed run is reported with: the trimmed standard error; when that
// is blank, the trimmed standard output cut to its first 500 characters, but
// only when it is text (a screenshot's output is image bytes).
std::string failure_detail(const AdbOutput& output);

// A non-zero exit code becomes CommandFailed with failure_detail().
Result<AdbOutput> judged(Result<AdbOutput> run_result);

// adb exits 0 with nothing printed when the device goes away during a shell.
// A run that exited 0 with a blank standard output therefore asks the
// device's state once ("get-state", judged): its error becomes the run's
// error. Any other run, or a device still there, is handed back unchanged.
Result<AdbOutput> ask_state_if_blank(const std::string& adb_path, const std::string& serial,
                                     Result<AdbOutput> run_result);

// The text of a local path as adb gets it: Io ("本地路径不是有效的 UTF-8")
// when it is not UTF-8; made absolute when it begins with "-", so adb cannot
// read it as an option.
Result<std::string> local_path_arg(const std::filesystem::path& local);

// Tests only: real waits are limit / divisor (but at least a second), while a
// Timeout still reports the operation's own seconds. 1 restores real time.
void set_time_divisor_for_tests(unsigned divisor);

}  // namespace tarvintel_core::adb_op

namespace tarvintel_core {

// adb -s SERIAL shell COMMAND (the command as one argument), 30 s, exit code
// not judged.
Result<AdbOutput> adb_shell(const std::string& adb_path, const std::string& serial, const std::string& command);

// adb with exactly the caller's arguments, 30 s, exit code not judged.
Result<AdbOutput> adb_run(const std::string& adb_path, const std::vector<std::string>& args);

}  // namespace tarvintel_core
