/*
 * Every adb run in these files passes through run or run_raw, which shorten the real wait by the
 * test divisor and then restore the operation's own seconds in a Timeout error. on_device and
 * device_shell build the argument list, "-s", SERIAL, then "shell" and the words for a device
 * command. judged and ask_state_if_blank then read a finished run: the first turns a non-zero exit
 * into CommandFailed, and the second asks "get-state" after a blank success. time_divisor is the
 * only shared state, and it is read on every run.
 */
#include "adb/op.h"

#include <algorithm>
#include <atomic>

#include "base/text.h"

namespace tarvintel_core::adb_op {
namespace {

// It is atomic, so set_time_divisor_for_tests can store a value while runs on other threads load
// it without a data race.
std::atomic<unsigned> time_divisor{1};

// A shortened wait stays long enough for a loaded machine to start adb.
std::chrono::milliseconds effective_limit(std::chrono::seconds limit) {
    // Example: a 30 s limit with divisor 100 gives 300 ms, which is raised to the 1000 ms floor.
    // With divisor 1 the full 30000 ms is kept. A limit under a second is its own floor, so it is
    // never raised.
    const std::chrono::milliseconds full = limit;
    const std::chrono::milliseconds floor = std::min<std::chrono::milliseconds>(full, std::chrono::seconds(1));
    return std::max(full / time_divisor.load(), floor);
}

// A shortened test wait must still report the operation's own limit.
template <class T>
Result<T> with_nominal_timeout(Result<T> result, std::chrono::seconds limit) {
    // Only Timeout is rewritten, so a 30 s operation cut to 1 s in a test still reports 30. Any
    // other error or success passes through unchanged.
    if (!result && result.error().kind() == CoreError::Kind::Timeout) {
        return CoreError::timeout(static_cast<uint64_t>(limit.count()));
    }
    return result;
}

constexpr size_t kMaxOutputDetailChars = 500;

// Lenient decoding turned invalid bytes into U+FFFD; binary output also
// carries control bytes that no message has.
bool reads_as_text(std::string_view decoded) {
    if (decoded.find("\xEF\xBF\xBD") != std::string_view::npos) return false;
    return std::none_of(decoded.begin(), decoded.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, line feed and carriage return are allowed because text output has them. Any other
        // byte below 0x20, and DEL, marks the output as binary.
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}

}  // namespace

// Standard error wins even when standard output has text. The output is cut to 500 code points, so
// a multibyte character is not split, and then trimmed again because the cut can end on spaces.
std::string failure_detail(const AdbOutput& output) {
    const std::string_view err = text::trim_ascii(output.err);
    if (!err.empty()) return std::string(err);
    const std::string_view out = text::trim_ascii(output.out);
    if (!reads_as_text(out)) return {};
    return std::string(text::trim_ascii(text::first_code_points(out, kMaxOutputDetailChars)));
}

// The serial comes before the caller's arguments so that "-s" is read as a global option. The
// arguments are moved, not copied.
std::vector<std::string> on_device(const std::string& serial, std::vector<std::string> args) {
    std::vector<std::string> full{"-s", serial};
    full.insert(full.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
    return full;
}

Result<AdbOutput> run(const std::string& adb_path, const std::vector<std::string>& args, std::chrono::seconds limit) {
    return with_nominal_timeout(run_adb(adb_path, args, effective_limit(limit)), limit);
}

Result<AdbOutput> device_shell(const std::string& adb_path, const std::string& serial, std::vector<std::string> words,
                               std::chrono::seconds limit) {
    // "shell" goes in front of the words, so the final order is -s SERIAL shell words.
    words.insert(words.begin(), "shell");
    return run(adb_path, on_device(serial, std::move(words)), limit);
}

Result<CommandOutput> run_raw(const std::string& adb_path, const std::vector<std::string>& args,
                              std::chrono::seconds limit) {
    return with_nominal_timeout(run_with_timeout(adb_path, args, effective_limit(limit)), limit);
}

// An error from the run itself, such as a failure to start or a timeout, is handed back as it is.
// Only a finished run's exit code is judged here.
Result<AdbOutput> judged(Result<AdbOutput> run_result) {
    if (run_result && run_result->exit_code != 0) {
        return CoreError::command_failed(run_result->exit_code, failure_detail(*run_result));
    }
    return run_result;
}

Result<AdbOutput> ask_state_if_blank(const std::string& adb_path, const std::string& serial,
                                     Result<AdbOutput> run_result) {
    // The state is asked only for a finished run that exited 0 and whose standard output is blank
    // once trimmed. Errors, non-zero exits and runs with text return at once.
    if (!run_result || run_result->exit_code != 0 || !text::trim_ascii(run_result->out).empty()) return run_result;
    // This extra run uses the 10 s quick limit. Only its error matters, and on success the
    // original blank run is returned, not the get-state output.
    auto state = judged(run(adb_path, on_device(serial, {"get-state"}), kQuickLimit));
    if (!state) return state.error();
    return run_result;
}

Result<std::string> local_path_arg(const std::filesystem::path& local) {
    if (!text::is_valid_utf8(local.native())) return CoreError::io("本地路径不是有效的 UTF-8");
    // A path that does not start with "-" is passed as it is, relative or not.
    if (!text::starts_with(local.native(), "-")) return local.string();
    std::error_code error;
    // The absolute form starts with the root, so it can no longer look like an option. If the
    // current directory cannot be read, the OS error comes back as Io.
    const auto absolute = std::filesystem::absolute(local, error);
    if (error) return CoreError::io_errno(error.value());
    return absolute.string();
}

// A divisor of 0 is stored as 1, so effective_limit never divides by zero.
void set_time_divisor_for_tests(unsigned divisor) { time_divisor.store(divisor == 0 ? 1 : divisor); }

}  // namespace tarvintel_core::adb_op

namespace tarvintel_core {

Result<AdbOutput> adb_shell(const std::string& adb_path, const std::string& serial, const std::string& command) {
    return adb_op::device_shell(adb_path, serial, {command});
}

Result<AdbOutput> adb_run(const std::string& adb_path, const std::vector<std::string>& args) {
    return adb_op::run(adb_path, args, adb_op::kDefaultLimit);
}

}  // namespace tarvintel_core
